// The -s check: with -s the default rule stops the scanner ("qarn scanner jammed"), so every
// state that accepts it is an input on which the generated scanner would stop. The first such
// state on the shortest paths gives the example: the shortest input that jams, and the start
// condition it is read in. Reads the registry and the path store. Entry point:
// check_default_rule_reached.
#include <cstdio>

#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"
#include "grammar/grammar.h"

void check_default_rule_reached() {
    for (int32_t s : path_order) {
        if (is_start_state(s) || !is_real_state(s) || dfa_accepting[s] != rule_count)
            continue;
        std::fputs("Warning:  -s given but the default rule can be matched\n", stderr);
        std::fprintf(stderr, "\tfor example by the input %s%s\n",
                     quoted_input(shortest_input(s)).c_str(),
                     origin_text(path_origin[static_cast<size_t>(s)]).c_str());
        return;
    }
}
