// Packed transition store: the shared nxt/chk cells that hold every state's stored transitions at
// base[s] + symbol, the first-fit search for sparse rows, the append of dense rows, the deferred
// single-transition rows, the jam state that ends the table, and the full-speed block layout.
// Owns nxt, chk, table_capacity, lowest_free_cell, highest_used_cell, the single-transition stack,
// jam_state, jam_base and peak_pairs; writes base/def of the DFA registry (dfa/).
// Entry points: allocate_table_store, init_compression, pack_state_row, push_single_transition,
// place_single_transition, place_jam_state, grow_table, place_full_speed_state.
#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t *nxt, *chk;
int32_t table_capacity, lowest_free_cell, highest_used_cell;
int32_t single_stack_state[SINGLE_STACK_SIZE + 1], single_stack_symbol[SINGLE_STACK_SIZE + 1];
int32_t single_stack_target[SINGLE_STACK_SIZE + 1], single_stack_default[SINGLE_STACK_SIZE + 1];
int32_t single_stack_count;
int32_t jam_state, jam_base, peak_pairs;

namespace {

// The jam state's default: one below JAM_MARKER, so the output does not take it for a marker.
constexpr int32_t JAM_STATE_DEFAULT = JAM_MARKER - 1;

void clear_cells(int32_t from, int32_t to) {
    for (int32_t p = from; p < to; ++p)
        chk[p] = nxt[p] = 0;
}

// Grows the store until cell exists; cells beyond the old end are free.
void make_cell(int32_t cell) {
    while (cell >= table_capacity)
        grow_table();
}

// The first free cell at or after cell, stopping at the end of the allocated cells (which are all
// free beyond highest_used_cell).
int32_t skip_occupied(int32_t cell) {
    while (cell < table_capacity && chk[cell] != 0)
        ++cell;
    return cell;
}

bool is_stored(const int32_t *row, int32_t i, int32_t deflt) {
    return row[i] != SAME_AS_DEFAULT && !(row[i] == 0 && deflt == JAM_MARKER);
}

// First-fit search for a sparse row: the lowest cell c from lowest_free_cell on (and not below
// first, so that the base is not negative) at which every stored entry of the row finds a free
// cell.
int32_t find_sparse_space(const int32_t *row, int32_t first, int32_t last, int32_t deflt) {
    int32_t c = lowest_free_cell;
    while (c < first)
        c = skip_occupied(c + 1);
    for (;;) {
        make_cell(c + last - first);
        bool fits = true;
        for (int32_t i = first; i <= last && fits; ++i)
            fits = !is_stored(row, i, deflt) || chk[c + i - first] == 0;
        if (fits)
            return c;
        c = skip_occupied(c + 1);
    }
}

} // namespace

void allocate_table_store() {
    table_capacity = TABLE_INITIAL_CAPACITY;
    nxt = allocate_typed<int32_t>(table_capacity);
    chk = allocate_typed<int32_t>(table_capacity);
    clear_cells(0, table_capacity);
}

void init_compression() {
    clear_cells(0, table_capacity);
    highest_used_cell = 0;
    lowest_free_cell = 1;
    template_count = 0;
    if (opt_use_meta_ecs) {
        // All symbols start as one meta-equivalence class; each template then splits it.
        meta_prev[1] = 0;
        for (int32_t i = 2; i <= num_equiv_classes; ++i) {
            meta_prev[i] = i - 1;
            meta_next[i - 1] = i;
        }
        meta_next[num_equiv_classes] = 0;
    }
}

void grow_table() {
    ++num_reallocations;
    int32_t old_capacity = table_capacity;
    table_capacity += TABLE_CAPACITY_STEP;
    resize_typed(nxt, table_capacity);
    resize_typed(chk, table_capacity);
    clear_cells(old_capacity, table_capacity);
}

void pack_state_row(const int32_t *row, int32_t numchars, int32_t state, int32_t deflt,
                    int32_t count) {
    if (count == 0) {
        base[state] = deflt == JAM_MARKER ? JAM_MARKER : 0;
        def[state] = deflt;
        return;
    }
    int32_t first = 1;
    while (first < numchars && !is_stored(row, first, deflt))
        ++first;
    if (count == 1) {
        push_single_transition(state, first, row[first], deflt);
        return;
    }
    int32_t last = numchars;
    while (last > first && !is_stored(row, last, deflt))
        --last;

    // Sparse rows are worth fitting into holes; dense ones would rarely fit and are appended.
    int32_t c = 0;
    if (100 * count <= SPARSE_ROW_PERCENT * numchars) {
        c = find_sparse_space(row, first, last, deflt);
    } else {
        c = highest_used_cell + 1 > first ? highest_used_cell + 1 : first;
        make_cell(c + last - first);
    }

    int32_t row_base = c - first;
    base[state] = row_base;
    def[state] = deflt;
    for (int32_t i = first; i <= last; ++i) {
        if (is_stored(row, i, deflt)) {
            nxt[row_base + i] = row[i];
            chk[row_base + i] = state;
        }
    }
    if (c == lowest_free_cell)
        lowest_free_cell = skip_occupied(lowest_free_cell + 1);
    if (row_base + last > highest_used_cell)
        highest_used_cell = row_base + last;
}

void push_single_transition(int32_t state, int32_t symbol, int32_t target, int32_t deflt) {
    if (single_stack_count >= SINGLE_STACK_SIZE) {
        place_single_transition(state, symbol, target, deflt);
        return;
    }
    ++single_stack_count;
    single_stack_state[single_stack_count] = state;
    single_stack_symbol[single_stack_count] = symbol;
    single_stack_target[single_stack_count] = target;
    single_stack_default[single_stack_count] = deflt;
}

void place_single_transition(int32_t state, int32_t symbol, int32_t target, int32_t deflt) {
    if (lowest_free_cell < symbol)
        lowest_free_cell = symbol;
    make_cell(lowest_free_cell);
    while (chk[lowest_free_cell] != 0) {
        ++lowest_free_cell;
        make_cell(lowest_free_cell);
    }
    base[state] = lowest_free_cell - symbol;
    def[state] = deflt;
    chk[lowest_free_cell] = state;
    nxt[lowest_free_cell] = target;
    if (lowest_free_cell > highest_used_cell) {
        highest_used_cell = lowest_free_cell;
        ++lowest_free_cell;
        make_cell(lowest_free_cell);
    }
}

void place_jam_state() {
    jam_state = dfa_count + 1;
    while (jam_state >= dfa_capacity)
        grow_dfa_arrays();
    make_cell(highest_used_cell + num_equiv_classes);
    // Every symbol leads to 0 here, which the output turns into the jam state itself. Placed
    // last, these cells also keep base + symbol of every other state inside the table.
    for (int32_t i = 1; i <= num_equiv_classes; ++i) {
        nxt[highest_used_cell + i] = 0;
        chk[highest_used_cell + i] = jam_state;
    }
    jam_base = highest_used_cell;
    base[jam_state] = jam_base;
    def[jam_state] = JAM_STATE_DEFAULT;
    highest_used_cell += num_equiv_classes;
    // Counted as a template, so template t is state dfa_count + t + 1.
    ++template_count;
}

int32_t find_full_speed_space(const int32_t *row, int32_t count) {
    int32_t b = 0;
    if (count > FULL_SPEED_INTERIOR_LIMIT) {
        // Big blocks rarely fit in holes: try only near the end of the table.
        if (highest_used_cell < 2)
            return 1;
        b = highest_used_cell - num_equiv_classes;
    } else {
        b = lowest_free_cell;
    }
    for (;;) {
        make_cell(b + num_equiv_classes);
        if (chk[b - 1] != 0) {
            b += 1;
            continue;
        }
        if (chk[b] != 0) {
            b += 2;
            continue;
        }
        if (count <= FULL_SPEED_INTERIOR_LIMIT)
            lowest_free_cell = b + 1;
        bool fits = true;
        for (int32_t y = 1; y <= num_equiv_classes && fits; ++y)
            fits = row[y] == 0 || chk[b + y] == 0;
        if (fits)
            return b;
        b += 1;
    }
}

void place_full_speed_state(const int32_t *row, int32_t state, int32_t count) {
    int32_t b = find_full_speed_space(row, count);
    make_cell(b + num_equiv_classes);
    base[state] = b;
    // The two cells at b - 1 and b are filled by the output with the state's accepting number
    // and its end-of-buffer entry; marking them keeps every other block out.
    chk[b - 1] = 1;
    chk[b] = 1;
    for (int32_t y = 1; y <= num_equiv_classes; ++y) {
        if (row[y] != 0) {
            chk[b + y] = y;
            nxt[b + y] = row[y];
        }
    }
    if (b + num_equiv_classes > highest_used_cell)
        highest_used_cell = b + num_equiv_classes;
}
