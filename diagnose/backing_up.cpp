// The -b report: the states where the scanner may have read past the end of the token it will
// take, and must go back. Such a state accepts nothing, so the scanner backs up from it when the
// next character has no transition, and at the end of the input. Each is listed, shortest input
// first, with an input that reaches it and the characters that make it back up; only the first
// REPORTED_STATES are shown. Reads the kept rows, the registry and the path store.
// Entry point: report_backing_up.
#include <cstdio>
#include <vector>

#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"

namespace {

constexpr int32_t REPORTED_STATES = 100;

bool backs_up(int32_t state) {
    return !is_start_state(state) && is_real_state(state) && dfa_accepting[state] == 0;
}

void report_state(int32_t state) {
    int32_t last = last_input_char();
    std::vector<bool> jams(static_cast<size_t>(last) + 1, false);
    bool any = false;
    for (int32_t ch = 1; ch <= last; ++ch) {
        if (row_target(state, symbol_of_char(ch)) == 0)
            jams[static_cast<size_t>(ch)] = any = true;
    }
    std::fprintf(stderr, "  state %d, reached by %s%s: backs up %s%sat the end of input\n",
                 static_cast<int>(state), quoted_input(shortest_input(state)).c_str(),
                 origin_text(path_origin[static_cast<size_t>(state)]).c_str(),
                 any ? ("on " + char_set_text(jams)).c_str() : "", any ? " and " : "");
}

} // namespace

void report_backing_up() {
    int32_t count = 0;
    for (int32_t s : path_order) {
        if (backs_up(s))
            ++count;
    }
    if (count == 0) {
        std::fputs("No backing up.\n", stderr);
        return;
    }
    std::fprintf(stderr, "Backing up from %d non-accepting state%s:\n", static_cast<int>(count),
                 count == 1 ? "" : "s");
    int32_t shown = 0;
    for (int32_t s : path_order) {
        if (backs_up(s) && shown++ < REPORTED_STATES)
            report_state(s);
    }
    if (count > REPORTED_STATES)
        std::fprintf(stderr, "  (%d more not shown)\n", static_cast<int>(count - REPORTED_STATES));
}
