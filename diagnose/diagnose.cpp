// The order of the analyses after the DFA is built: the warnings first (unless -w), then the
// outputs that options ask for. Only the analyses that walk transitions need the kept rows and
// the shortest paths. Entry points: diagnosis_needs_rows, diagnose_dfa.
#include "diagnose/diagnose.h"

#include "diagnose/diagnose_internal.h"
#include "support/run_state.h"

namespace {

bool jam_check_wanted() {
    return opt_no_default && !opt_no_warnings;
}

} // namespace

bool diagnosis_needs_rows() {
    return jam_check_wanted() || opt_backing_up_report || graph_file_name != nullptr;
}

void diagnose_dfa() {
    if (!opt_no_warnings)
        warn_unmatched_rules();
    if (!diagnosis_needs_rows())
        return;
    find_shortest_paths();
    if (jam_check_wanted())
        check_default_rule_reached();
    if (graph_file_name != nullptr)
        write_dfa_graph(graph_file_name);
    if (opt_backing_up_report)
        report_backing_up();
}
