// The -s check: with -s the default rule stops the scanner ("qarn scanner jammed"), so every
// state that accepts it is an input on which the generated scanner would stop. Each start
// condition whose states reach one gets an example: the shortest input from its start states
// that jams, with the start state it is read from. Under the 7-bit character set every byte
// above 127 jams as well, in every condition. Reads the registry and the path store.
// Entry point: check_default_rule_reached.
#include <cstdio>
#include <string>
#include <vector>

#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// The example of condition k: " by the input "..." in start condition NAME", or "" when no
// input read in it reaches the default rule.
std::string condition_example(int32_t condition) {
    find_shortest_paths_from(condition, condition);
    for (int32_t s : path_order) {
        if (is_start_state(s) || !is_real_state(s) || dfa_accepting[s] != rule_count)
            continue;
        return " by the input " + quoted_input(shortest_input(s)) +
               origin_text(path_origin[static_cast<size_t>(s)]);
    }
    return "";
}

} // namespace

void check_default_rule_reached() {
    std::vector<std::string> examples;
    for (int32_t k = 1; k <= sc_count; ++k) {
        std::string example = condition_example(k);
        if (!example.empty())
            examples.push_back(example);
    }
    // The generated 7-bit scanner has no move on a byte above 127: the default rule takes it.
    if (charset_size == CHARSET_SIZE)
        examples.push_back(" by the input " + quoted_input({CHARSET_SIZE + 1}) +
                           " in every start condition: bytes above 127 are outside the 7-bit "
                           "character set");
    // The later analyses walk from every start state.
    find_shortest_paths();
    if (examples.empty() || !count_warning())
        return;
    const char *header = "-s given but the default rule can be matched";
    if (opt_gnu_messages) {
        for (const std::string &example : examples)
            write_gnu_warning(0, (std::string(header) + ", for example" + example).c_str());
        return;
    }
    std::fprintf(stderr, "Warning:  %s\n", header);
    for (const std::string &example : examples)
        std::fprintf(stderr, "\tfor example%s\n", example.c_str());
}
