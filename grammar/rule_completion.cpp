// Rule completion: gives each finished rule its number, writes the head of its case into the
// action file (the case label, the code that gives back a trailing context, a line directive)
// and makes the end of its machine accept the number; an end-of-input rule gets one case label
// per start condition instead. Owns rule_count and rule_line; writes action_file and the NFA
// store. Entry points: complete_rule, complete_eof_rule.
#include <cstdio>

#include "support/run_state.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/support.h"

int32_t rule_count;
int32_t *rule_line;
int32_t rule_start_line;

bool previous_case_runs_on;

namespace {

// rule_line grows in steps of this many rules, from its first use on.
constexpr int32_t RULE_LINE_STEP = 100;
int32_t rule_line_capacity;

void record_rule_line(int32_t rule, int32_t line) {
    if (rule_line == nullptr)
        rule_line_capacity = 0;
    if (rule >= rule_line_capacity) {
        rule_line_capacity = rule + RULE_LINE_STEP;
        if (rule_line == nullptr)
            rule_line = allocate_typed<int32_t>(rule_line_capacity);
        else
            resize_typed(rule_line, rule_line_capacity);
    }
    rule_line[rule] = line;
}

// The matched text is cut back to the head: counted from the start of the match when the head
// has a fixed length, else backed up by the fixed length of the trailing part. The full-table
// skeletons keep their buffer pointer one character further on, hence the extra 1 there.
void write_trailing_context_code(int32_t head, int32_t trail) {
    std::fputs("YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */\n", action_file);
    if (head > 0) {
        int32_t offset = head - 1 + (opt_full_speed || opt_full_table ? 1 : 0);
        if (offset > 0)
            std::fprintf(action_file, "yy_c_buf_p = yy_b_buf_p + %d;\n", offset);
        else
            std::fputs("yy_c_buf_p = yy_b_buf_p;\n", action_file);
    } else {
        std::fprintf(action_file, "yy_c_buf_p -= %d;\n", trail);
    }
    std::fputs("YY_DO_BEFORE_ACTION; /* set up yytext again */\n", action_file);
}

} // namespace

namespace {

// After a "|" action the previous case runs on into this one. The comment tells the C compiler
// that this is meant. Returns whether the case is entered so.
bool mark_fall_through() {
    bool entered_from_previous = previous_case_runs_on;
    previous_case_runs_on = false;
    if (entered_from_previous)
        std::fputs("\t/* fall through */\n", action_file);
    return entered_from_previous;
}

} // namespace

void complete_rule(int32_t machine, int32_t head, int32_t trail) {
    int32_t rule = ++rule_count;
    record_rule_line(rule, rule_start_line);
    // This rule's trailing-context code must run only for its own match when the previous case
    // runs on into it, or it would cut the previous rule's text to this rule's head.
    bool entered_from_previous = mark_fall_through();
    std::fprintf(action_file, "case %d:\n", rule);
    if (head > 0 || trail > 0) {
        if (entered_from_previous)
            std::fprintf(action_file, "if (yy_act == %d) {\n", rule);
        write_trailing_context_code(head, trail);
        if (entered_from_previous)
            std::fputs("}\n", action_file);
    }
    write_line_directive(action_file);

    // A rule normally ends in the fresh epsilon state of its end of pattern; one that ends in a
    // character or class state gets an accepting epsilon state of its own.
    int32_t final_state = nfa_final[machine];
    if (nfa_sym[final_state] == NFA_EPSILON) {
        nfa_accept[final_state] = rule;
    } else {
        int32_t accepting = nfa_new_state(NFA_EPSILON);
        nfa_accept[accepting] = rule;
        nfa_concat(machine, accepting);
    }
}

// An end-of-input rule matches no text and has no number: the scanner enters its case with
// YY_STATE_EOF of the active condition when the input of the current buffer ends.
void complete_eof_rule(const int32_t *conditions, int32_t count) {
    mark_fall_through();
    for (int32_t i = 0; i < count; ++i) {
        std::fprintf(action_file, "case YY_STATE_EOF(%s):\n", sc_name[conditions[i]]);
        sc_has_eof_rule[conditions[i]] = 1;
    }
    write_line_directive(action_file);
}
