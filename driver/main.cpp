// The program entry: the phases of a run in their fixed order. Tables are made only when the
// specification had no errors; every run ends in terminate_run.
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "gen/gen.h"

int main(int argc, char **argv) {
    process_command_line(argc, argv);
    write_prolog_and_parse();
    if (!syntax_error_seen) {
        build_dfa();
        assemble_scanner();
    }
    terminate_run(0);
}
