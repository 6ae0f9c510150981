// Driver: the program entry, the command line, the four files of a run, the order of the phases,
// termination and the statistics report. Sets the option flags and the run streams of
// support/run_state.h, which every other subsystem reads. Entry points: process_command_line,
// terminate_run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gen/gen.h"
#include "support/run_state.h"

// The temporary file in the directory of output_file_name that receives the generated text until
// the run succeeds (empty when there is none, and always with -t, which writes to standard
// output). action_file_name is likewise empty once the action file's name is removed, which
// happens as soon as it is made: the open stream keeps the file until it is closed.
extern char output_temp_name[4096];
// The file the temporary output is renamed to: output_file_name, or the file it links to.
extern const char *output_target_name;
// The same for the -H header, written beside opt_header_file (its open stream is header_output).
extern char header_temp_name[4096];
extern const char *header_target_name;
extern FILE *header_output;

// From here on a fatal signal removes the temporary files before it ends the process.
void catch_fatal_signals();
// Makes a unique file "<directory><base>XXXXXX" with mkstemp into name and opens it in the fopen
// mode given ("w", or "w+" to read it back); null (and name empty) when that fails.
FILE *make_temporary_file(char *name, size_t size, const char *directory, const char *base,
                          const char *mode);
// Makes a file "<directory>/qarnXXXXXX" with mkstemp and removes its name at once, with the fatal
// signals held meanwhile, so that no way the run ends leaves it behind; its descriptor, or -1.
int make_unnamed_temporary_file(const char *directory);
// Sets scanner_output: standard output with -t, else a new temporary beside the output's name.
void open_output();
// Opens header_output for the -H header: a new temporary beside opt_header_file.
FILE *open_header_output();
// Gives the generated text and the header their names (renames the temporaries over them), or
// flushes the text with -t; false, with a message on standard error, when either could not be
// written, in which case neither changes and the temporaries are gone as well.
bool commit_output();
// Removes the temporary output and header; an earlier generated file and header stay as they were.
void discard_output();
// Removes the name of the temporary action file; its open stream stays usable.
void remove_action_file_name();
// Closes and removes the temporary action file.
void remove_action_file();

// One whole run on a command line: every phase, then terminate_run; never returns.
[[noreturn]] void run_generator(int argc, char **argv);
// The finished DFA, packed store and rule facts as gen/ writes them, read from the phases' stores.
table_input finished_tables();

void process_command_line(int argc, char **argv);
void allocate_initial_arrays();

// The local time as a new 24-character stamp, "Tue Jan 01 00:00:00 1970".
char *make_time_stamp();

// Writes the statistics report to standard error (the body of terminate_run's step 3).
void write_statistics(const char *end_time);
