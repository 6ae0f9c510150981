// Code generation: every line of C text that qarn writes besides the skeletons and the copied
// specification text. The other phases call the routines of emit.cpp as they reach each piece
// (a start condition's macro, a rule's case head, the end of an action, the prolog's end marker,
// the default rule's case, the rows of a full table); the assembly writes the prolog, the
// skeleton sections, the tables and the two portions of the action file. gen/ includes none of
// the phases: what it writes of them comes in as parameters, the finished tables in table_input.
// Entry points: write_prolog, assemble_scanner, write_header_file, the write_* routines below.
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

// The %top{ ... } blocks of section 1, kept in the order they appear: each block's text (the
// lines between its "%top{" line and its closing "}") goes to the very top of the generated
// file and of the -H header. The blocks are found before anything is written, by the read
// ahead of the specification; the specification scanner skips the lines of a block up to
// top_block_end, the line of its "}" (the first line itself for a block it does not know).
// The read ahead starts from clear_top_blocks, since it runs after the stores are reset.
void clear_top_blocks();
void add_top_block(const char *text, size_t length, int32_t first_line, int32_t last_line);
int32_t top_block_end(int32_t first_line);
void write_top_blocks(FILE *stream);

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
// The table is of short int, or of int when a target does not fit a short.
void write_full_table_header(int32_t classes);
void write_full_table_row(int32_t end_of_buffer_entry, const int32_t *targets, int32_t classes);
void write_full_table_end();

// For the -v report: states whose default is a template, and free cells in the written "c";
// under -D the case labels of the written code, one for each byte that moves a state.
extern int32_t template_uses, empty_table_entries;
extern int64_t direct_moves;

// The data writer's line state and the report's template count back to their starting values;
// the loaded skeleton is forgotten.
void reset_gen();

// In base or def of the packed store: no row, or no default; the writers put the jam state's
// row or number in its place.
constexpr int32_t JAM_MARKER = -32766;

// What the table writers read of the finished construction, gathered by the driver from the
// phases' stores and only read here. Arrays are indexed as in their stores, from 1.
struct table_input {
    int32_t states;                        // DFA states 1..states
    const int32_t *accepting;              // per state: the lowest rule it accepts, 0 for none
    const int32_t *accepting_size;         // with -r: per state, the length of its rule list
    const int32_t *const *accepting_list;  // with -r: per state, its rules from index 1
    int32_t end_of_buffer_state;           // under -f
    int32_t rules;                         // the rules, the default one included
    const int32_t *rule_can_match_newline; // with -l: per rule, 1 when its text may hold one
    bool anchored_rules;                   // some rule begins with '^'
    // Start condition k (1..start_conditions) has the start states 2k - 1 and 2k, and its
    // declared name in start_condition_names[k].
    int32_t start_conditions;
    const char *const *start_condition_names;
    // The packed store: base/def for states 1..states + templates (the jam state first), nxt/chk
    // for cells 0..highest_used_cell (under -F two more, for the end-of-buffer pseudo-state).
    const int32_t *base, *def, *nxt, *chk;
    int32_t highest_used_cell, templates, jam_state, jam_base;
    // With meta-equivalence classes: their count, and for each equivalence class its meta class
    // (negative for all but a meta class's first member, as classes/ numbers them).
    int32_t meta_classes;
    const int32_t *meta_classes_of;
    // The DFA rows that build_dfa kept (always under -D, else null unless an analysis asked for
    // them): rows[s * (num_equiv_classes + 1) + y] is state s's target on class y, 0 for none.
    const int32_t *rows;
};

// The option macros and the first skeleton section, then the line directive for section 1.
void write_prolog();
// The tables, the remaining skeleton sections and the two portions of the action file, and the
// line directive for section 3, which the scanner copies next.
void assemble_scanner(const table_input &tables);
// The -H header, once the start conditions are known, into the stream the driver opened for it
// (and closes).
void write_header_file(const table_input &tables, FILE *stream);
