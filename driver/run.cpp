// The phases of a run in their fixed order, for the program entry (main.cpp) and the fuzzing
// target (tests/fuzz/). Tables are made, and the DFA diagnosed, only when the specification had
// no errors; every run ends in terminate_run, with status 1 after any error. The driver hands gen/
// the finished tables, since gen/ includes none of the phases.
// Entry points: run_generator, finished_tables.
#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "diagnose/diagnose.h"
#include "driver/driver.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

table_input finished_tables() {
    table_input tables{};
    tables.states = dfa_count;
    tables.accepting = dfa_accepting;
    tables.accepting_size = dfa_accepting_size;
    tables.accepting_list = dfa_accepting_list;
    tables.end_of_buffer_state = end_of_buffer_state;
    tables.rules = rule_count;
    tables.rule_can_match_newline = rule_can_match_newline;
    tables.anchored_rules = anchored_rule_seen;
    tables.start_conditions = sc_count;
    tables.start_condition_names = sc_name;
    tables.base = base;
    tables.def = def;
    tables.nxt = nxt;
    tables.chk = chk;
    tables.highest_used_cell = highest_used_cell;
    tables.templates = template_count;
    tables.jam_state = jam_state;
    tables.jam_base = jam_base;
    tables.meta_classes = num_meta_classes;
    tables.meta_classes_of = meta_prev;
    tables.rows = dfa_rows;
    return tables;
}

void run_generator(int argc, char **argv) {
    process_command_line(argc, argv);
    write_prolog();
    if (parse_specification() != 0)
        fatal_error_int("fatal parse error at line %d", line_number);
    number_equivalence_classes();
    write_held_messages();
    if (!syntax_error_seen) {
        keep_dfa_rows = diagnosis_needs_rows() || opt_direct; // -D writes its code from them
        build_dfa();
        diagnose_dfa();
        // Under --fatal-warnings a warning fails the run here, before any file is written, so
        // that the generated file and the header of an earlier run stay as they were.
        if (opt_fatal_warnings && warning_seen)
            terminate_run(1);
        table_input tables = finished_tables();
        assemble_scanner(tables);
        scan_token(); // copies section 3
        if (opt_header_file != nullptr) // renamed into place with lexyy.c by terminate_run
            write_header_file(tables, open_header_output());
    }
    // A run that reported an error fails, even though it went on to report all of them.
    terminate_run(syntax_error_seen || (opt_fatal_warnings && warning_seen) ? 1 : 0);
}
