// DFA state registry: every DFA state is one set of NFA states. Owns the per-state arrays
// (dfa_nfa_set, dfa_set_size, dfa_hash, dfa_accepting, dfa_accepting_list, dfa_queue, and base/def
// for compress/) with their counters, and grows all of them in steps of 1000 states. A hash index
// chains the states of each 16-bit hash in creation order, so a search only visits equal hashes.
// Entry points: allocate_dfa_store, snstods (find or make the state for a closed set),
// grow_dfa_arrays.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "classes/classes.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "grammar/grammar.h"
#include "support/support.h"

int32_t dfa_count, dfa_capacity;
int32_t *base, *def;
int32_t *dfa_set_size, *dfa_accepting_size, *dfa_queue;
int16_t *dfa_hash;
int32_t **dfa_nfa_set;
int32_t *dfa_accepting;
int32_t **dfa_accepting_list;
int32_t dfa_set_words, hash_collisions, hash_collisions_saved, dfas_equal;
int32_t registry_probes;

namespace {

// The hash index: for each 16-bit hash value, the first and last state made with it, and per
// state the next state with the same hash (0 ends a chain). Walking a chain visits exactly the
// states that a scan of all states in increasing number would not skip on the hash, in the same
// order, so every counter comes out as that scan's.
constexpr int32_t HASH_VALUES = 65536;
int32_t hash_chain_first[HASH_VALUES];
int32_t hash_chain_last[HASH_VALUES];
int32_t *hash_chain_next;

int32_t hash_slot(int16_t hash) {
    return static_cast<uint16_t>(hash);
}

template <typename T> void clear_entries(T *array, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        array[i] = T{};
}

// Sorting integers yields one order whatever the method, so the library sort replaces the slow
// exchange sort here.
void sort_entries(int32_t *array, int32_t count) {
    std::sort(array + 1, array + count + 1);
}

bool same_members(const int32_t *set, const int32_t *stored, int32_t count) {
    for (int32_t j = 1; j <= count; ++j) {
        if (set[j] != stored[j])
            return false;
    }
    return true;
}

// Each stored set or rule list gets an allocation of its own, sized to it, never freed.
int32_t *copy_entries(const int32_t *entries, int32_t count) {
    auto *copy = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * (count + 1)));
    if (copy == nullptr)
        internal_error("dynamic memory failure in snstods()");
    copy[0] = 0;
    for (int32_t j = 1; j <= count; ++j)
        copy[j] = entries[j];
    return copy;
}

void store_accepting(int32_t state, int32_t *accepting_rules, int32_t accepting_count) {
    dfa_accepting_list[state] = nullptr;
    dfa_accepting_size[state] = 0;
    if (accepting_count == 0) {
        dfa_accepting[state] = 0;
        return;
    }
    if (opt_reject) {
        sort_entries(accepting_rules, accepting_count);
        dfa_accepting_list[state] = copy_entries(accepting_rules, accepting_count);
        dfa_accepting_size[state] = accepting_count;
        dfa_accepting[state] = accepting_rules[1];
        return;
    }
    int32_t lowest = rule_count + 1;
    for (int32_t j = 1; j <= accepting_count; ++j)
        lowest = std::min(lowest, accepting_rules[j]);
    dfa_accepting[state] = lowest;
}

void add_to_hash_index(int32_t state, int16_t hash) {
    int32_t slot = hash_slot(hash);
    hash_chain_next[state] = 0;
    if (hash_chain_first[slot] == 0)
        hash_chain_first[slot] = state;
    else
        hash_chain_next[hash_chain_last[slot]] = state;
    hash_chain_last[slot] = state;
}

} // namespace

void allocate_dfa_store() {
    dfa_capacity = DFA_INITIAL_CAPACITY;
    dfa_count = 0;
    base = allocate_typed<int32_t>(dfa_capacity);
    def = allocate_typed<int32_t>(dfa_capacity);
    dfa_set_size = allocate_typed<int32_t>(dfa_capacity);
    dfa_accepting_size = allocate_typed<int32_t>(dfa_capacity);
    dfa_hash = allocate_typed<int16_t>(dfa_capacity);
    dfa_queue = allocate_typed<int32_t>(dfa_capacity);
    dfa_nfa_set = allocate_typed<int32_t *>(dfa_capacity);
    dfa_accepting = allocate_typed<int32_t>(dfa_capacity);
    dfa_accepting_list = allocate_typed<int32_t *>(dfa_capacity);
    hash_chain_next = allocate_typed<int32_t>(dfa_capacity);
    // Index 0 belongs to no state but is read as an empty, non-accepting one (the full-speed
    // table places such a row there), so every entry starts cleared.
    clear_entries(base, 0, dfa_capacity);
    clear_entries(def, 0, dfa_capacity);
    clear_entries(dfa_set_size, 0, dfa_capacity);
    clear_entries(dfa_accepting_size, 0, dfa_capacity);
    clear_entries(dfa_hash, 0, dfa_capacity);
    clear_entries(dfa_queue, 0, dfa_capacity);
    clear_entries(dfa_nfa_set, 0, dfa_capacity);
    clear_entries(dfa_accepting, 0, dfa_capacity);
    clear_entries(dfa_accepting_list, 0, dfa_capacity);
    clear_entries(hash_chain_next, 0, dfa_capacity);
    std::memset(hash_chain_first, 0, sizeof hash_chain_first);
    std::memset(hash_chain_last, 0, sizeof hash_chain_last);
}

void grow_dfa_arrays() {
    int32_t old_capacity = dfa_capacity;
    dfa_capacity += DFA_CAPACITY_STEP;
    ++num_reallocations;
    resize_typed(base, dfa_capacity);
    resize_typed(def, dfa_capacity);
    resize_typed(dfa_set_size, dfa_capacity);
    resize_typed(dfa_accepting_size, dfa_capacity);
    resize_typed(dfa_hash, dfa_capacity);
    resize_typed(dfa_queue, dfa_capacity);
    resize_typed(dfa_nfa_set, dfa_capacity);
    resize_typed(dfa_accepting, dfa_capacity);
    resize_typed(dfa_accepting_list, dfa_capacity);
    resize_typed(hash_chain_next, dfa_capacity);
    clear_entries(base, old_capacity, dfa_capacity);
    clear_entries(def, old_capacity, dfa_capacity);
    clear_entries(dfa_set_size, old_capacity, dfa_capacity);
    clear_entries(dfa_accepting_size, old_capacity, dfa_capacity);
    clear_entries(dfa_hash, old_capacity, dfa_capacity);
    clear_entries(dfa_queue, old_capacity, dfa_capacity);
    clear_entries(dfa_nfa_set, old_capacity, dfa_capacity);
    clear_entries(dfa_accepting, old_capacity, dfa_capacity);
    clear_entries(dfa_accepting_list, old_capacity, dfa_capacity);
    clear_entries(hash_chain_next, old_capacity, dfa_capacity);
}

int32_t snstods(int32_t *set, int32_t count, int32_t *accepting_rules, int32_t accepting_count,
                int16_t hash, int32_t &new_state) {
    // The set is sorted only when a candidate passes both the hash and the size test, so most
    // searches never sort at all.
    bool sorted = false;
    for (int32_t i = hash_chain_first[hash_slot(hash)]; i != 0; i = hash_chain_next[i]) {
        ++registry_probes;
        if (dfa_set_size[i] != count) {
            ++hash_collisions_saved;
            continue;
        }
        if (!sorted) {
            sort_entries(set, count);
            sorted = true;
        }
        if (same_members(set, dfa_nfa_set[i], count)) {
            ++dfas_equal;
            new_state = i;
            return 0;
        }
        ++hash_collisions;
    }

    if (++dfa_count >= dfa_capacity)
        grow_dfa_arrays();
    int32_t n = dfa_count;
    if (!sorted)
        sort_entries(set, count);
    dfa_nfa_set[n] = copy_entries(set, count);
    dfa_set_size[n] = count;
    dfa_hash[n] = hash;
    store_accepting(n, accepting_rules, accepting_count);
    add_to_hash_index(n, hash);
    new_state = n;
    return 1;
}
