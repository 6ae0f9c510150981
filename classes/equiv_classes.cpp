// Equivalence classes in list form: disjoint ascending doubly linked lists over symbols 1..size,
// refined by splits and then numbered. Owns equiv_next, equiv_class_of and num_equiv_classes (the
// character partition); the list operations work on any next/prev pair, because the DFA
// construction and the table compression keep partitions of their own. Entry points:
// init_equiv_classes, equiv_split_single, equiv_split_by_class, equiv_number_classes,
// convert_classes_to_equiv, number_equivalence_classes.
#include "classes/classes.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t equiv_next[CHARSET_CAPACITY];
int32_t equiv_class_of[CHARSET_CAPACITY];
int32_t num_equiv_classes;

namespace {

// Without equivalence classes the next links are never followed; this value makes a stray use
// stand out.
constexpr int32_t UNUSED_LINK = -32767;

// Position of symbol i among the unmarked members from position j on, or -1. Both the members
// and the lists ascend, so an unmarked member above i ends the search. A member is marked when
// the split in progress has moved it (moved[k] for members[k]): with -8 every bit of a member
// byte may be in use, so the marks are kept beside the members.
int32_t find_member(const uint16_t *members, const bool *moved, int32_t count, int32_t j,
                    int32_t i) {
    for (int32_t k = j; k < count; ++k) {
        if (moved[k] || members[k] < i)
            continue;
        return members[k] == i ? k : -1;
    }
    return -1;
}

} // namespace

void init_equiv_classes() {
    equiv_next[0] = equiv_class_of[0] = 0;
    for (int32_t c = 1; c <= charset_size; ++c) {
        if (opt_use_ecs) {
            equiv_next[c] = c + 1;
            equiv_class_of[c] = c - 1;
        } else {
            equiv_next[c] = UNUSED_LINK;
            equiv_class_of[c] = c;
        }
    }
    if (opt_use_ecs)
        equiv_next[charset_size] = 0;
    else
        equiv_next[0] = UNUSED_LINK;
}

void equiv_split_single(int32_t s, int32_t *next, int32_t *prev) {
    if (next[s] != 0)
        prev[next[s]] = prev[s];
    if (prev[s] != 0)
        next[prev[s]] = next[s];
    next[s] = 0;
    prev[s] = 0;
}

// Cuts the list of each member m into the members (a new list from m) and the rest (the old
// list, keeping m's predecessors). Members moved along with an earlier m are marked so they are
// not taken as an m again; the marks are cleared as the scan passes them.
void equiv_split_by_class(const uint16_t *members, int32_t count, int32_t *next, int32_t *prev,
                          int32_t size) {
    bool moved[CHARSET_CAPACITY] = {};
    int32_t pos = 0;
    while (pos < count) {
        int32_t m = members[pos];
        int32_t old_tail = prev[m];
        int32_t new_tail = m;
        int32_t j = pos + 1;
        for (int32_t i = next[m]; i != 0 && i <= size; i = next[i]) {
            int32_t found = find_member(members, moved, count, j, i);
            if (found >= 0) {
                prev[i] = new_tail;
                next[new_tail] = i;
                new_tail = i;
                moved[found] = true;
            } else {
                prev[i] = old_tail;
                if (old_tail != 0)
                    next[old_tail] = i;
                old_tail = i;
            }
        }
        if (old_tail != 0) {
            prev[m] = 0;
            next[old_tail] = 0;
        }
        next[new_tail] = 0;
        for (++pos; pos < count && moved[pos]; ++pos) {
        }
    }
}

int32_t equiv_number_classes(int32_t *next, int32_t *prev, int32_t size) {
    int32_t count = 0;
    for (int32_t s = 1; s <= size; ++s) {
        if (prev[s] != 0)
            continue;
        prev[s] = ++count;
        for (int32_t t = next[s]; t != 0; t = next[t])
            prev[t] = -count;
    }
    return count;
}

// Every class is a union of whole equivalence classes, so keeping only the first member of each
// lists every covered equivalence class exactly once.
void convert_classes_to_equiv() {
    for (int32_t n = 1; n <= num_classes; ++n) {
        int32_t start = class_start[n];
        int32_t kept = 0;
        for (int32_t i = start; i < start + class_len[n]; ++i) {
            int32_t number = equiv_class_of[class_chars[i]];
            if (number > 0)
                class_chars[start + kept++] = static_cast<uint16_t>(number);
        }
        class_len[n] = kept;
    }
}

void number_equivalence_classes() {
    if (opt_use_ecs) {
        num_equiv_classes = equiv_number_classes(equiv_next, equiv_class_of, charset_size);
        convert_classes_to_equiv();
    } else {
        num_equiv_classes = charset_size;
    }
}
