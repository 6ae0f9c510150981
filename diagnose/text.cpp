// Texts of characters for the analyses' messages and the -g labels: single characters and sets
// in C escape notation, and example inputs as quoted C strings. Handles every code from 1 to 255,
// so that an 8-bit character set needs no change here, and NUL_CODE, the NUL byte. Keeps no state.
// Entry points: char_text, char_set_text, quoted_input.
#include <cstdio>
#include <string>
#include <vector>

#include "diagnose/diagnose_internal.h"
#include "support/run_state.h"

namespace {

// The C escape letter of ch, or 0 when C has none.
char c_escape_letter(int32_t ch) {
    switch (ch) {
    case '\n': return 'n';
    case '\t': return 't';
    case '\r': return 'r';
    case '\f': return 'f';
    case '\v': return 'v';
    case '\b': return 'b';
    case '\a': return 'a';
    default: return 0;
    }
}

// Characters that mean something inside a class or a quoted text get a backslash.
bool needs_backslash(int32_t ch) {
    return ch == '\\' || ch == '[' || ch == ']' || ch == '^' || ch == '-' || ch == '"';
}

std::string range_text(int32_t low, int32_t high) {
    if (low == high)
        return char_text(low);
    if (high == low + 1)
        return char_text(low) + char_text(high);
    return char_text(low) + "-" + char_text(high);
}

// The members as a bracket class body, runs of three or more as ranges.
std::string class_body(const std::vector<bool> &members) {
    std::string body;
    int32_t last = last_input_char();
    for (int32_t ch = 1; ch <= last; ++ch) {
        if (!members[static_cast<size_t>(ch)])
            continue;
        int32_t high = ch;
        // NUL, whose code follows 255, is never part of a range.
        while (high < last && high + 1 != NUL_CODE && members[static_cast<size_t>(high) + 1])
            ++high;
        body += range_text(ch, high);
        ch = high;
    }
    return body;
}

} // namespace

std::string char_text(int32_t ch) {
    if (ch == NUL_CODE)
        return "\\0";
    if (char letter = c_escape_letter(ch); letter != 0)
        return std::string{'\\', letter};
    if (ch > ' ' && ch < 127)
        return needs_backslash(ch) ? std::string{'\\', static_cast<char>(ch)}
                                   : std::string{static_cast<char>(ch)};
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(ch));
    return hex;
}

std::string char_set_text(const std::vector<bool> &members) {
    std::vector<bool> others(members.size(), false);
    int32_t count = 0, only = 0;
    for (int32_t ch = 1; ch <= last_input_char(); ++ch) {
        if (members[static_cast<size_t>(ch)]) {
            ++count;
            only = ch;
        } else {
            others[static_cast<size_t>(ch)] = true;
        }
    }
    if (count == 1)
        return char_text(only);
    // Appended piece by piece: g++ 12 at -O3 reports a false overlap in "[" + text + "]".
    std::string plain = "[";
    plain += class_body(members);
    plain += ']';
    if (count == last_input_char())
        return plain;
    std::string negated = "[^";
    negated += class_body(others);
    negated += ']';
    return negated.size() < plain.size() ? negated : plain;
}

std::string quoted_input(const std::vector<int32_t> &chars) {
    std::string text = "\"";
    for (int32_t ch : chars) {
        if (ch == ' ' || ch == '-' || ch == '[' || ch == ']' || ch == '^') {
            text += static_cast<char>(ch);
        } else if (c_escape_letter(ch) != 0 || (ch > ' ' && ch < 127)) {
            text += char_text(ch);
        } else {
            char octal[8];
            unsigned byte = ch == NUL_CODE ? 0U : static_cast<unsigned>(ch);
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            text += octal;
        }
    }
    return text + "\"";
}
