// Between the specification scanner's engine (scan_engine.cpp), its rule actions
// (scan_actions.cpp) and the token source (next_token.cpp), and for their tests: the engine's
// buffer and state, the token feed of the parser tests, the twenty start conditions, the
// operations the actions use on the engine (begin a condition, give back, push back) and the
// action dispatch the engine calls, by the action's tag.
#pragma once

#include <cstdint>

#include "scanner/scanner.h"

// The scanner's start conditions; condition s has the engine start states 2 * s + 1 (middle of
// a line) and 2 * s + 2 (start of a line). The order is that of the declarations in scanner.l.
enum scan_condition : int32_t {
    INITIAL,
    RULES,
    RULES_PROLOG,
    USER_CODE,
    DEF_CODE_BLOCK,
    DEF_BODY,
    SC_LIST,
    CARET_AFTER_LIST,
    REPEAT_COUNT,
    QUOTED_STRING,
    CLASS_START,
    CLASS_BODY,
    ACTION_TEXT,
    SKIP_LINE,
    BAD_BRACE,
    DEF_COMMENT,
    RULES_COMMENT,
    COMMENT_IN_ACTION,
    STRING_IN_ACTION,
    BLOCK_ACTION,
    SCOPE_BRACE,
    PROLOG_CODE,
    TOP_BLOCK,
};

// Engine state, owned by scan_engine.cpp. scan_buffer[0] is the character before the first
// buffered one (a newline at the start); reads fill positions 1 to buffer_end, and
// state_buffer[p] is the automaton state reached after position p, so that backing up is a walk
// back. state_buffer has scan_capacity positions and scan_buffer two more, so that it keeps room
// for the NUL behind the last byte even after a push-back has moved the text up to the top. The
// engine moves the unfinished token to the front before a read once the text is past the middle,
// so a read of SCAN_READ_SIZE bytes always fits; both buffers double when a token fills half of
// them, or a push-back all of them, so tokens and expansions of any length are read.
constexpr int32_t SCAN_INITIAL_CAPACITY = 1024;
constexpr int32_t SCAN_READ_SIZE = SCAN_INITIAL_CAPACITY / 2;
extern uint8_t *scan_buffer;
extern int16_t *state_buffer;
extern int32_t scan_capacity;
// The current token is scan_buffer[token_start .. scan_pos]; scan_pos is the last character
// matched and never passes buffer_end.
extern int32_t scan_pos, token_start, buffer_end;
// The current token in place, NUL-terminated while its action runs; held_char is the character
// the NUL covers, put back before the next match.
extern char *token_text;
extern int32_t token_length;
extern uint8_t held_char;
extern bool end_of_input_seen; // a read returned 0; a second such read is an engine failure
extern int32_t start_state;    // 2 * condition + 1; one more at the start of a line
extern bool scanner_ready;     // false until the first scan_token sets the engine up
// Whether the current token began a line; and, set by an action, that the next match starts as
// if at the start of a line (after the indent of a rule in a start-condition scope, say).
extern bool token_at_line_start;
extern bool line_start_forced;

// While token_feed is set (tests only), next_token takes its tokens from that array instead of
// scan_token, ended by an entry with code 0: each entry sets token_value, name_buffer (when name
// is not null) and line_number (when line is positive), and SECTEND and -1 set section_number
// as the scanner does.
struct fed_token {
    int32_t code;
    int32_t value = 0;
    const char *name = nullptr;
    int32_t line = 0;
};
extern const fed_token *token_feed;

// An action's result when it returns no token and scanning goes on.
constexpr int32_t NO_TOKEN = INT32_MIN;

void begin_condition(int32_t condition);
void give_back(int32_t n);
// The byte after the current token (-1 at the end of the input), and the token grown by it: how
// a rule action takes a UTF-8 character whole when its rule matched only the first byte.
int32_t peek_after_token();
void extend_token();

// A {name} of the rule being read: the parentheses around its text are not the author's, so
// that parenthesis_fault does not blame them.
void note_name_expansion();

// Writes the message and a newline to standard error (without the "qarn: " of the other fatal
// errors, but for "qarn: error: " under --messages=gnu) and ends the run with status 1 through
// terminate_run, which removes the temporary files: the engine's own failures.
[[noreturn]] void fail_scanner(const char *message);

// The rules' actions by name: scan_action, made by make_tables.py from the tags in scanner.l.
#include "scanner/scan_action_names.inc"

// The buffer positions start..end-1 hold the text of a definition pushed back for a {name}
// (line: the definition's); the engine keeps them as the text moves, and tells support/ the
// definition_line of what is being read from them.
void add_definition_region(int32_t start, int32_t end, int32_t line);

// Starts the count of characters that {name} references expand to on a line afresh, with no
// start-condition scope open.
void reset_action_state();

// Runs the action of a matched rule; returns the token to deliver, or NO_TOKEN.
int32_t run_rule_action(scan_action action);
