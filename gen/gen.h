// Code generation: every line of C text that qarn writes besides the skeletons and the copied
// specification text. The other phases call the routines of emit.cpp as they reach each piece
// (a start condition's macro, a rule's case head, the end of an action, the prolog's end marker,
// the default rule's case, the rows of a full table); the assembly then writes the prolog, the
// skeleton sections, the tables, the two portions of the action file and section 3.
// Entry points: write_prolog_and_parse, assemble_scanner, the write_* routines below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A directive that ties the C text after it to the specification line being read, so that
// compiler messages about an action point at the rules file. Nothing without a file name
// (standard input) or under -L.
void write_line_directive(FILE *stream);

// Specification text copied into the generated file as it is (section-1 code); counted like
// every other line of it.
void copy_to_output(const char *text, size_t length);

// The macro of a start condition, naming its first engine start state; to the generated file.
void write_start_condition_define(const char *name, int32_t start_state);

// At the "%%" that ends section 1: the generated file goes back to its own line numbers, and
// the section-2 prolog, which the action file receives next, is tied to the "%%" line.
void write_section_1_end();

// The head of rule's case in the action file: its label, the code that gives back a trailing
// context (head > 0: a fixed-length head; else trail > 0: a fixed-length trailing part) in the
// convention of the current table form, and a line directive for the action that follows. A
// case entered from the previous one (a "|" action) is marked as a deliberate fall-through, and
// its trailing-context code runs only for its own match.
void write_rule_case_head(int32_t rule, int32_t head, int32_t trail, bool entered_from_previous);
// The head of an end-of-input rule's case: one label YY_STATE_EOF(name) for each of its
// conditions, and the line directive for its action.
void write_eof_rule_case_head(const char *const *condition_names, int32_t count,
                              bool entered_from_previous);
void write_action_end(); // after an action's text: back to the generated file, YY_BREAK
void write_prolog_end(); // the marker after the section-2 prolog
void write_default_rule_action();

// The full table (-f), written while the DFA is built: the header with the row of state 0, one
// row per state (its end-of-buffer entry, then its target on each class 1..classes), the end.
// A target above the table's short int ends the run.
void write_full_table_header(int32_t classes);
void write_full_table_row(int32_t end_of_buffer_entry, const int32_t *targets, int32_t classes);
void write_full_table_end();

// For the -v report: states whose default is a template, and free cells in the written "c".
extern int32_t template_uses, empty_table_entries;

// The data writer's line state and the report's template count back to their starting values.
void reset_gen();

void write_prolog_and_parse();
void assemble_scanner();
