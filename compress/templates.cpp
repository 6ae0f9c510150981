// Row compression: decides how each DFA state's row enters the packed store (compress/store.cpp):
// whole, as its difference against a remembered earlier row (a proto), or against a template that
// sends all of the row's symbols to its most common target. Owns the proto list, the template
// rows and the meta-equivalence classes over the symbols that no template tells apart.
// Entry points: allocate_template_store, compress_state, compress_templates; make_proto,
// move_proto_to_front, row_difference and make_template are its steps.
#include <algorithm>

#include "classes/classes.h"
#include "compress/compress.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t proto_first, proto_last, proto_count;
int32_t proto_next[MAX_PROTOS], proto_prev[MAX_PROTOS];
int32_t proto_state[MAX_PROTOS], proto_common[MAX_PROTOS];
int32_t proto_rows[PROTO_ROWS_SIZE];
int32_t template_count, template_capacity;
int32_t *template_rows;
int32_t meta_next[CHARSET_CAPACITY], meta_prev[CHARSET_CAPACITY];
int32_t num_meta_classes;

namespace {

// How compress_state chooses, in percent of the row's transitions: a most common target above
// COMMON_TARGET_PERCENT is looked for among the protos first; a proto within CLOSE_PROTO_PERCENT
// differences is taken without looking further; beyond FAR_PROTO_PERCENT no proto is close and
// the row becomes a template (common target at TEMPLATE_PERCENT or more) or a proto of its own;
// a row entered against a proto with NEW_PROTO_PERCENT differences or more is saved as a proto.
constexpr int32_t COMMON_TARGET_PERCENT = 50;
constexpr int32_t CLOSE_PROTO_PERCENT = 10;
constexpr int32_t FAR_PROTO_PERCENT = 50;
constexpr int32_t TEMPLATE_PERCENT = 60;
constexpr int32_t NEW_PROTO_PERCENT = 20;

// The two difference rows of compress_state: the best one so far and the one being tried are
// swapped, never copied.
int32_t difference_a[CHARSET_CAPACITY], difference_b[CHARSET_CAPACITY];
int32_t *current_difference = difference_a, *spare_difference = difference_b;
int32_t template_difference[CHARSET_CAPACITY];

// The counted capacity of template_rows grows by TEMPLATE_CAPACITY_STEP; the room behind it by
// half of what it holds, so that copying the rows stays a small part of a run.
int32_t template_room;

int32_t *proto_row(int32_t slot) {
    return proto_rows + (slot - 1) * num_equiv_classes;
}

} // namespace

void reset_compress() {
    single_stack_count = 0;
    proto_count = proto_first = 0;
    // The first proto goes to slot 1 and stays the least recently used one until a slot is
    // given up; make_proto never sets proto_last itself when it adds to the list.
    proto_last = 1;
}

void allocate_template_store() {
    template_capacity = template_room = TEMPLATE_INITIAL_CAPACITY;
    template_rows = allocate_typed<int32_t>(template_room);
}

int32_t row_difference(const int32_t *row, int32_t slot, int32_t *difference) {
    const int32_t *saved = proto_row(slot);
    int32_t count = 0;
    for (int32_t i = 1; i <= num_equiv_classes; ++i) {
        if (saved[i] == row[i]) {
            difference[i] = SAME_AS_DEFAULT;
        } else {
            difference[i] = row[i];
            ++count;
        }
    }
    return count;
}

void make_proto(const int32_t *row, int32_t state, int32_t common) {
    ++proto_count;
    int32_t slot = proto_count;
    if (proto_count >= MAX_PROTOS || num_equiv_classes * proto_count >= PROTO_ROWS_SIZE) {
        // Full: the least recently used slot gives up its row.
        slot = proto_last;
        proto_last = proto_prev[slot];
        proto_next[proto_last] = 0;
    }
    proto_next[slot] = proto_first;
    proto_prev[slot] = 0;
    if (proto_first != 0)
        proto_prev[proto_first] = slot;
    proto_first = slot;

    proto_state[slot] = state;
    proto_common[slot] = common;
    int32_t *saved = proto_row(slot);
    for (int32_t i = 1; i <= num_equiv_classes; ++i)
        saved[i] = row[i];
}

void move_proto_to_front(int32_t slot) {
    if (slot == proto_first)
        return;
    int32_t before = proto_prev[slot], after = proto_next[slot];
    if (slot == proto_last)
        proto_last = before;
    proto_next[before] = after;
    if (after != 0)
        proto_prev[after] = before;
    proto_next[slot] = proto_first;
    proto_prev[slot] = 0;
    proto_prev[proto_first] = slot;
    proto_first = slot;
}

void make_template(const int32_t *row, int32_t state, int32_t common) {
    ++template_count;
    int32_t offset = template_count * num_equiv_classes;
    if (offset + num_equiv_classes >= template_capacity) {
        template_capacity += TEMPLATE_CAPACITY_STEP;
        ++num_reallocations;
        if (template_capacity > template_room) {
            template_room = std::max(template_capacity, template_room + template_room / 2);
            resize_typed(template_rows, template_room);
        }
    }

    uint16_t members[CHARSET_CAPACITY];
    int32_t member_count = 0;
    for (int32_t i = 1; i <= num_equiv_classes; ++i) {
        if (row[i] == 0) {
            template_rows[offset + i] = 0;
        } else {
            template_rows[offset + i] = common;
            members[member_count++] = static_cast<uint8_t>(i);
        }
    }
    if (opt_use_meta_ecs)
        equiv_split_by_class(members, member_count, meta_next, meta_prev, num_equiv_classes);

    make_proto(template_rows + offset, -template_count, common);
    int32_t count = row_difference(row, proto_first, template_difference);
    pack_state_row(template_difference, num_equiv_classes, state, -template_count, count);
}

void compress_state(const int32_t *row, int32_t state, int32_t count, int32_t common,
                    int32_t common_count) {
    // A row below the sparse share costs little on its own, so protos are not even consulted.
    if (100 * count < SPARSE_ROW_PERCENT * num_equiv_classes) {
        pack_state_row(row, num_equiv_classes, state, JAM_MARKER, count);
        return;
    }

    int32_t *&current = current_difference, *&spare = spare_difference;
    bool use_common = 100 * common_count > COMMON_TARGET_PERCENT * count;
    int32_t best_slot = proto_first, best_diff = count;
    if (use_common) {
        // Rows dominated by one target are most likely close to a proto with the same target.
        for (int32_t p = proto_first; p != 0; p = proto_next[p]) {
            if (proto_common[p] == common) {
                best_slot = p;
                best_diff = row_difference(row, p, current);
                break;
            }
        }
    } else {
        common = 0;
        if (proto_first != 0)
            best_diff = row_difference(row, proto_first, current);
    }

    if (100 * best_diff > CLOSE_PROTO_PERCENT * count) {
        for (int32_t p = best_slot; p != 0; p = proto_next[p]) {
            int32_t d = row_difference(row, p, spare);
            if (d < best_diff) {
                int32_t *swap = current;
                current = spare;
                spare = swap;
                best_diff = d;
                best_slot = p;
            }
        }
    }

    if (100 * best_diff > FAR_PROTO_PERCENT * count) {
        if (100 * common_count >= TEMPLATE_PERCENT * count) {
            make_template(row, state, common);
        } else {
            make_proto(row, state, common);
            pack_state_row(row, num_equiv_classes, state, JAM_MARKER, count);
        }
        return;
    }
    pack_state_row(current, num_equiv_classes, state, proto_state[best_slot], best_diff);
    // A row that needed many differences is a better proto for the rows that follow it.
    if (100 * best_diff >= NEW_PROTO_PERCENT * count)
        make_proto(row, state, common);
    move_proto_to_front(best_slot);
}

void compress_templates(int32_t states) {
    peak_pairs = template_count * num_equiv_classes + highest_used_cell;
    if (opt_use_meta_ecs)
        num_meta_classes = equiv_number_classes(meta_next, meta_prev, num_equiv_classes);
    else
        num_meta_classes = num_equiv_classes;

    // Every symbol of a meta class has the same entry in every template, so each template row
    // is stored once per meta class, from the class's first member.
    int32_t row[CHARSET_CAPACITY];
    for (int32_t t = 1; t <= template_count; ++t) {
        const int32_t *saved = template_rows + t * num_equiv_classes;
        int32_t count = 0;
        for (int32_t i = 1; i <= num_equiv_classes; ++i) {
            if (opt_use_meta_ecs) {
                if (meta_prev[i] > 0)
                    row[meta_prev[i]] = saved[i];
            } else {
                row[i] = saved[i];
            }
        }
        for (int32_t k = 1; k <= num_meta_classes; ++k) {
            if (row[k] > 0)
                ++count;
        }
        pack_state_row(row, num_meta_classes, states + t + 1, JAM_MARKER, count);
    }
}
