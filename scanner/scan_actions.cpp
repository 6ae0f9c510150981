// The actions of the specification scanner's rules (scanner.l), as one switch on the tag of the
// rule that the engine matched: the tokens for the parser, the copies of section-1 code to the
// generated file and of the section-2 prolog and actions to the action file, name definitions,
// {name} expansion by push-back, class texts found again, and the copy of section 3.
// Owns token_value, name_buffer and the action state of scanner.h, and counts line_number and
// section_number (support/run_state.h).
// Entry point: run_rule_action (called by scan_token).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"
#include "unicode/unicode.h"

int32_t token_value;
char name_buffer[NAME_BUFFER_SIZE];
bool definition_has_text;
int32_t action_brace_depth;
int32_t num_reused_classes;
bool action_falls_through;

namespace {

// Set while a class text is read again in which a [:name:] would take the closing ]: its "[:" is
// then two characters of the class (posix_item_takes_closing_bracket).
bool posix_items_are_text;

// Whether the next token of section 2 begins a rule's pattern: after the "%%" line, a rule's end,
// a scope's "{" or "}" line, or the '>' of a start-condition prefix. Only there does '<' open a
// prefix and does a definition that begins with '^' anchor the rule.
bool pattern_start;

// The line of the closing "}" of the %top block being passed over.
int32_t top_block_last_line;

// The start-condition scopes open around the rule being read: the line of each "{".
std::vector<int32_t> scope_lines;

// Section 3 is copied in blocks of this size, through the scan buffer.
constexpr int32_t SECTION_3_BLOCK = 1023;

// Repetition counts above this are refused: they would not fit the 16-bit counts of a
// generated scanner, and a huge count would only build a huge machine.
constexpr int32_t REPEAT_COUNT_LIMIT = C_SHORT_MAX;

// The token goes to scanner_output (section-1 code, through gen/, which counts the generated
// file's lines) or to action_file (the section-2 prolog and the actions) as it is.
void copy_token(FILE *stream) {
    if (stream == scanner_output)
        copy_to_output(token_text, static_cast<size_t>(token_length));
    else
        std::fwrite(token_text, 1, static_cast<size_t>(token_length), stream);
}

// C code, comments and actions are copied as they are, so any byte may stand in them (UTF-8 in
// a comment or a string, say). Anywhere else in sections 1 and 2 a byte above 127 would become
// a pattern character or part of a name. A text given back from a copy, as the prolog's last
// line gives back the first character of the first rule, is checked when it is read again.
bool copies_text_as_is(scan_action action) {
    switch ((start_state - 1) / 2) {
    case DEF_CODE_BLOCK:
    case TOP_BLOCK:
    case PROLOG_CODE:
    case DEF_COMMENT:
    case RULES_PROLOG:
    case RULES_COMMENT:
    case ACTION_TEXT:
    case BLOCK_ACTION:
    case COMMENT_IN_ACTION:
    case STRING_IN_ACTION: return true;
    case INITIAL: // code lines, comment start
        return action == scan_action::COPY_CODE_LINE || action == scan_action::BEGIN_DEF_COMMENT;
    default: return false;
    }
}

// Under -8 and -U a byte above 127 may also stand in a pattern, as itself or as part of a UTF-8
// character: in a definition, which is a pattern read later, and in the rules that read pattern
// characters or give them back to be read again.
bool takes_pattern_bytes(scan_action action) {
    using enum scan_action;
    if (!opt_eight_bit)
        return false;
    switch (action) {
    case CHAR_TOKEN:
    case CLASS_FIRST_CHAR:
    case ESCAPE:
    case CLASS_FIRST_ESCAPE:
    case CLASS_TEXT:
    case CLASS_RANGE_DASH:
    case CLASS_NEGATION:
    case DEFINITION_TEXT: return true;
    default: return false;
    }
}

// A syntax error reported for another line than the one being read.
void report_at_line(int32_t line, const char *message) {
    int32_t current = line_number;
    line_number = line;
    syntax_error(message);
    line_number = current;
}

// A byte above the character set that is not copied is reported with the line it is on and
// replaced by the delete character, so that no later step uses it as a character code or table
// index, and a give-back that rescans it does not report it twice.
void refuse_high_bytes() {
    int32_t line = line_number;
    for (int32_t i = 0; i < token_length; ++i) {
        auto &byte = reinterpret_cast<unsigned char &>(token_text[i]);
        if (byte > charset_size) {
            report_at_line(line, "character above 127 not allowed");
            byte = CHARSET_SIZE;
        } else if (byte == '\n') {
            ++line;
        }
    }
}

// Copies length characters of text into name_buffer, cut to fit; returns false if it was cut.
bool copy_to_name_buffer(const char *text, int32_t length) {
    bool fits = length < NAME_BUFFER_SIZE;
    if (!fits)
        length = NAME_BUFFER_SIZE - 1;
    std::memcpy(name_buffer, text, static_cast<size_t>(length));
    name_buffer[length] = '\0';
    return fits;
}

void take_name() {
    if (!copy_to_name_buffer(token_text, token_length))
        syntax_error("name too long");
}

// The rest of a name-definition line: trailing blanks, tabs and the carriage return of a CRLF
// line end removed, installed under the name that starts the line. A definition may be of any
// length; one that is nothing but a carriage return is no definition.
void take_definition() {
    int32_t length = token_length;
    while (length > 0 && (token_text[length - 1] == ' ' || token_text[length - 1] == '\t' ||
                          token_text[length - 1] == '\r'))
        --length;
    if (length == 0)
        return;
    std::string definition(token_text, static_cast<size_t>(length));
    install_definition(name_buffer, definition.c_str());
    definition_has_text = true;
}

// A bracketed class text, of any length: a class written before is delivered as its number; a
// new one is installed under the number the parser's next class will get and read again
// character by character.
// Whether a [:name:] inside the class text would take the text's closing ]: "[[:alpha:]" is a
// class of '[', ':' and some letters, as it was before POSIX classes, not an unclosed one.
bool posix_item_takes_closing_bracket(const std::string &text) {
    size_t last = text.size() - 1;
    for (size_t i = 1; i < last; ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '[' && text[i + 1] == ':') {
            size_t j = text.find_first_of(":]\n", i + 2);
            if (j == std::string::npos || j + 1 > last || text[j] != ':' || text[j + 1] != ']')
                continue;
            if (j + 1 == last)
                return true;
            i = j + 1;
        }
    }
    return false;
}

// Where the members of the class text at text begin: after the '[' and a '^' that negates the
// class. A ']' there is a member, not the end.
size_t first_member_position(const char *text) {
    return text[1] == '^' ? 2 : 1;
}

// The length up to the first ']' that ends a class when "[:" is two plain characters: the
// class that a text read as before POSIX classes holds, the rest being pattern again.
size_t plain_class_length(const std::string &text) {
    size_t first = first_member_position(text.c_str());
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == ']' && i > first)
            return i + 1;
    }
    return text.size();
}

// The class text that the scanner reads, given the longest one that its rule matched: when a
// [:name:] item would take the closing ']' (items_are_text), the items are plain characters and
// the class ends at its first ']', as the reading of the text character by character ends it.
size_t read_class_text_length(const std::string &longest, bool items_are_text) {
    return items_are_text ? plain_class_length(longest) : longest.size();
}

int32_t take_class_text() {
    std::string text(token_text, static_cast<size_t>(token_length));
    // Cutting the text at that ']' leaves the item that takes it last, so the reading stays.
    bool items_are_text = posix_item_takes_closing_bracket(text);
    size_t length = read_class_text_length(text, items_are_text);
    if (length < text.size()) {
        give_back(static_cast<int32_t>(length));
        text.resize(length);
    }
    int32_t known = lookup_class_text(text.c_str());
    if (known != 0) {
        token_value = known;
        ++num_reused_classes;
        return PREVCCL;
    }
    install_class_text(text.c_str(), num_classes + 1);
    posix_items_are_text = items_are_text;
    for (size_t i = text.size() - 1; i >= 1; --i)
        push_back_char(static_cast<unsigned char>(text[i]));
    begin_condition(CLASS_START);
    return '[';
}

// The length of the class text that the scanner reads at text, whose first character is '[':
// the longest "[", an optional '^', then one or more members (a character other than '\\', ']'
// and a newline, an escape, or a [:name:] item; the first may be ']'), then "]"; 0 when there is
// none, and the '[' is a plain character.
size_t class_text_length(const char *text) {
    // ends_member[i]: some members, one at least, take the text from the first member to text[i].
    size_t size = std::strlen(text);
    size_t first = first_member_position(text);
    std::vector<bool> ends_member(size + 1, false);
    size_t longest = 0;
    for (size_t i = first; i < size; ++i) {
        if (i > first && !ends_member[i])
            continue;
        char ch = text[i];
        if (ch == ']' && i > first)
            longest = i + 1;
        if (ch == '\n' || (ch == ']' && i > first))
            continue;
        if (ch == '\\') {
            if (i + 1 < size && text[i + 1] != '\n')
                ends_member[i + 2] = true;
            continue;
        }
        ends_member[i + 1] = true;
        if (ch == '[' && text[i + 1] == ':') {
            size_t end = i + 2;
            while (end < size && text[end] != ':' && text[end] != ']' && text[end] != '\n')
                ++end;
            if (end + 1 < size && text[end] == ':' && text[end + 1] == ']')
                ends_member[end + 2] = true;
        }
    }
    return longest;
}

// Whether the definition of name reaches name again through the {name} references in it, or
// in the definitions they name. Only references that the scanner would expand count: none in a
// quoted string, in a bracketed class or after a backslash. Each name is searched once (visited),
// so that a cycle that does not pass through target ends, and shared definitions cost no more.
bool definition_reaches(const char *name, const char *target, std::vector<std::string> &visited) {
    const char *definition = lookup_definition(name);
    if (definition == nullptr)
        return false;
    visited.emplace_back(name);
    bool quoted = false;
    for (const char *p = definition; *p != '\0'; ++p) {
        if (*p == '\\') {
            if (p[1] != '\0')
                ++p;
        } else if (*p == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (*p == '[') {
            // References inside a class text are not expanded; a '[' that starts none is a
            // plain character, and what follows it is read as pattern.
            size_t length = class_text_length(p);
            if (length > 0) {
                std::string longest(p, length);
                p += read_class_text_length(longest, posix_item_takes_closing_bracket(longest)) - 1;
            }
        } else if (*p == '{' && (std::isalpha(static_cast<unsigned char>(p[1])) || p[1] == '_')) {
            const char *end = std::strchr(p, '}');
            if (end == nullptr)
                break;
            std::string used(p + 1, static_cast<size_t>(end - p - 1));
            p = end;
            if (used == target)
                return true;
            bool seen = false;
            for (const std::string &done : visited)
                seen = seen || done == used;
            if (!seen && definition_reaches(used.c_str(), target, visited))
                return true;
        }
    }
    return false;
}

// Definitions that use one another twice over double their text at each level, so that a few
// lines can expand to more than any pattern needs; past EXPANSION_LIMIT characters of expansion
// on one line the rule is reported once instead of being read on for minutes.
constexpr size_t EXPANSION_LIMIT = size_t{1} << 20;
int32_t expansion_line;
size_t expanded_on_line;

// Whether the command line just read is the word command alone, with blanks after it at most.
bool is_command_line(const char *command) {
    size_t length = std::strlen(command);
    if (static_cast<size_t>(token_length) < length || std::strncmp(token_text, command, length) != 0)
        return false;
    for (size_t i = length; i < static_cast<size_t>(token_length); ++i)
        if (token_text[i] != ' ' && token_text[i] != '\t' && token_text[i] != '\r' &&
            token_text[i] != '\n')
            return false;
    return true;
}

// An old-style command is a warning; its own form shows the line, and is written even under -w.
void warn_old_style_command() {
    bool counted = count_warning();
    if (!opt_gnu_messages) {
        std::string text = "old-style lex command at line " + std::to_string(line_number) +
                           " ignored:\n\t" + token_text;
        write_message(line_number, text.c_str());
    } else if (counted) {
        std::string text = "old-style lex command ignored: ";
        text.append(token_text, static_cast<size_t>(token_length) - 1); // without the newline
        write_gnu_warning(line_number, text.c_str());
    }
}

// Whether a definition ends with an unescaped '$', which anchors a rule it ends.
bool ends_with_dollar(const char *definition, size_t length) {
    if (length < 2 || definition[length - 1] != '$')
        return false;
    size_t backslashes = 0;
    while (backslashes + 1 < length && definition[length - 2 - backslashes] == '\\')
        ++backslashes;
    return backslashes % 2 == 0;
}

// A {name} reference: the definition is pushed back in parentheses, so that it is read as a
// group of the pattern; references inside it are expanded when they are read. A definition
// that refers to itself would be expanded for ever, and is reported instead. A definition that
// begins with '^' anchors the rule whose pattern it begins (the '^' is returned at once, ahead of
// the group), and one that ends with '$' anchors the rule it ends (its '$' is read after the
// group, where it is the end of the line only if the pattern ends there).
int32_t expand_name() {
    if (!copy_to_name_buffer(token_text, token_length)) {
        syntax_error("name too long");
        return NO_TOKEN;
    }
    name_buffer[token_length - 1] = '\0';
    const char *name = name_buffer + 1;
    note_name_expansion();
    const char *definition = lookup_definition(name);
    int32_t line_of_definition = lookup_definition_line(name);
    if (definition == nullptr) {
        syntax_error_about("undefined {name}", name);
        return NO_TOKEN;
    }
    std::vector<std::string> visited;
    if (definition_reaches(name, name, visited)) {
        syntax_error_about("definition refers to itself", name);
        return NO_TOKEN;
    }
    size_t length = std::strlen(definition);
    if (line_number != expansion_line) {
        expansion_line = line_number;
        expanded_on_line = 0;
    }
    if (expanded_on_line > EXPANSION_LIMIT)
        return NO_TOKEN;
    expanded_on_line += length + 2;
    if (expanded_on_line > EXPANSION_LIMIT) {
        // About the rule's line, whichever definition reached the limit.
        int32_t inside = definition_line;
        definition_line = 0;
        syntax_error("definitions expand to more than 1 MiB of pattern on one line");
        definition_line = inside;
        return NO_TOKEN;
    }
    bool anchored = pattern_start && length > 1 && definition[0] == '^';
    size_t first = anchored ? 1 : 0;
    size_t end = length;
    if (ends_with_dollar(definition, length) && end - 1 > first) {
        push_back_char('$');
        --end;
    }
    push_back_char(')');
    for (size_t i = end; i > first; --i)
        push_back_char(static_cast<unsigned char>(definition[i - 1]));
    push_back_char('(');
    // The parenthesised text (and a '$' after it) is the definition's: messages about it name
    // the definition's line.
    int32_t pushed = static_cast<int32_t>(end - first) + (end < length ? 3 : 2);
    add_definition_region(scan_pos + 1, scan_pos + 1 + pushed, line_of_definition);
    return anchored ? '^' : NO_TOKEN;
}

// The lines where the text that is being copied began: the %{ block of section 1, the action of
// the rule being read, the comment; each is reported there if the file ends inside it.
int32_t code_block_start_line, action_start_line, comment_start_line;

// At the end of the input, a code block, action or comment that is still open would be copied
// cut off into the generated file, where the compiler would report it far from its cause. The
// scanner returns to INITIAL, so that a second end of input reports nothing more.
void report_unterminated_text() {
    switch ((start_state - 1) / 2) {
    case DEF_CODE_BLOCK: report_at_line(code_block_start_line, "unterminated code block"); break;
    case DEF_COMMENT:
    case RULES_COMMENT:
    case COMMENT_IN_ACTION: report_at_line(comment_start_line, "unterminated comment"); break;
    case BLOCK_ACTION:
    case STRING_IN_ACTION: report_at_line(action_start_line, "unterminated action"); break;
    case PROLOG_CODE: report_at_line(code_block_start_line, "unterminated code block"); break;
    case QUOTED_STRING: syntax_error("missing quote"); break;
    case ACTION_TEXT:
        if (action_brace_depth > 0)
            report_at_line(action_start_line, "unterminated action");
        break;
    default: return;
    }
    begin_condition(INITIAL);
}

// The end of section 2 with scopes still open: each is reported at the line of its "{".
void report_open_scopes() {
    for (int32_t line : scope_lines)
        report_at_line(line, "start-condition scope not closed");
    scope_lines.clear();
}

// A "}" line: it closes the innermost scope, or is an error where none is open.
int32_t close_scope() {
    ++line_number;
    if (scope_lines.empty()) {
        report_at_line(line_number - 1, "} closes no start-condition scope");
        return NO_TOKEN;
    }
    scope_lines.pop_back();
    return SCOPE_END;
}

// Inside a scope, rules may be indented: the blanks at the start of the line are skipped, and
// the rule is read from the next character as from the start of a line. Returns false outside
// scopes and off the start of a line, where blanks mean what they always did.
bool skip_scope_indent() {
    if (scope_lines.empty() || !token_at_line_start)
        return false;
    int32_t blanks = 0;
    while (blanks < token_length && (token_text[blanks] == ' ' || token_text[blanks] == '\t'))
        ++blanks;
    give_back(blanks);
    line_start_forced = true;
    return true;
}

// The line of the section-2 prolog that ends it: everything after its newline is given back, to
// be read as the first rule (or the "%%" line), and the prolog end marker follows the line.
void end_prolog_at_line_end(bool copy_line) {
    const char *newline = static_cast<const char *>(std::memchr(token_text, '\n', static_cast<size_t>(token_length)));
    give_back(static_cast<int32_t>(newline - token_text) + 1);
    ++line_number;
    if (copy_line)
        copy_token(action_file);
    else
        std::fputc('\n', action_file);
    write_prolog_end();
    begin_condition(RULES);
}

int32_t take_repeat_count() {
    int32_t count = decimal_value(token_text);
    if (count > REPEAT_COUNT_LIMIT) {
        syntax_error("repetition count above 32767 not allowed");
        count = 1;
    }
    token_value = count;
    return NUMBER;
}

int32_t return_char(int32_t value) {
    token_value = value;
    return CHAR;
}

int32_t current_condition() {
    return (start_state - 1) / 2;
}

// The pattern character written at token_text[offset]: the byte itself, or under -U the code
// point of the UTF-8 sequence it starts, whose continuation bytes join the token. A sequence that
// is not well-formed is an error; '?' stands in for it so that parsing goes on.
int32_t literal_char_value(int32_t offset) {
    int32_t byte = static_cast<unsigned char>(token_text[offset]);
    if (!opt_utf8 || byte < 0x80)
        return byte;
    int32_t length = utf8_length_of_lead(static_cast<uint8_t>(byte));
    while (token_length - offset < length && (peek_after_token() & 0xC0) == 0x80)
        extend_token();
    int32_t code_point = 0;
    int32_t sequence_length = token_length - offset;
    const auto *bytes = reinterpret_cast<const uint8_t *>(token_text + offset);
    if (decode_utf8(bytes, sequence_length, code_point) != sequence_length ||
        sequence_length != length) {
        syntax_error("malformed UTF-8 character in pattern");
        return '?';
    }
    return code_point;
}

// A backslash before a byte above 127 escapes the character it starts.
int32_t escape_or_literal_value() {
    return static_cast<unsigned char>(token_text[1]) > 0x7F ? literal_char_value(1)
                                                            : escape_value(token_text);
}

// An escape of -8 or -U: without its mode, "\x", "\u" or "\p" is the escape of that letter as
// ever, and the rest of the text is read again.
int32_t return_mode_escape(bool mode_on, int32_t (*value_of)(const char *)) {
    if (current_condition() == CLASS_START)
        begin_condition(CLASS_BODY);
    if (mode_on)
        return return_char(value_of(token_text));
    give_back(2);
    return return_char(escape_value(token_text));
}

// The end of a pattern: the action text follows in ACTION_TEXT.
int32_t start_action() {
    action_start_line = line_number;
    action_brace_depth = 0;
    begin_condition(ACTION_TEXT);
    return '\n';
}

// A newline inside an action: the action ends there when its braces are balanced.
void end_action_line() {
    ++line_number;
    copy_token(action_file);
    if (action_brace_depth == 0) {
        write_action_end();
        begin_condition(RULES);
    }
}

// The common action bodies: copy the token, move to another start condition or count the
// newline that ends the token, and deliver no token.
int32_t copy_token_then(FILE *stream, int32_t condition) {
    copy_token(stream);
    begin_condition(condition);
    return NO_TOKEN;
}

int32_t copy_token_line(FILE *stream) {
    ++line_number;
    copy_token(stream);
    return NO_TOKEN;
}

// Section 3 goes to the generated file unchanged: first what is already buffered behind the
// matched character, then the rest of the input in raw blocks.
int32_t copy_section_3() {
    token_text[token_length] = static_cast<char>(held_char);
    scan_buffer[buffer_end + 1] = '\0';
    if (buffer_end > scan_pos)
        std::fwrite(scan_buffer + scan_pos + 1, 1, static_cast<size_t>(buffer_end - scan_pos),
                    scanner_output);
    for (;;) {
        ssize_t got = read(fileno(input_file), scan_buffer, SECTION_3_BLOCK);
        if (got < 0)
            fatal_error("fatal read error in section 3");
        if (got == 0)
            return -1;
        // Through the stream, so that a failed write marks it and the run fails at its end.
        std::fwrite(scan_buffer, 1, static_cast<size_t>(got), scanner_output);
    }
}

} // namespace

void reset_action_state() {
    expansion_line = 0;
    expanded_on_line = 0;
    scope_lines.clear();
    pattern_start = false;
}

namespace {

// A character that no rule of the current start condition covers is an error at its line, which
// ends the run, as the scanner cannot go on: a newline inside a start-condition prefix is a bad
// list; in a condition that reads whole lines, the last line lacks its newline (in a code block:
// the block is not closed); any other character is shown as C writes it.
[[noreturn]] void report_unexpected_character() {
    unsigned char c = static_cast<unsigned char>(token_text[0]);
    int32_t condition = current_condition();
    if (condition == SC_LIST && c == '\n') {
        syntax_error("bad start condition list");
    } else if (condition == DEF_CODE_BLOCK || condition == PROLOG_CODE) {
        report_at_line(code_block_start_line, "unterminated code block");
    } else if (condition == RULES_PROLOG || condition == SKIP_LINE) {
        syntax_error("missing newline at the end of the file");
    } else {
        char message[64];
        if (c == '\n')
            std::snprintf(message, sizeof message, "unexpected character '\\n'");
        else if (c > ' ' && c < 127)
            std::snprintf(message, sizeof message, "unexpected character '%c'", c);
        else
            std::snprintf(message, sizeof message, "unexpected character '\\x%02x'", c);
        syntax_error(message);
    }
    terminate_run(1);
}

int32_t perform_rule_action(scan_action action) {
    using enum scan_action;
    // The "%%" line that ends section 2 and section 3 itself reach the generated file as they are,
    // and so do code, comments and actions.
    if (action != END_OF_INPUT && action != SECTION_3_START && action != COPY_SECTION_3 &&
        !copies_text_as_is(action) && !takes_pattern_bytes(action))
        refuse_high_bytes();
    switch (action) {
    case END_OF_INPUT:
        report_unterminated_text();
        if (section_number == 2)
            report_open_scopes();
        return 0;

    // Section 1.
    case COPY_CODE_LINE: return copy_token_line(scanner_output);
    case COPY_CODE: copy_token(scanner_output); return NO_TOKEN;
    case BEGIN_DEF_COMMENT:
        comment_start_line = line_number;
        return copy_token_then(scanner_output, DEF_COMMENT);
    case END_DEF_COMMENT: return copy_token_then(scanner_output, INITIAL);
    case END_DEF_COMMENT_LINE: ++line_number; return copy_token_then(scanner_output, INITIAL);
    case START_DECLARATION: return SCDECL;
    case EXCLUSIVE_DECLARATION: return XSCDECL;
    // A %top block was written at the top of the generated file before the parse (gen/ keeps
    // it); its lines are passed over here.
    case TOP_BLOCK_START:
        top_block_last_line = top_block_end(line_number++);
        if (top_block_last_line >= line_number)
            begin_condition(TOP_BLOCK);
        return NO_TOKEN;
    case TOP_BLOCK_LINE:
        if (token_text[token_length - 1] == '\n')
            ++line_number;
        if (line_number > top_block_last_line)
            begin_condition(INITIAL);
        return NO_TOKEN;
    case CODE_BLOCK_START:
        code_block_start_line = line_number++;
        write_line_directive(scanner_output);
        begin_condition(DEF_CODE_BLOCK);
        return NO_TOKEN;
    case CODE_BLOCK_END:
        // The "%}" line is not copied, so the section-1 code after it needs a directive of its
        // own, or compiler messages about it would name the line before.
        ++line_number;
        write_line_directive(scanner_output);
        begin_condition(INITIAL);
        return NO_TOKEN;
    case WHITESPACE_TOKEN: return WHITESPACE;
    case SECTION_2_START:
        section_number = 2;
        write_section_1_end();
        begin_condition(RULES_PROLOG);
        return SECTEND;
    case OLD_STYLE_COMMAND:
        // %pointer asks for what yytext always is; %array for a yytext that qarn does not have,
        // which a program declaring yytext as an array would misread, so it is refused by name.
        if (is_command_line("%array"))
            syntax_error("%array is not supported by qarn");
        else if (!is_command_line("%pointer"))
            warn_old_style_command();
        ++line_number;
        return NO_TOKEN;
    case NAME_TOKEN: take_name(); return NAME;
    case EMPTY_LINE: ++line_number; return NO_TOKEN;
    case NEWLINE_TOKEN: ++line_number; return '\n';
    case ILLEGAL_CHARACTER:
        syntax_error("illegal character");
        begin_condition(SKIP_LINE);
        return NO_TOKEN;
    // The rest of a line after an illegal character, delivered as a NAME.
    case REST_OF_BAD_LINE:
        ++line_number;
        begin_condition(INITIAL);
        copy_to_name_buffer(token_text, token_length);
        return NAME;

    // Name definitions.
    case DEFINITION_NAME:
        take_name();
        definition_has_text = false;
        begin_condition(DEF_BODY);
        return NO_TOKEN;
    case DEFINITION_BLANKS: return NO_TOKEN;
    case DEFINITION_TEXT: take_definition(); return NO_TOKEN;
    case DEFINITION_END:
        if (!definition_has_text)
            syntax_error("incomplete name definition");
        begin_condition(INITIAL);
        ++line_number;
        return NO_TOKEN;

    // The lines before the first rule, ended by the prolog marker.
    case PROLOG_END: end_prolog_at_line_end(true); return NO_TOKEN;
    // A %{ ... %} block in the prolog is code for the start of yylex() as the indented lines are;
    // its "%{" and "%}" lines go to the action file as empty lines, so that the prolog's line
    // directive stays true for the lines after them.
    case PROLOG_CODE_START:
        code_block_start_line = line_number++;
        std::fputc('\n', action_file);
        begin_condition(PROLOG_CODE);
        return NO_TOKEN;
    case PROLOG_CODE_END:
        ++line_number;
        std::fputc('\n', action_file);
        begin_condition(RULES_PROLOG);
        return NO_TOKEN;
    case PROLOG_CODE_END_BEFORE_RULE: end_prolog_at_line_end(false); return NO_TOKEN;

    // Patterns and what lies between rules.
    case MISPLACED_CODE:
        if (skip_scope_indent())
            return NO_TOKEN;
        syntax_error("indented code found outside of action");
        ++line_number;
        return NO_TOKEN;
    case SCOPE_CLOSE_LINE: return close_scope();
    case SC_LIST_START:
        if (!pattern_start)
            return return_char('<');
        begin_condition(SC_LIST);
        return '<';
    case CARET: return '^';
    case QUOTE_START: begin_condition(QUOTED_STRING); return '"';
    case REPEAT_START:
        give_back(1);
        begin_condition(REPEAT_COUNT);
        return '{';
    case BAD_BRACE_START: begin_condition(BAD_BRACE); return NO_TOKEN;
    case DOLLAR: give_back(1); return '$';
    case BLOCK_ACTION_START:
        action_start_line = line_number;
        action_brace_depth = 1;
        begin_condition(BLOCK_ACTION);
        return '\n';
    case SHARED_ACTION:
        action_falls_through = true;
        ++line_number;
        return '\n';
    case BEGIN_RULES_COMMENT:
        comment_start_line = line_number;
        return copy_token_then(action_file, RULES_COMMENT);
    case END_RULES_COMMENT: return copy_token_then(action_file, RULES);
    case END_RULES_COMMENT_LINE: ++line_number; return copy_token_then(action_file, RULES);
    case ACTION_START:
        if (skip_scope_indent())
            return NO_TOKEN;
        return start_action();
    case ACTION_START_AT_NEWLINE: give_back(token_length - 1); return start_action();
    case SECTION_3_START:
        report_open_scopes();
        give_back(1);
        section_number = 3;
        begin_condition(USER_CODE);
        return -1;
    case CLASS_TEXT: return take_class_text();
    case NAME_EXPANSION: return expand_name();
    case OPERATOR: return static_cast<unsigned char>(token_text[0]);
    case EOF_RULE: return EOF_OP;
    case CHAR_TOKEN:
        if (token_text[0] == '[' && current_condition() == RULES)
            warn_unclosed_class();
        return return_char(literal_char_value(0));
    case ESCAPE: return return_char(escape_or_literal_value());

    // A rule's start-condition prefix.
    case COMMA: return ',';
    case SC_LIST_END: begin_condition(RULES); return '>';
    case SC_LIST_END_BEFORE_CARET:
        give_back(1);
        begin_condition(CARET_AFTER_LIST);
        return '>';
    case BAD_SC_NAME: syntax_error("bad start condition name"); return NO_TOKEN;
    case LIST_CARET: begin_condition(RULES); return '^';
    case SC_LIST_END_BEFORE_SCOPE:
        give_back(1);
        begin_condition(SCOPE_BRACE);
        return '>';
    case SCOPE_OPEN_LINE:
        scope_lines.push_back(line_number++);
        begin_condition(RULES);
        return SCOPE_START;

    // Quoted strings.
    case QUOTE_END: begin_condition(RULES); return '"';
    // The newline is read again in RULES, where it ends the rule: a later message about the
    // rule comes at the quote's line, and the next line is a rule of its own.
    case MISSING_QUOTE:
        syntax_error("missing quote");
        begin_condition(RULES);
        give_back(0);
        return '"';

    // A bracketed class read character by character.
    case CLASS_NEGATION:
        give_back(1);
        begin_condition(CLASS_BODY);
        return '^';
    case CLASS_NEGATION_BEFORE_MEMBER: give_back(1); return '^';
    case CLASS_FIRST_DASH: begin_condition(CLASS_BODY); return return_char('-');
    case CLASS_FIRST_CHAR: begin_condition(CLASS_BODY); return return_char(literal_char_value(0));
    case CLASS_FIRST_ESCAPE:
        token_value = escape_or_literal_value();
        begin_condition(CLASS_BODY);
        return CHAR;
    case BYTE_ESCAPE: return return_mode_escape(true, hex_escape_value);
    case CODE_POINT_ESCAPE: return return_mode_escape(opt_utf8, code_point_escape_value);
    case PROPERTY_ESCAPE: return return_mode_escape(opt_utf8, property_escape_value);
    case POSIX_CLASS:
        begin_condition(CLASS_BODY);
        if (posix_items_are_text) {
            give_back(1);
            return return_char('[');
        }
        return return_char(posix_class_value(token_text));
    case CLASS_RANGE_DASH: give_back(1); return '-';
    case CLASS_END:
        posix_items_are_text = false;
        begin_condition(RULES);
        return ']';

    // Repetition counts and {name} references that are not names.
    case REPEAT_NUMBER: return take_repeat_count();
    case REPEAT_END: begin_condition(RULES); return '}';
    case BAD_REPEAT_CHARACTER:
        syntax_error("bad character inside {}'s");
        begin_condition(RULES);
        return '}';
    case MISSING_REPEAT_BRACE:
        syntax_error("missing }");
        begin_condition(RULES);
        ++line_number;
        return '}';
    case BAD_NAME_IN_BRACES:
        syntax_error("bad name in {}'s");
        begin_condition(RULES);
        return NO_TOKEN;
    case MISSING_NAME_BRACE:
        syntax_error("missing }");
        ++line_number;
        begin_condition(RULES);
        return NO_TOKEN;

    // Actions: after their pattern up to a newline at balanced braces, or a %{ ... %} block, in
    // which braces are not counted.
    case COPY_ACTION: copy_token(action_file); return NO_TOKEN;
    case COPY_ACTION_LINE: return copy_token_line(action_file);
    case ACTION_NEWLINE: end_action_line(); return NO_TOKEN;
    case BLOCK_ACTION_END: action_brace_depth = 0; return NO_TOKEN;
    case OPEN_BRACE:
        copy_token(action_file);
        ++action_brace_depth;
        return NO_TOKEN;
    case CLOSE_BRACE:
        copy_token(action_file);
        --action_brace_depth;
        return NO_TOKEN;
    case BEGIN_COMMENT_IN_ACTION:
        comment_start_line = line_number;
        return copy_token_then(action_file, COMMENT_IN_ACTION);
    case BEGIN_STRING_IN_ACTION: return copy_token_then(action_file, STRING_IN_ACTION);
    case BACK_TO_ACTION: return copy_token_then(action_file, ACTION_TEXT);

    // Section 3.
    case COPY_SECTION_3: return copy_section_3();

    // The default rule: a character that no rule of the start condition covers.
    case DEFAULT_RULE: report_unexpected_character();
    }
    fail_scanner("fatal qarn scanner internal error");
}

} // namespace

int32_t run_rule_action(scan_action action) {
    int32_t token = perform_rule_action(action);
    if (token != NO_TOKEN)
        pattern_start = token == SECTEND || token == '\n' || token == SCOPE_START ||
                        token == SCOPE_END || token == '>';
    return token;
}
