// The parser's token source: scan_token with the "%%" line that ends section 2 turned into the end
// of input, and under -T the token trace, which prints section 2 one rule to a line behind its rule
// number (which the parser passes in). Owns input_ended, trace_at_line_start and the test feed
// token_feed; reads section_number, token_value and name_buffer. Entry point: next_token.
#include <cstdio>
#include <cstring>

#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"
#include "unicode/unicode.h"

const fed_token *token_feed;
bool input_ended, trace_at_line_start;

namespace {

// The parentheses of the pattern being read: how many are open, whether the last token was a
// ")" that closed none, whether a {name} was expanded in it, and the last token. A newline token
// ends a rule; the count starts again with the token after it, so that the parser's message
// about the rule still sees it.
int32_t open_parentheses;
bool unopened_parenthesis, rule_ended, rule_expanded_name;
int32_t last_token;

void count_parentheses(int32_t token) {
    if (rule_ended || token == SECTEND) {
        open_parentheses = 0;
        rule_ended = rule_expanded_name = false;
    }
    unopened_parenthesis = token == ')' && open_parentheses == 0;
    if (token == '(')
        ++open_parentheses;
    else if (token == ')' && open_parentheses > 0)
        --open_parentheses;
    rule_ended = token == '\n';
    last_token = token;
}

// The characters that are tokens of their own; as the value of a CHAR they are traced escaped,
// so that a literal '*' can be told from the operator. Codes beyond the character set are
// never operators (strchr would see them cut to a byte).
bool is_operator_char(int32_t c) {
    return c > 0 && c <= charset_size && std::strchr("\"$()*+,-./<>?[\\]^{|}", c) != nullptr;
}

// Stands in for scan_token while a test feeds tokens: sets the token's value and name and keeps
// the scanner's section and line bookkeeping, so that traces and messages come out as for a real
// specification. The closing entry (code 0) is never passed, so every later call gives 0 again.
int32_t take_fed_token() {
    const fed_token &t = *token_feed;
    if (t.code != 0)
        ++token_feed;
    token_value = t.value;
    if (t.name != nullptr) {
        std::strncpy(name_buffer, t.name, NAME_BUFFER_SIZE - 1);
        name_buffer[NAME_BUFFER_SIZE - 1] = '\0';
    }
    if (t.line > 0)
        line_number = t.line;
    if (t.code == SECTEND)
        section_number = 2;
    else if (t.code == -1)
        section_number = 3;
    return t.code;
}

// A code point of -U as its UTF-8 bytes.
void trace_code_point(int32_t c) {
    uint8_t bytes[UTF8_MAX_LENGTH];
    std::fwrite(bytes, 1, static_cast<size_t>(encode_utf8(c, bytes)), stderr);
}

void trace_char_value(int32_t c) {
    if (c >= 1 && c <= 31)
        std::fprintf(stderr, "^%c", c + 64);
    else if (is_operator_char(c))
        std::fprintf(stderr, "\\%c", c);
    else if (c == 127)
        std::fputs("^@", stderr);
    else if (c >= NAMED_SET_VALUE)
        std::fputs(named_set_texts[static_cast<size_t>(c - NAMED_SET_VALUE)].c_str(), stderr);
    else if (c >= RAW_BYTE_VALUE)
        std::fprintf(stderr, "\\x%02X", static_cast<unsigned>(c - RAW_BYTE_VALUE));
    else if (opt_utf8 && c > 127)
        trace_code_point(c);
    else
        std::fputc(c, stderr);
}

void trace_token(int32_t token, int32_t rule_being_read) {
    if (trace_at_line_start) {
        std::fprintf(stderr, "%d\t", rule_being_read);
        trace_at_line_start = false;
    }
    switch (token) {
    case 0: std::fputs("End Marker", stderr); break;
    case '\n':
    case SECTEND:
        std::fputs(token == SECTEND ? "%%\n" : "\n", stderr);
        if (section_number == 2)
            trace_at_line_start = true;
        break;
    case CHAR: trace_char_value(token_value); break;
    case NUMBER: std::fprintf(stderr, "%d", token_value); break;
    case SCDECL: std::fputs("%s", stderr); break;
    case XSCDECL: std::fputs("%x", stderr); break;
    case WHITESPACE: std::fputc(' ', stderr); break;
    case NAME: std::fprintf(stderr, "'%s'", name_buffer); break;
    case PREVCCL: std::fprintf(stderr, "[%d]", token_value); break;
    case EOF_OP: std::fputs("<<EOF>>", stderr); break;
    case SCOPE_START:
    case SCOPE_END:
        std::fputs(token == SCOPE_START ? "{\n" : "}\n", stderr);
        trace_at_line_start = true;
        break;
    default:
        if (is_operator_char(token))
            std::fputc(token, stderr);
        else
            std::fprintf(stderr, "*Something Weird* - tok: %d val: %d\n", token, token_value);
    }
}

} // namespace

int32_t next_token(int32_t rule_being_read) {
    int32_t token = -1;
    if (!input_ended)
        token = token_feed != nullptr ? take_fed_token() : scan_token();
    if (token == -1) {
        input_ended = true;
        token = 0;
    }
    if (opt_trace)
        trace_token(token, rule_being_read);
    count_parentheses(token);
    return token;
}

void note_name_expansion() {
    if (rule_ended) { // the expansion begins the next rule
        open_parentheses = 0;
        rule_ended = false;
    }
    rule_expanded_name = true;
}

const char *parenthesis_fault() {
    if (rule_expanded_name)
        return nullptr;
    if (unopened_parenthesis)
        return "unbalanced parenthesis: ) without (";
    if ((last_token == '\n' || last_token == 0) && open_parentheses > 0)
        return "unbalanced parenthesis: ( without )";
    return nullptr;
}
