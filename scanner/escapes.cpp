// Escapes and numbers of the specification scanner: the character code of a backslash escape in a
// pattern, string or class, the value of a repetition count, and the octal digits of an escape
// that starts with a zero. Keeps no state; reports through syntax_error (support/).
// Entry points: escape_value, decimal_value, octal_value.
#include <cstdint>

#include "scanner/scanner.h"
#include "support/support.h"

namespace {

// Values are gathered in 64 bits and held at this bound, so a long digit run cannot overflow.
constexpr int64_t VALUE_LIMIT = INT32_MAX;

bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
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

// The escape "\0" followed by digits: the value of its digit run read as octal. The null
// character and codes above 127 are refused, with 1 in their place so that parsing goes on.
int32_t octal_escape_value(const char *text) {
    if (!is_decimal_digit(text[2])) {
        syntax_error("escape sequence for null not allowed");
        return 1;
    }
    char digits[4] = {};
    for (int32_t i = 0; i < 3 && is_decimal_digit(text[2 + i]); ++i)
        digits[i] = text[2 + i];
    int32_t value = octal_value(digits);
    // The low eight bits decide the null test, so "\0400" is a null; a code above 127 cannot be
    // a pattern character at all, whether or not it wraps to a small one.
    if ((value & 0xff) == 0) {
        syntax_error("escape sequence for null not allowed");
        return 1;
    }
    if (value > charset_size) {
        syntax_error("escape sequence above 127 not allowed");
        return 1;
    }
    return value;
}

} // namespace

int32_t escape_value(char *text) {
    switch (text[1]) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case '0': return octal_escape_value(text);
    default: return static_cast<unsigned char>(text[1]);
    }
}

int32_t decimal_value(const char *text) {
    return read_digits(text, 10);
}

int32_t octal_value(const char *text) {
    return read_digits(text, 8);
}
