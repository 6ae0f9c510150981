// Packed transition store: the shared nxt/chk cells that hold every state's stored transitions at
// base[s] + symbol, the first-fit search for sparse rows, the append of dense rows, the deferred
// single-transition rows, the jam state that ends the table, and the full-speed block layout.
// Owns nxt, chk, table_capacity, lowest_free_cell, highest_used_cell, the single-transition stack,
// jam_state, jam_base and peak_pairs, and a bitmap of the taken cells that lets the first-fit
// search test 64 candidate bases at a time, and base/def, which the DFA registry (dfa/) grows.
// Entry points: allocate_table_store, init_compression, pack_state_row, push_single_transition,
// place_single_transition, place_deferred_single_transitions, place_jam_state, grow_table,
// take_cell, place_full_speed_state, reserve_full_speed_end_state.
#include <algorithm>
#include <bit>
#include <cstring>

#include "classes/classes.h"
#include "compress/compress.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t *base, *def;
int32_t *nxt, *chk;
int32_t table_capacity, lowest_free_cell, highest_used_cell;
int32_t single_stack_state[SINGLE_STACK_SIZE + 1], single_stack_symbol[SINGLE_STACK_SIZE + 1];
int32_t single_stack_target[SINGLE_STACK_SIZE + 1], single_stack_default[SINGLE_STACK_SIZE + 1];
int32_t single_stack_count;
int32_t jam_state, jam_base, peak_pairs;

namespace {

// The jam state's default: one below JAM_MARKER, so the output does not take it for a marker.
constexpr int32_t JAM_STATE_DEFAULT = JAM_MARKER - 1;

// Bit p of taken_bits is set when chk[p] is not 0, for cells below table_capacity; every cell
// the store enters goes through take_cell. The cells grow by TABLE_CAPACITY_STEP, each growth
// counted, but the room behind nxt, chk and the bitmap by half of what it holds, so that copying
// grown arrays stays a small part of a run; room beyond table_capacity is never touched.
uint64_t *taken_bits;
int32_t table_reserved;

// The offsets from its first stored entry of a sparse row's stored entries, for the search.
int32_t *row_offsets;
int32_t row_offsets_room;

// Sparse rows come in few shapes (the offsets of their stored entries, and the first one), and
// taken cells are never freed, so a shape that found no room below a cell once finds none there
// later: each shape remembers that every candidate from shape_scan_from up to shape_found_at
// failed, and a later search of the same shape from inside that stretch goes on at
// shape_found_at. The bases stay exactly those of a search from lowest_free_cell.
// Shapes are numbered from 1; shape k's offsets are shape_offsets[shape_start[k] ..
// shape_start[k] + shape_size[k] - 1]; shape_heads/shape_next chain them by shape_key.
int32_t shape_count, shape_room, shape_offsets_used, shape_offsets_room;
int32_t *shape_first, *shape_start, *shape_size, *shape_next;
int64_t *shape_scan_from, *shape_found_at;
uint64_t *shape_key;
int32_t *shape_offsets;
constexpr int32_t SHAPE_BUCKETS = 4096;
int32_t shape_heads[SHAPE_BUCKETS];

uint64_t key_of_shape(int32_t first, int32_t stored) {
    uint64_t key = static_cast<uint64_t>(first) * 0x9e3779b97f4a7c15ULL;
    for (int32_t k = 0; k < stored; ++k)
        key = ((key << 7 | key >> 57) ^ static_cast<uint32_t>(row_offsets[k])) *
              0xff51afd7ed558ccdULL;
    return key ^ key >> 29;
}

// The number of the shape of the row in row_offsets, made when it is new.
int32_t find_shape(int32_t first, int32_t stored) {
    uint64_t key = key_of_shape(first, stored);
    int32_t &head = shape_heads[key % SHAPE_BUCKETS];
    for (int32_t k = head; k != 0; k = shape_next[k]) {
        if (shape_key[k] == key && shape_first[k] == first && shape_size[k] == stored &&
            std::equal(row_offsets, row_offsets + stored, shape_offsets + shape_start[k]))
            return k;
    }
    if (++shape_count >= shape_room) {
        shape_room = std::max(2 * shape_room, 64);
        resize_typed(shape_first, shape_room);
        resize_typed(shape_start, shape_room);
        resize_typed(shape_size, shape_room);
        resize_typed(shape_next, shape_room);
        resize_typed(shape_scan_from, shape_room);
        resize_typed(shape_found_at, shape_room);
        resize_typed(shape_key, shape_room);
    }
    if (shape_offsets_used + stored > shape_offsets_room) {
        shape_offsets_room = std::max(2 * shape_offsets_room, shape_offsets_used + stored);
        resize_typed(shape_offsets, shape_offsets_room);
    }
    int32_t k = shape_count;
    std::copy(row_offsets, row_offsets + stored, shape_offsets + shape_offsets_used);
    shape_start[k] = shape_offsets_used;
    shape_offsets_used += stored;
    shape_first[k] = first;
    shape_size[k] = stored;
    shape_key[k] = key;
    shape_scan_from[k] = shape_found_at[k] = -1;
    shape_next[k] = head;
    head = k;
    return k;
}

// Forgets every shape: the cells were cleared.
void forget_shapes() {
    shape_count = shape_offsets_used = 0;
    std::memset(shape_heads, 0, sizeof shape_heads);
}

int64_t bitmap_words(int32_t cells) {
    return cells / 64 + 1;
}

void clear_cells(int32_t from, int32_t to) {
    for (int32_t p = from; p < to; ++p) {
        chk[p] = nxt[p] = 0;
        taken_bits[p / 64] &= ~(uint64_t{1} << (p % 64));
    }
}

// Widens nxt, chk and the bitmap from table_capacity to capacity cells.
void widen_table(int32_t capacity) {
    if (capacity > table_reserved) {
        table_reserved = std::max(capacity, table_reserved + table_reserved / 2);
        resize_typed(nxt, table_reserved);
        resize_typed(chk, table_reserved);
        int64_t old_words = table_capacity == 0 ? 0 : bitmap_words(table_capacity);
        resize_typed(taken_bits, bitmap_words(table_reserved));
        for (int64_t w = old_words; w < bitmap_words(table_reserved); ++w)
            taken_bits[w] = 0;
    }
    int32_t from = table_capacity;
    table_capacity = capacity;
    clear_cells(from, capacity);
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

// The taken-cell bits of cells cell .. cell + 63, bit 0 for cell; cells past the end are free.
uint64_t taken_window(int64_t cell) {
    int64_t word = cell / 64;
    int32_t shift = static_cast<int32_t>(cell % 64);
    int64_t words = bitmap_words(table_capacity);
    uint64_t low = word < words ? taken_bits[word] >> shift : 0;
    uint64_t high = shift != 0 && word + 1 < words ? taken_bits[word + 1] << (64 - shift) : 0;
    return low | high;
}

bool is_stored(const int32_t *row, int32_t i, int32_t deflt) {
    return row[i] != SAME_AS_DEFAULT && !(row[i] == 0 && deflt == JAM_MARKER);
}

// First-fit search for a sparse row: the lowest cell c from lowest_free_cell on (and not below
// first, so that the base is not negative) at which every stored entry of the row finds a free
// cell. The candidates c .. c + 63 are tested together: a candidate survives the free bits of
// each stored entry's window, and a block is dropped as soon as none survives, which on a full
// stretch of the table is after one or two entries.
int32_t find_sparse_space(const int32_t *row, int32_t first, int32_t last, int32_t deflt) {
    if (last - first + 1 > row_offsets_room) {
        row_offsets_room = last - first + 1;
        resize_typed(row_offsets, row_offsets_room);
    }
    int32_t stored = 0;
    for (int32_t i = first; i <= last; ++i) {
        if (is_stored(row, i, deflt))
            row_offsets[stored++] = i - first;
    }
    int32_t shape = find_shape(first, stored);
    int64_t start = std::max(lowest_free_cell, first);
    if (start >= shape_scan_from[shape] && start <= shape_found_at[shape])
        start = shape_found_at[shape];
    else
        shape_scan_from[shape] = start;
    for (int64_t c = start;; c += 64) {
        uint64_t fits = ~uint64_t{0};
        for (int32_t k = 0; k < stored && fits != 0; ++k)
            fits &= ~taken_window(c + row_offsets[k]);
        if (fits != 0) {
            auto cell = static_cast<int32_t>(c + std::countr_zero(fits));
            shape_found_at[shape] = cell;
            make_cell(cell + last - first);
            return cell;
        }
    }
}

} // namespace

void allocate_table_store() {
    nxt = chk = nullptr;
    taken_bits = nullptr;
    table_capacity = table_reserved = 0;
    widen_table(TABLE_INITIAL_CAPACITY);
    forget_shapes();
}

void init_compression() {
    clear_cells(0, table_capacity);
    forget_shapes();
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
    widen_table(table_capacity + TABLE_CAPACITY_STEP);
}

void take_cell(int32_t cell, int32_t owner, int32_t target) {
    chk[cell] = owner;
    nxt[cell] = target;
    taken_bits[cell / 64] |= uint64_t{1} << (cell % 64);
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
        if (is_stored(row, i, deflt))
            take_cell(row_base + i, state, row[i]);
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
    take_cell(lowest_free_cell, state, target);
    if (lowest_free_cell > highest_used_cell) {
        highest_used_cell = lowest_free_cell;
        ++lowest_free_cell;
        make_cell(lowest_free_cell);
    }
}

void place_deferred_single_transitions() {
    for (int32_t i = single_stack_count; i >= 1; --i)
        place_single_transition(single_stack_state[i], single_stack_symbol[i],
                                single_stack_target[i], single_stack_default[i]);
}

void reserve_full_speed_end_state() {
    while (highest_used_cell + 2 >= table_capacity)
        grow_table();
}

void place_jam_state(int32_t states) {
    jam_state = states + 1;
    make_cell(highest_used_cell + num_equiv_classes);
    // Every symbol leads to 0 here, which the output turns into the jam state itself. Placed
    // last, these cells also keep base + symbol of every other state inside the table.
    for (int32_t i = 1; i <= num_equiv_classes; ++i)
        take_cell(highest_used_cell + i, jam_state, 0);
    jam_base = highest_used_cell;
    base[jam_state] = jam_base;
    def[jam_state] = JAM_STATE_DEFAULT;
    highest_used_cell += num_equiv_classes;
    // Counted as a template, so template t is state states + t + 1.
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
    take_cell(b - 1, 1, nxt[b - 1]);
    take_cell(b, 1, nxt[b]);
    for (int32_t y = 1; y <= num_equiv_classes; ++y) {
        if (row[y] != 0)
            take_cell(b + y, y, row[y]);
    }
    if (b + num_equiv_classes > highest_used_cell)
        highest_used_cell = b + num_equiv_classes;
}
