// Driver: the program entry, the command line, the four files of a run, the order of the phases,
// termination and the statistics report. Owns the option flags and the run streams; every other
// subsystem reads them. Entry points: process_command_line, terminate_run.
#pragma once

#include <cstdint>
#include <cstdio>

// Option flags, set once by process_command_line and read everywhere after.
extern bool opt_full_speed;      // -F, -cF: full-speed transition table
extern bool opt_full_table;      // -f, -cf: uncompressed table rows
extern bool opt_use_ecs;         // -ce: equivalence classes (default on)
extern bool opt_use_meta_ecs;    // -cm: meta-equivalence classes (default on)
extern bool opt_interactive;     // -I
extern bool opt_case_fold;       // -i
extern bool opt_debug;           // -d
extern bool opt_trace;           // -T: traces on standard error
extern bool opt_stats;           // -v: statistics report at the end
extern bool opt_no_default;      // -s: the default rule is a fatal error
extern bool opt_line_directives; // cleared by -L
extern bool opt_reject;          // -r: full accepting lists per DFA state
extern bool opt_to_stdout;       // -t: generated scanner on standard output

// Run streams. input_file_name is null when the specification comes from standard input;
// input_file is the stream the specification scanner reads (by its descriptor).
extern const char *skeleton_path;
// The generated file: "lexyy.c", or the name given with -o. Both its creation and the line
// directives that name the generated file read it; with -t it is not written.
extern const char *output_file_name;
extern const char *input_file_name;
extern FILE *input_file;
extern FILE *scanner_output;
extern FILE *skeleton_file;
extern FILE *action_file;
extern char action_file_name[4096];
extern bool syntax_error_seen;
extern char *start_time; // null until taken

void process_command_line(int argc, char **argv);
void allocate_initial_arrays();

// The local time as a new 24-character stamp, "Tue Jan 01 00:00:00 1970".
char *make_time_stamp();

// Closes the skeleton, closes and removes the action file, prints the report under -v, exits.
[[noreturn]] void terminate_run(int32_t status);

// Writes the statistics report to standard error (the body of terminate_run's step 3).
void write_statistics(const char *end_time);
