// Driver: the program entry, the command line, the four files of a run, the order of the phases,
// termination and the statistics report. Sets the option flags and the run streams of
// support/run_state.h, which every other subsystem reads. Entry points: process_command_line,
// terminate_run.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/run_state.h"

void process_command_line(int argc, char **argv);
void allocate_initial_arrays();

// The local time as a new 24-character stamp, "Tue Jan 01 00:00:00 1970".
char *make_time_stamp();

// Writes the statistics report to standard error (the body of terminate_run's step 3).
void write_statistics(const char *end_time);
