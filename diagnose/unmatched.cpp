// Unmatched rules: a rule that no DFA state accepts can never be the scanner's choice, whatever
// the input (under -r: that is in no state's accepting list, since REJECT can still reach a
// rule that another rule shadows). Each is reported at its line with the earliest rule that
// takes its place, read from the states whose NFA sets hold its accepting state. Reads the DFA
// registry (dfa/), the NFA store and rule lines (grammar/). Entry point: warn_unmatched_rules.
#include <cstdio>
#include <string>
#include <vector>

#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"
#include "grammar/grammar.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// matched[r]: some state that can end a token accepts rule r.
std::vector<bool> find_matched_rules() {
    std::vector<bool> matched(static_cast<size_t>(rule_count) + 1, false);
    for (int32_t s = 1; s <= dfa_count; ++s) {
        if (!is_real_state(s) || is_start_state(s))
            continue;
        if (opt_reject) {
            for (int32_t k = 1; k <= dfa_accepting_size[s]; ++k)
                matched[static_cast<size_t>(dfa_accepting_list[s][k])] = true;
        } else if (dfa_accepting[s] > 0) {
            matched[static_cast<size_t>(dfa_accepting[s])] = true;
        }
    }
    return matched;
}

// shadow[r] for an unmatched rule r: the lowest rule accepted by a state whose set holds r's
// accepting NFA state, that is a rule that matches r's text first; 0 when r's accepting state is
// in no such set (r matches no text of one character or more).
std::vector<int32_t> find_shadowing_rules(const std::vector<bool> &matched) {
    std::vector<int32_t> shadow(matched.size(), 0);
    for (int32_t s = 1; s <= dfa_count; ++s) {
        if (!is_real_state(s) || is_start_state(s) || dfa_accepting[s] == 0)
            continue;
        const int32_t *set = dfa_nfa_set[s];
        for (int32_t k = 1; k <= dfa_set_size[s]; ++k) {
            int32_t rule = nfa_accept[set[k]];
            if (rule == 0 || matched[static_cast<size_t>(rule)])
                continue;
            int32_t &first = shadow[static_cast<size_t>(rule)];
            if (first == 0 || dfa_accepting[s] < first)
                first = dfa_accepting[s];
        }
    }
    return shadow;
}

} // namespace

void warn_unmatched_rules() {
    std::vector<bool> matched = find_matched_rules();
    std::vector<int32_t> shadow = find_shadowing_rules(matched);
    // The default rule is left out: it is there for what the other rules leave over.
    for (int32_t r = 1; r < rule_count; ++r) {
        if (matched[static_cast<size_t>(r)])
            continue;
        int32_t first = shadow[static_cast<size_t>(r)];
        char reason[96];
        if (first != 0)
            std::snprintf(reason, sizeof reason, "the rule at line %d matches the same text first",
                          static_cast<int>(rule_line[first]));
        else
            std::snprintf(reason, sizeof reason, "it matches no text of one character or more");
        // Under --messages=gnu the reason stays on the warning's line.
        if (opt_gnu_messages) {
            std::string text = std::string("rule cannot be matched (") + reason + ")";
            warning_at_line(rule_line[r], text.c_str());
        } else {
            warning_at_line(rule_line[r], "rule cannot be matched");
            std::fprintf(stderr, "\t(%s)\n", reason);
        }
    }
}
