// Code generation: the data writer that lays out every numeric table, line directives, the
// full-speed and compressed table output, and the assembly of the generated file from prolog,
// skeleton sections, tables, actions and section 3.
// Entry points: write_prolog_and_parse, assemble_scanner.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/support.h"

// Above this many entries (cells, states, or the full-speed table's transitions) the values that
// index a table are declared as C long in the generated scanner; the switch has always been made
// one below C_SHORT_MAX.
constexpr int32_t SHORT_TABLE_LIMIT = C_SHORT_MAX - 1;

// Shared by all tables: numbers on the current line (or, for transition pairs, the width written
// so far in steps of 15) and lines completed since the last empty line.
extern int32_t data_line_items, data_line_count;
void write_table_number(int32_t value);
void finish_table_line();
void end_table();
void write_transition_pair(int32_t verify, int32_t offset);
void write_line_directive(FILE *stream);

// For the -v report: states whose default is a template, and free cells in the written "c".
extern int32_t template_uses, empty_table_entries;
void write_compressed_tables();
void write_class_table();
void write_full_speed_tables();

void write_prolog_and_parse();
void assemble_scanner();
void copy_skeleton_section();
void copy_action_section();
