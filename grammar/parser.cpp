// The parser of sections 1 and 2: a table-driven LALR(1) automaton over the tables that
// build_parser_tables makes from grammar_productions, with a state stack and a value stack of
// PARSE_STACK_DEPTH entries and yacc-style error recovery (a countdown of three shifted tokens,
// popping to a state that shifts `error`, discarding tokens). Pulls tokens through next_token;
// the work of each reduction is in parse_actions.cpp. Entry point: parse_specification.
#include "grammar/grammar.h"
#include "grammar/parser_tables.h"
#include "scanner/scanner.h"

namespace {

// Recovery starts again from silence only after this many tokens have been shifted.
constexpr int32_t RECOVERY_SHIFTS = 3;

int32_t state_stack[PARSE_STACK_DEPTH], value_stack[PARSE_STACK_DEPTH];
int32_t stack_top; // index of the top entry

// A full stack fails the parse without a message of its own: the caller reports the failed
// parse with its line number.
bool push_state(int32_t state, int32_t value) {
    if (stack_top + 1 >= PARSE_STACK_DEPTH)
        return false;
    ++stack_top;
    state_stack[stack_top] = state;
    value_stack[stack_top] = value;
    return true;
}

bool reduce(int32_t production) {
    const grammar_production &p = grammar_productions[production];
    int32_t value = perform_semantic_action(production, value_stack + stack_top - p.length);
    stack_top -= p.length;
    int32_t below = state_stack[stack_top];
    return push_state(parse_goto[below * parse_nonterminal_count + p.lhs - NONTERMINAL_BASE],
                      value);
}

int32_t error_shift(int32_t state) {
    int32_t action = parse_action[state * NUM_TERMINALS + terminal_index(ERROR_TOKEN)];
    return action > 0 ? action - 1 : -1;
}

// Pops to the nearest state that shifts `error` and shifts it; false when there is none.
bool recover() {
    while (stack_top >= 0 && error_shift(state_stack[stack_top]) < 0)
        --stack_top;
    return stack_top >= 0 && push_state(error_shift(state_stack[stack_top]), 0);
}

} // namespace

int32_t parse_specification() {
    if (parse_state_count == 0)
        build_parser_tables(grammar_productions, NUM_PRODUCTIONS);
    reset_parse_state();
    stack_top = -1;
    push_state(0, 0);
    int32_t countdown = 0;
    bool have_token = false;
    int32_t terminal = END_OF_INPUT, value = 0;
    for (;;) {
        int32_t state = state_stack[stack_top];
        int32_t action = PARSE_ERROR;
        if (parse_reads_token[state] != 0) {
            if (!have_token) {
                terminal = terminal_index(next_token(rule_count + 1));
                value = token_value;
                have_token = true;
            }
            action = parse_action[state * NUM_TERMINALS + terminal];
        }
        if (action == PARSE_ACCEPT)
            return 0;
        if (action > 0) {
            if (!push_state(action - 1, value))
                return 1;
            have_token = false;
            if (countdown > 0)
                --countdown;
            continue;
        }
        int32_t production = action < 0 ? -action : parse_default[state];
        if (production != 0) {
            if (!reduce(production))
                return 1;
            continue;
        }
        // No action for the look-ahead. Right after a recovery the token is thrown away and the
        // same state tries the next one; the end of input cannot be thrown away.
        if (countdown == RECOVERY_SHIFTS) {
            if (terminal == END_OF_INPUT)
                return 1;
            have_token = false;
            continue;
        }
        // A new error prints nothing here: the error rule that absorbs it reports it, and a
        // parse that cannot recover is reported by the caller.
        countdown = RECOVERY_SHIFTS;
        if (!recover())
            return 1;
    }
}
