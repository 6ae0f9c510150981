// Set operations of the subset construction: epsilon closure of a set of NFA states, the states
// reached from a set on one symbol, and the partition of the symbols that leave a set into groups
// that behave alike. Owns state_set_capacity and closure_stack; reads the NFA store (grammar/),
// the class store and the equivalence classes (classes/), and marks NFA states only during a call.
// Entry points: epsclosure, symfollowset, sympartition.
#include <cstdint>

#include "classes/classes.h"
#include "dfa/dfa.h"
#include "grammar/grammar.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t state_set_capacity;
int32_t *closure_stack;

namespace {

// The set hash is a 16-bit sum that wraps, so that equal sets always hash alike however many
// states they hold.
int16_t add_to_hash(int16_t hash, int32_t state) {
    return static_cast<int16_t>(static_cast<uint16_t>(hash) + static_cast<uint16_t>(state));
}

// The caller's set and the work list always have the same capacity, so both grow together.
int32_t *grow_state_sets(int32_t *set) {
    state_set_capacity += STATE_SET_STEP;
    ++num_reallocations;
    resize_typed(set, state_set_capacity);
    resize_typed(closure_stack, state_set_capacity);
    return set;
}

// A state is marked as visited by lowering its first target below zero, which needs no
// separate visited set.
static_assert(NFA_CAPACITY_LIMIT <= CLOSURE_MARK, "a marked nfa_out1 must be negative");
bool is_marked(int32_t state) {
    return nfa_out1[state] < 0;
}

void mark_state(int32_t state) {
    nfa_out1[state] -= CLOSURE_MARK;
}

} // namespace

int32_t *epsclosure(int32_t *set, int32_t &count, int32_t *accepting_rules,
                    int32_t &accepting_count, int16_t &hash) {
    if (closure_stack == nullptr)
        closure_stack = allocate_typed<int32_t>(state_set_capacity);

    int16_t sum = 0;
    int32_t accepted = 0, stack_top = 0, size = count;

    // The given entries stay in the set as they are, repeats included.
    for (int32_t i = 1; i <= size; ++i) {
        int32_t s = set[i];
        if (!is_marked(s)) {
            if (++stack_top >= state_set_capacity)
                set = grow_state_sets(set);
            closure_stack[stack_top] = s;
            mark_state(s);
        }
        if (nfa_accept[s] != 0)
            accepting_rules[++accepted] = nfa_accept[s];
        sum = add_to_hash(sum, s);
    }

    // Breadth first over the epsilon states; epsilon states that accept nothing are walked
    // through but never enter the set, since they add nothing to what the set matches.
    for (int32_t p = 1; p <= stack_top; ++p) {
        int32_t s = closure_stack[p];
        if (nfa_sym[s] != NFA_EPSILON)
            continue;
        int32_t first = nfa_out1[s] + CLOSURE_MARK;
        if (first == 0)
            continue;
        int32_t targets[2] = {first, nfa_out2[s]};
        for (int32_t x : targets) {
            if (x == 0 || is_marked(x))
                continue;
            if (++stack_top >= state_set_capacity)
                set = grow_state_sets(set);
            closure_stack[stack_top] = x;
            mark_state(x);
            if (nfa_accept[x] != 0)
                accepting_rules[++accepted] = nfa_accept[x];
            if (nfa_accept[x] != 0 || nfa_sym[x] != NFA_EPSILON) {
                if (++size >= state_set_capacity)
                    set = grow_state_sets(set);
                set[size] = x;
                sum = add_to_hash(sum, x);
            }
        }
    }

    for (int32_t p = 1; p <= stack_top; ++p) {
        int32_t s = closure_stack[p];
        if (!is_marked(s))
            internal_error("consistency check failed in epsclosure()");
        nfa_out1[s] += CLOSURE_MARK;
    }

    count = size;
    hash = sum;
    accepting_count = accepted;
    return set;
}

namespace {

// Members of a class are in ascending order, so the scan stops at the first one not below the
// symbol.
bool class_has_symbol(int32_t class_number, int32_t symbol) {
    const uint16_t *members = class_chars + class_start[class_number];
    for (int32_t k = 0; k < class_len[class_number]; ++k) {
        if (members[k] >= symbol)
            return members[k] == symbol;
    }
    return false;
}

} // namespace

int32_t symfollowset(const int32_t *set, int32_t count, int32_t symbol, int32_t *result) {
    int32_t n = 0;
    for (int32_t i = 1; i <= count; ++i) {
        int32_t s = set[i];
        int32_t label = nfa_sym[s];
        bool matches = false;
        if (label < 0) {
            int32_t c = -label;
            bool found = class_has_symbol(c, symbol);
            matches = class_negated[c] != 0 ? !found : found;
        } else if (label > 0) {
            // Case folding lower-cases every pattern character, so an upper-case label means
            // the NFA was built wrongly.
            if (opt_case_fold && label >= 'A' && label <= 'Z')
                internal_error("consistency check failed in symfollowset");
            matches = equiv_class_of[label] == symbol;
        }
        if (matches)
            result[++n] = nfa_out1[s];
    }
    return n;
}

namespace {

// Marks every symbol 1..num_equiv_classes that is not among the ascending members of a negated
// class.
void mark_non_members(const uint16_t *members, int32_t length, int32_t *symbol_present) {
    int32_t j = 0;
    for (int32_t k = 0; k < length; ++k) {
        int32_t m = members[k];
        ++j;
        if (m > j) {
            for (int32_t y = j; y < m; ++y)
                symbol_present[y] = 1;
            j = m;
        }
    }
    for (int32_t y = j + 1; y <= num_equiv_classes; ++y)
        symbol_present[y] = 1;
}

} // namespace

void sympartition(const int32_t *set, int32_t count, int32_t *symbol_present,
                  int32_t *duplicate_of) {
    // The forward links of the symbol lists; duplicate_of is their backward link, so that on
    // return it names each symbol's predecessor in its group.
    int32_t duplicate_next[CHARSET_CAPACITY];
    for (int32_t i = 1; i < num_equiv_classes; ++i)
        duplicate_next[i] = i + 1;
    duplicate_next[num_equiv_classes] = 0;
    for (int32_t i = 1; i <= num_equiv_classes; ++i)
        duplicate_of[i] = i - 1;

    for (int32_t i = 1; i <= count; ++i) {
        int32_t label = nfa_sym[set[i]];
        if (label == NFA_EPSILON)
            continue;
        if (label < -num_classes || label > charset_size)
            internal_error("bad transition character detected in sympartition()");
        if (label > 0) {
            int32_t e = equiv_class_of[label];
            equiv_split_single(e, duplicate_next, duplicate_of);
            symbol_present[e] = 1;
            continue;
        }
        int32_t c = -label;
        uint16_t *members = class_chars + class_start[c];
        int32_t length = class_len[c];
        equiv_split_by_class(members, length, duplicate_next, duplicate_of, num_equiv_classes);
        if (class_negated[c] != 0) {
            mark_non_members(members, length, symbol_present);
        } else {
            for (int32_t k = 0; k < length; ++k)
                symbol_present[members[k]] = 1;
        }
    }
}
