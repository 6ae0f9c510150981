// Rule completion: gives each finished rule its number, has gen/ write the head of its case into
// the action file (the case label, the code that gives back a trailing context, a line
// directive) and makes the end of its machine accept the number; an end-of-input rule gets one
// case label per start condition instead. Owns rule_count and rule_line; writes the NFA store.
// Entry points: complete_rule, complete_eof_rule.
#include <vector>

#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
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

// After a "|" action the previous case runs on into this one, which its case head marks.
// Returns whether the case is entered so, and clears the mark.
bool take_fall_through() {
    bool entered_from_previous = previous_case_runs_on;
    previous_case_runs_on = false;
    return entered_from_previous;
}

} // namespace

void complete_rule(int32_t machine, int32_t head, int32_t trail) {
    int32_t rule = ++rule_count;
    record_rule_line(rule, rule_start_line);
    write_rule_case_head(rule, head, trail, take_fall_through());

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
    bool entered_from_previous = take_fall_through();
    std::vector<const char *> names;
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(sc_name[conditions[i]]);
        sc_has_eof_rule[conditions[i]] = 1;
    }
    write_eof_rule_case_head(names.data(), count, entered_from_previous);
}
