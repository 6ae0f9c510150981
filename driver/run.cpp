// The phases of a run in their fixed order, for the program entry (main.cpp) and the fuzzing
// target (tests/fuzz/). Tables are made, and the DFA diagnosed, only when the specification had
// no errors; every run ends in terminate_run, with status 1 after any error.
// Entry point: run_generator.
#include "dfa/dfa.h"
#include "diagnose/diagnose.h"
#include "driver/driver.h"
#include "gen/gen.h"

void run_generator(int argc, char **argv) {
    process_command_line(argc, argv);
    write_prolog_and_parse();
    if (!syntax_error_seen) {
        keep_dfa_rows = diagnosis_needs_rows();
        build_dfa();
        diagnose_dfa();
        assemble_scanner();
    }
    // A run that reported an error fails, even though it went on to report all of them.
    terminate_run(syntax_error_seen ? 1 : 0);
}
