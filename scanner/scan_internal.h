// Between the specification scanner's engine (scan_engine.cpp) and its rule actions
// (scan_actions.cpp): the twenty start conditions, the operations the actions use on the engine
// (begin a condition, give back, push back) and the action dispatch the engine calls, by the
// action's tag.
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
};

// An action's result when it returns no token and scanning goes on.
constexpr int32_t NO_TOKEN = INT32_MIN;

void begin_condition(int32_t condition);
void give_back(int32_t n);
// The byte after the current token (-1 at the end of the input), and the token grown by it: how
// a rule action takes a UTF-8 character whole when its rule matched only the first byte.
int32_t peek_after_token();
void extend_token();

// Writes the message and a newline to standard error (without the "qarn: " of the other fatal
// errors) and ends the run with status 1 through terminate_run, which removes the temporary
// files: the engine's own failures and the jammed scanner.
[[noreturn]] void fail_scanner(const char *message);

// The rules' actions by name: scan_action, made by make_tables.py from the tags in scanner.l.
#include "scanner/scan_action_names.inc"

// Runs the action of a matched rule; returns the token to deliver, or NO_TOKEN.
int32_t run_rule_action(scan_action action);
