// Escapes and numbers of the specification scanner: the character code of a backslash escape in a
// pattern, string or class, the value of a repetition count, and the octal digits of an escape;
// the byte escape \xH or \xHH, the code-point escape of -U (\u{H...}) and the named sets (POSIX bracket classes, \p{...} and \P{...}). Owns named_sets; reports through
// syntax_error (support/). Entry points: escape_value, hex_escape_value, code_point_escape_value,
// property_escape_value, posix_class_value, decimal_value, octal_value.
#include <cstdint>
#include <cstring>
#include <string>

#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"
#include "unicode/unicode.h"

std::vector<code_point_set> named_sets;
std::vector<std::string> named_set_texts;

namespace {

// Values are gathered in 64 bits and held at this bound, so a long digit run cannot overflow.
constexpr int64_t VALUE_LIMIT = INT32_MAX;

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}

int32_t hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A byte of an escape: under -U one above 127 is that raw byte, not the code point of its value.
int32_t byte_value(int32_t byte) {
    return opt_utf8 && byte > 0x7F ? RAW_BYTE_VALUE + byte : byte;
}

int32_t add_named_set(const char *text, code_point_set members) {
    named_sets.push_back(std::move(members));
    named_set_texts.emplace_back(text);
    return NAMED_SET_VALUE + static_cast<int32_t>(named_sets.size()) - 1;
}

// Leading blanks and an optional sign, as the standard formatted-input conversions accept them.
const char *skip_blanks_and_sign(const char *text, bool &negative) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' ||
           *text == '\r')
        ++text;
    negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    return text;
}

int32_t read_digits(const char *text, int32_t radix) {
    bool negative = false;
    text = skip_blanks_and_sign(text, negative);
    int64_t value = 0;
    for (; *text >= '0' && *text < '0' + radix; ++text) {
        value = value * radix + (*text - '0');
        if (value > VALUE_LIMIT)
            value = VALUE_LIMIT;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// A code that an escape names, as a pattern character: a code above the character set (127
// under -7, 255 otherwise) is refused, with 1 in its place so that parsing goes on.
int32_t checked_byte_value(int32_t value) {
    if (!opt_eight_bit && value > charset_size) {
        syntax_error("escape sequence above 127 not allowed");
        return 1;
    }
    if (value > 0xFF) {
        syntax_error("escape sequence above 255 not allowed");
        return 1;
    }
    return byte_value(value);
}

// An escape that names NUL: the code of NUL where it is an input character; under -7 it is refused
// as ever, and in the forms whose loops do not tell it from the end of the buffer it is refused by
// the form's name, with 1 in its place so that parsing goes on.
int32_t null_escape_value() {
    if (nul_is_character())
        return NUL_CODE;
    if (!opt_eight_bit)
        syntax_error("escape sequence for null not allowed");
    else if (opt_utf8)
        syntax_error("NUL in a pattern is not supported with -U");
    else
        syntax_error("NUL in a pattern is not supported with -D");
    return 1;
}

// The escape "\0" followed by up to three octal digits: the value of that run. A digit 8 or 9
// ends the escape and stands for itself, as in C.
int32_t octal_escape_value(const char *text) {
    if (!is_decimal_digit(text[2]))
        return null_escape_value();
    char digits[4] = {};
    for (int32_t i = 0; i < 3 && is_decimal_digit(text[2 + i]); ++i)
        digits[i] = text[2 + i];
    int32_t value = octal_value(digits);
    // The low eight bits decide the null test, so "\0400" is a null.
    if ((value & 0xff) == 0)
        return null_escape_value();
    return checked_byte_value(value);
}

// The escape of one to three octal digits without a leading zero, "\1" to "\777".
int32_t plain_octal_escape_value(const char *text) {
    char digits[4] = {};
    for (int32_t i = 0; i < 3 && text[1 + i] >= '0' && text[1 + i] <= '7'; ++i)
        digits[i] = text[1 + i];
    return checked_byte_value(octal_value(digits));
}

} // namespace

int32_t escape_value(char *text) {
    switch (text[1]) {
    case 'a': return '\a';
    case 'v': return '\v';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return octal_escape_value(text);
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7': return plain_octal_escape_value(text);
    default:
        warn_plain_escape(static_cast<unsigned char>(text[1]));
        return static_cast<unsigned char>(text[1]);
    }
}

int32_t hex_escape_value(const char *text) {
    int32_t value = 0;
    for (const char *p = text + 2; hex_digit_value(*p) >= 0; ++p)
        value = value * 16 + hex_digit_value(*p);
    if (value == 0)
        return null_escape_value();
    return checked_byte_value(value);
}

// "\u{" hex digits "}": a scalar value from U+0001 to U+10FFFF, surrogates excepted.
int32_t code_point_escape_value(const char *text) {
    const char *digits = text + 3;
    int32_t count = 0;
    int32_t value = 0;
    for (; digits[count] != '}'; ++count) {
        int32_t digit = hex_digit_value(digits[count]);
        if (digit < 0 || count == 6) {
            syntax_error("\\u{...} takes 1 to 6 hex digits");
            return 1;
        }
        value = value * 16 + digit;
    }
    if (count == 0) {
        syntax_error("\\u{...} takes 1 to 6 hex digits");
        return 1;
    }
    if (value == 0) {
        syntax_error("escape sequence for null not allowed");
        return 1;
    }
    if (value > MAX_CODE_POINT || (value >= SURROGATE_FIRST && value <= SURROGATE_LAST)) {
        syntax_error("\\u{...} is not a Unicode scalar value");
        return 1;
    }
    return value;
}

// "\p{Name}" or "\P{Name}": the members of a category or script, or all scalar values but them.
int32_t property_escape_value(const char *text) {
    std::string name(text + 3, std::strlen(text) - 4);
    code_point_set members;
    if (!find_unicode_property(name.c_str(), members)) {
        // Under --messages=gnu the name follows a shorter text.
        syntax_error_about(opt_gnu_messages ? "unknown Unicode property"
                                            : "unknown Unicode property in \\p{...}",
                           name.c_str());
        members = {{'?', '?'}};
    }
    if (text[1] == 'P')
        members = scalar_values_outside(members);
    // NUL is never a pattern character.
    if (!members.empty() && members[0].first == 0) {
        if (members[0].last == 0)
            members.erase(members.begin());
        else
            members[0].first = 1;
    }
    return add_named_set(text, std::move(members));
}

// "[:name:]" inside a class.
int32_t posix_class_value(const char *text) {
    std::string name(text + 2, std::strlen(text) - 4);
    int32_t posix_class = find_posix_class(name.c_str());
    if (posix_class == 0) {
        syntax_error_about(opt_gnu_messages ? "unknown POSIX class name"
                                            : "unknown POSIX class name inside [: :]",
                           name.c_str());
        return add_named_set(text, {});
    }
    return add_named_set(text, posix_class_members(posix_class));
}

int32_t decimal_value(const char *text) {
    return read_digits(text, 10);
}

int32_t octal_value(const char *text) {
    return read_digits(text, 8);
}
