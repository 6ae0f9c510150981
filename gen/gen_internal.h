// Between the files of gen/ and its tests: the data writer that lays out every numeric table,
// the table writers of the assembly, and the marker that ends the section-2 prolog in the action
// file.
#pragma once

#include <cstdint>

#include "support/support.h"

// Shared by all tables: numbers on the current line (or, for transition pairs, the width written
// so far in steps of 15) and lines completed since the last empty line.
extern int32_t data_line_items, data_line_count;
void write_table_number(int32_t value);
void finish_table_line();
void end_table();
void write_transition_pair(int32_t verify, int32_t offset);

// Above this many entries (cells, states, or the full-speed table's transitions) the values that
// index a table are declared as C long in the generated scanner; the switch has always been made
// one below C_SHORT_MAX.
constexpr int32_t SHORT_TABLE_LIMIT = C_SHORT_MAX - 1;

// The line that ends the section-2 prolog in the action file; the assembly copies the prolog up
// to the first line that starts with "%%".
constexpr const char *PROLOG_END_MARKER = "%% end of prolog\n";

void write_compressed_tables();
void write_class_table();
void write_full_speed_tables();
void copy_skeleton_section();
void copy_action_section();
