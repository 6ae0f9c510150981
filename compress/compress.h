// Table compression: the packed transition store (base/def per state, shared nxt/chk cells) with
// its space search, the deferred single-transition rows and the jam state, the full-speed block
// layout, and the protos, templates and meta-equivalence classes that decide how each row is
// stored. Entry points: init_compression, compress_state, compress_templates, place_jam_state,
// place_full_speed_state.
#pragma once

#include <cstdint>

#include "gen/gen.h"
#include "support/run_state.h"

// A state s's transition on symbol y is nxt[base[s] + y] when chk[base[s] + y] == s, else that of
// def[s]. JAM_MARKER (gen.h, whose table writers resolve it) in base or def means no row / no
// default. Under -F chk holds symbols.
// base/def have an entry for every DFA state, the jam state and the templates; they are written
// here but grown by the DFA registry (dfa/) together with its per-state arrays, and the
// construction makes room for the jam state and the templates before it enters them.
constexpr int32_t SAME_AS_DEFAULT = -1;
constexpr int32_t TABLE_INITIAL_CAPACITY = 2000;
constexpr int32_t TABLE_CAPACITY_STEP = 2000;
constexpr int32_t SINGLE_STACK_SIZE = 500;
constexpr int32_t FULL_SPEED_INTERIOR_LIMIT = 4;
// A row whose stored entries are at most this percentage of its symbols is sparse: cheap to
// enter whole and worth fitting into a hole of the packed store.
constexpr int32_t SPARSE_ROW_PERCENT = 15;
// Cells 0..table_capacity - 1; a cell is free while its chk is 0, and every cell above
// highest_used_cell is free. Sparse rows and single transitions search for room from
// lowest_free_cell, which may stay on a hole that a later row can still use.
extern int32_t *base, *def;
extern int32_t *nxt, *chk; // grow together, new chk cells 0
extern int32_t table_capacity, lowest_free_cell, highest_used_cell;
// Rows of one stored transition, entries 1..single_stack_count, held back until the other rows
// and the templates are in, so that they fill the holes left; a full stack enters the next one
// at once.
extern int32_t single_stack_state[SINGLE_STACK_SIZE + 1],
    single_stack_symbol[SINGLE_STACK_SIZE + 1];
extern int32_t single_stack_target[SINGLE_STACK_SIZE + 1],
    single_stack_default[SINGLE_STACK_SIZE + 1];
extern int32_t single_stack_count;
// The jam state is the one after the last DFA state, its row at jam_base; peak_pairs is the cells
// plus template entries in use when the templates are entered (for the -v report).
extern int32_t jam_state, jam_base, peak_pairs;

void allocate_table_store();
void init_compression();
void pack_state_row(const int32_t *row, int32_t numchars, int32_t state, int32_t deflt,
                    int32_t count);
void push_single_transition(int32_t state, int32_t symbol, int32_t target, int32_t deflt);
void place_single_transition(int32_t state, int32_t symbol, int32_t target, int32_t deflt);
// Enters the rows still on the single-transition stack, the last one deferred first.
void place_deferred_single_transitions();
void place_jam_state(int32_t states); // states: the DFA's state count
void grow_table();
// Enters one cell: owner in chk (not 0), target in nxt.
void take_cell(int32_t cell, int32_t owner, int32_t target);
int32_t find_full_speed_space(const int32_t *row, int32_t count);
void place_full_speed_state(const int32_t *row, int32_t state, int32_t count);
// The full-speed form's end-of-buffer pseudo-state takes the two cells after the last used one;
// the store grows to hold them once every state is placed. gen/ writes their contents.
void reserve_full_speed_end_state();

// Protos: saved rows in slots 1..49 (fewer when their rows would not all fit in proto_rows),
// kept as a most-recently-used list: proto_first is the slot used last, proto_last the one to
// give up next, proto_next/proto_prev the links (0 ends the list). Entry i of slot k's row is
// proto_rows[(k - 1) * num_equiv_classes + i]. proto_state is the row's state, or minus a
// template; proto_common its most common target, 0 when no target dominated. proto_count counts
// every proto made, also after slots start to be reused.
constexpr int32_t MAX_PROTOS = 50;
constexpr int32_t PROTO_ROWS_SIZE = 2000;
extern int32_t proto_first, proto_last, proto_count;
extern int32_t proto_next[MAX_PROTOS], proto_prev[MAX_PROTOS];
extern int32_t proto_state[MAX_PROTOS], proto_common[MAX_PROTOS];
extern int32_t proto_rows[PROTO_ROWS_SIZE];

// Templates: row of template t at template_rows[t * num_equiv_classes + i]; entered after the last
// state as state states + t + 1 (states: the DFA's state count), over meta-equivalence classes
// (lists in the form of classes/).
constexpr int32_t TEMPLATE_INITIAL_CAPACITY = 2500;
constexpr int32_t TEMPLATE_CAPACITY_STEP = 2500;
extern int32_t template_count, template_capacity;
extern int32_t *template_rows;
extern int32_t meta_next[CHARSET_CAPACITY], meta_prev[CHARSET_CAPACITY];
extern int32_t num_meta_classes;

// No deferred single transitions and an empty proto list; allocate_template_store and
// allocate_table_store make the arrays.
void reset_compress();
void allocate_template_store();
void compress_state(const int32_t *row, int32_t state, int32_t count, int32_t common,
                    int32_t common_count);
void compress_templates(int32_t states);
void make_proto(const int32_t *row, int32_t state, int32_t common);
void move_proto_to_front(int32_t slot);
int32_t row_difference(const int32_t *row, int32_t slot, int32_t *difference);
void make_template(const int32_t *row, int32_t state, int32_t common);
