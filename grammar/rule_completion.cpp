// Rule completion: gives each finished rule its number, has gen/ write the head of its case into
// the action file (the case label, the code that gives back a trailing context, a line
// directive) and makes the end of its machine accept the number; an end-of-input rule gets one
// case label per start condition instead. Owns rule_count, rule_line and (with -l)
// rule_can_match_newline; writes the NFA store.
// Entry points: complete_rule, complete_eof_rule.
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t rule_count;
bool anchored_rule_seen;
int32_t *rule_line;
int32_t rule_start_line;
int32_t *rule_can_match_newline;
int32_t rule_newline_capacity;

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

// Whether any state reachable from start reads a newline, itself or in a class: only then can a
// match of the machine hold one. States are marked with the rule number, so each rule's walk
// visits its own machine only.
bool machine_can_match_newline(int32_t start, int32_t rule) {
    static std::vector<int32_t> marked;
    marked.resize(static_cast<size_t>(nfa_state_count) + 1, 0);
    std::vector<int32_t> pending{start};
    while (!pending.empty()) {
        int32_t state = pending.back();
        pending.pop_back();
        if (state == 0 || marked[static_cast<size_t>(state)] == rule)
            continue;
        marked[static_cast<size_t>(state)] = rule;
        int32_t symbol = nfa_sym[state];
        if (symbol == '\n')
            return true;
        if (symbol < 0) {
            int32_t k = -symbol;
            bool holds = false;
            for (int32_t i = 0; i < class_len[k] && !holds; ++i)
                holds = class_chars[class_start[k] + i] == '\n';
            if (holds != (class_negated[k] != 0))
                return true;
        }
        pending.push_back(nfa_out1[state]);
        pending.push_back(nfa_out2[state]);
    }
    return false;
}

// Records for the -l scanner whether the rule's text may hold a newline, which it then counts.
void note_newline_rule(int32_t rule, int32_t machine) {
    if (rule >= rule_newline_capacity) {
        rule_newline_capacity = rule_newline_capacity > 0 ? 2 * rule_newline_capacity : 256;
        if (rule_can_match_newline == nullptr)
            rule_can_match_newline = allocate_typed<int32_t>(rule_newline_capacity);
        else
            resize_typed(rule_can_match_newline, rule_newline_capacity);
        ++num_reallocations;
    }
    rule_can_match_newline[rule] = machine_can_match_newline(machine, rule) ? 1 : 0;
}

} // namespace

void complete_rule(int32_t machine, int32_t head, int32_t trail) {
    int32_t rule = ++rule_count;
    record_rule_line(rule, rule_start_line);
    write_rule_case_head(rule, head, trail, take_fall_through());
    if (opt_yylineno)
        note_newline_rule(rule, machine);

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
