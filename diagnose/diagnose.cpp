// The order of the analyses after the DFA is built: the warnings first (unless -w), then the
// outputs that options ask for. Entry points: diagnosis_needs_rows, diagnose_dfa.
#include "diagnose/diagnose.h"

#include "diagnose/diagnose_internal.h"
#include "support/run_state.h"

bool diagnosis_needs_rows() {
    return false;
}

void diagnose_dfa() {
    if (!opt_no_warnings)
        warn_unmatched_rules();
}
