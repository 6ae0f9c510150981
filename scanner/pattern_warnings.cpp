// Warnings about pattern text that does not mean what it seems to: an escape of a letter or a
// digit that has no meaning of its own and so stands for the character itself, a '[' that no
// ']' closes on its line, and so is read as a plain character,
// and a definition holding what looks like a comment, which becomes part of every pattern that
// uses it. All go through warning_at_line at the line being read. Entry points:
// warn_plain_escape, warn_unclosed_class, warn_comment_in_definition.
#include <cstdio>

#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// What the escape is usually meant to be in C or in other pattern languages, and how to write
// that here; null when it has no usual meaning.
const char *usual_meaning(int32_t ch) {
    switch (ch) {
    case 'e': return "write \\033 for the escape character";
    case 'x': return "write \\x and one or two hex digits for a code, as in \\x41";
    case 'u': return "write \\u{...} for a code point under -U only";
    case 'p': return "write \\p{...} for a Unicode property under -U only";
    case 'P': return "write \\P{...} for a Unicode property under -U only";
    case 'd': return "write [0-9] for a digit";
    case 'D': return "write [^0-9] for anything but a digit";
    case 's': return "write [ \\t\\n\\r\\f\\013] for white space";
    case 'S': return "write [^ \\t\\n\\r\\f\\013] for anything but white space";
    case 'w': return "write [A-Za-z0-9_] for a word character";
    case 'W': return "write [^A-Za-z0-9_] for anything but a word character";
    default: return nullptr;
    }
}

bool is_letter(int32_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// A definition used twice in one rule would repeat the same warning; one is enough.
int32_t last_escape_line, last_escape_char;

// "/*" outside quotes and classes and not escaped: there it looks like a comment, while a quoted
// or bracketed one is plainly meant as text.
bool holds_bare_comment_start(const char *text) {
    bool quoted = false, in_class = false;
    for (const char *p = text; *p != '\0'; ++p) {
        if (*p == '\\' && p[1] != '\0')
            ++p;
        else if (*p == '"' && !in_class)
            quoted = !quoted;
        else if (*p == '[' && !quoted)
            in_class = true;
        else if (*p == ']' && in_class)
            in_class = false;
        else if (*p == '/' && p[1] == '*' && !quoted && !in_class)
            return true;
    }
    return false;
}

} // namespace

void warn_plain_escape(int32_t ch) {
    // \1 to \7 are octal codes; only \8 and \9 are digits that stand for themselves.
    bool digit = ch == '8' || ch == '9';
    if (!is_letter(ch) && !digit)
        return;
    if (line_number == last_escape_line && ch == last_escape_char)
        return;
    last_escape_line = line_number;
    last_escape_char = ch;
    char message[MESSAGE_BUFFER_SIZE];
    const char *meaning = usual_meaning(ch);
    if (digit)
        std::snprintf(message, sizeof message, "\\%c is the digit %c", ch, ch);
    else if (meaning != nullptr)
        std::snprintf(message, sizeof message, "\\%c is the letter %c; %s", ch, ch, meaning);
    else
        std::snprintf(message, sizeof message, "\\%c is the letter %c", ch, ch);
    warning_at_line(line_number, message);
}

void warn_unclosed_class() {
    warning_at_line(line_number, "no ] closes this [ on its line, so it and what follows are "
                                 "plain characters");
}

void warn_comment_in_definition(const char *name, const char *text) {
    if (!holds_bare_comment_start(text))
        return;
    char message[MESSAGE_BUFFER_SIZE];
    std::snprintf(message, sizeof message,
                  "the definition of %s holds \"/*\", which is part of its pattern, not a comment",
                  name);
    warning_at_line(line_number, message);
}
