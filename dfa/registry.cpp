// DFA state registry: every DFA state is one set of NFA states. Owns the per-state arrays
// (dfa_nfa_set, dfa_set_size, dfa_hash, dfa_accepting, dfa_accepting_list, dfa_queue) with their
// counters, and grows all of them, and the packed store's base/def (compress/), in steps of 1000
// states. States are found through an index keyed by a 64-bit hash of the whole sorted set, so a
// search costs the same at half a million states as at a thousand; the collision counters are
// computed from counts kept per 16-bit hash as states are made, not by walking the states with
// that hash.
// Entry points: allocate_dfa_store, snstods (find or make the state for a closed set),
// grow_dfa_arrays.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "grammar/grammar.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t dfa_count, dfa_capacity;
int32_t *dfa_set_size, *dfa_accepting_size, *dfa_queue;
int16_t *dfa_hash;
int32_t **dfa_nfa_set;
int32_t *dfa_accepting;
int32_t **dfa_accepting_list;
int64_t dfa_set_words, hash_collisions, hash_collisions_saved, dfas_equal;
int64_t registry_probes;

namespace {

// What the counters need, kept per state as it is made: how many earlier states share its 16-bit
// hash, and how many of those also share its size. A search that ends at state i would have
// walked exactly those earlier states of its hash, in number order: each of a different size is
// a saved collision, each of the same size a collision (sets are unique, so none is equal).
int32_t *earlier_same_hash, *earlier_same_hash_and_size;

// The newest state made with each 16-bit hash (0: none yet); its earlier_same_hash + 1 is the
// number of states with that hash.
constexpr int32_t HASH_VALUES = 65536;
int32_t newest_with_hash[HASH_VALUES];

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

// Stored sets and rule lists lie back to back in blocks of SET_BLOCK_ENTRIES entries (one of its
// own for a list that would not fit), never freed: an allocation for each would cost a heap header
// and rounding for every one of hundreds of thousands of small sets.
constexpr int64_t SET_BLOCK_ENTRIES = int64_t{1} << 20;
int32_t *set_block;
int64_t set_block_left;

int32_t *copy_entries(const int32_t *entries, int32_t count) {
    int64_t needed = int64_t{count} + 1;
    if (needed > set_block_left) {
        int64_t size = std::max(needed, SET_BLOCK_ENTRIES);
        set_block =
            static_cast<int32_t *>(std::malloc(sizeof(int32_t) * static_cast<size_t>(size)));
        if (set_block == nullptr)
            internal_error("dynamic memory failure in snstods()");
        set_block_left = size;
    }
    int32_t *copy = set_block;
    set_block += needed;
    set_block_left -= needed;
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

// Two chained hash indexes of states: heads[key & mask] is the first state of a bucket and
// next_in_set[s] / next_in_pair[s] the one after s (0 ends a bucket). The set index holds every
// state under a 64-bit hash of its sorted set; the pair index holds, for each (16-bit hash, size)
// pair, only the newest state made with it. When the states outnumber the buckets, the buckets
// double and are refilled from the states: the heads array is resized, never freed, so growing
// leaves no hole behind.
struct StateIndex {
    int32_t *heads = nullptr;
    uint64_t mask = 0;
    int32_t entries = 0;
};
StateIndex set_index, pair_index;
int32_t *next_in_set, *next_in_pair;
constexpr uint64_t INDEX_INITIAL_BUCKETS = 1024;

uint64_t mix_bits(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Taken over the sorted members, so that equal sets get equal keys whatever order they came in:
// a multiply per member and a full mix at the end.
uint64_t key_of_set(const int32_t *set, int32_t count) {
    uint64_t key = static_cast<uint64_t>(count);
    for (int32_t j = 1; j <= count; ++j)
        key = ((key << 7 | key >> 57) ^ static_cast<uint32_t>(set[j])) * 0x9e3779b97f4a7c15ULL;
    return mix_bits(key);
}

uint64_t key_of_pair(int16_t hash, int32_t count) {
    return mix_bits((static_cast<uint64_t>(static_cast<uint16_t>(hash)) << 32) |
                    static_cast<uint32_t>(count));
}

void size_index(StateIndex &index, uint64_t buckets) {
    resize_typed(index.heads, static_cast<int64_t>(buckets));
    std::memset(index.heads, 0, sizeof(int32_t) * buckets);
    index.mask = buckets - 1;
    index.entries = 0;
}

int32_t &bucket_of(StateIndex &index, uint64_t key) {
    return index.heads[key & index.mask];
}

void add_to_set_index(int32_t state) {
    int32_t &head = bucket_of(set_index, key_of_set(dfa_nfa_set[state], dfa_set_size[state]));
    next_in_set[state] = head;
    head = state;
    ++set_index.entries;
}

// The state with this sorted set, hash and size, or 0.
int32_t find_state(const int32_t *set, int32_t count, int16_t hash, uint64_t key) {
    for (int32_t i = bucket_of(set_index, key); i != 0; i = next_in_set[i]) {
        if (dfa_hash[i] != hash || dfa_set_size[i] != count)
            continue;
        ++registry_probes;
        if (same_members(set, dfa_nfa_set[i], count))
            return i;
    }
    return 0;
}

// The newest state with this hash and size, or 0.
int32_t newest_with_pair(int16_t hash, int32_t count) {
    for (int32_t i = bucket_of(pair_index, key_of_pair(hash, count)); i != 0; i = next_in_pair[i]) {
        if (dfa_hash[i] == hash && dfa_set_size[i] == count)
            return i;
    }
    return 0;
}

// Makes state the newest of its pair, in the place of previous (0 when the pair is new).
void record_pair(int32_t state, int32_t previous) {
    int32_t *link = &bucket_of(pair_index, key_of_pair(dfa_hash[state], dfa_set_size[state]));
    if (previous == 0) {
        next_in_pair[state] = *link;
        ++pair_index.entries;
    } else {
        while (*link != previous)
            link = &next_in_pair[*link];
        next_in_pair[state] = next_in_pair[previous];
    }
    *link = state;
}

// Doubles an index's buckets once its entries outnumber them, and refills them from the states
// in number order, so that each pair again ends with its newest state.
void grow_indexes() {
    if (static_cast<uint64_t>(set_index.entries) > set_index.mask) {
        size_index(set_index, 2 * (set_index.mask + 1));
        for (int32_t s = 1; s <= dfa_count; ++s)
            add_to_set_index(s);
    }
    if (static_cast<uint64_t>(pair_index.entries) > pair_index.mask) {
        size_index(pair_index, 2 * (pair_index.mask + 1));
        for (int32_t s = 1; s <= dfa_count; ++s)
            record_pair(s, newest_with_pair(dfa_hash[s], dfa_set_size[s]));
    }
}

// Every per-state array has room for dfa_reserved entries, of which the first dfa_capacity are
// in use and cleared beyond the states made. The counted capacity grows by DFA_CAPACITY_STEP, but
// the room behind it by half of what it holds (at least that step), so that copying grown arrays
// stays a small part of a run whatever its size; room not yet counted is never touched.
int32_t dfa_reserved;

template <typename T> void resize_entries(T *&array, int32_t from, int32_t to, int32_t room) {
    if (room != 0)
        resize_typed(array, room);
    for (int32_t i = from; i < to; ++i)
        array[i] = T{};
}

// Widens every per-state array from dfa_capacity to capacity entries.
void widen_dfa_arrays(int32_t capacity) {
    int32_t room = 0;
    if (capacity > dfa_reserved)
        room = dfa_reserved = std::max(capacity, dfa_reserved + dfa_reserved / 2);
    int32_t from = dfa_capacity;
    dfa_capacity = capacity;
    resize_entries(base, from, capacity, room);
    resize_entries(def, from, capacity, room);
    resize_entries(dfa_set_size, from, capacity, room);
    resize_entries(dfa_accepting_size, from, capacity, room);
    resize_entries(dfa_hash, from, capacity, room);
    resize_entries(dfa_queue, from, capacity, room);
    resize_entries(dfa_nfa_set, from, capacity, room);
    resize_entries(dfa_accepting, from, capacity, room);
    resize_entries(dfa_accepting_list, from, capacity, room);
    resize_entries(earlier_same_hash, from, capacity, room);
    resize_entries(earlier_same_hash_and_size, from, capacity, room);
    resize_entries(next_in_set, from, capacity, room);
    resize_entries(next_in_pair, from, capacity, room);
}

} // namespace

void reset_dfa() {
    dfa_count = dfa_set_words = hash_collisions = hash_collisions_saved = dfas_equal = 0;
    transitions_created = unique_transitions = duplicate_transitions = accepting_entries = 0;
    state_set_capacity = STATE_SET_STEP;
}

void allocate_dfa_store() {
    dfa_count = 0;
    dfa_reserved = 0;
    set_block_left = 0;
    base = def = dfa_set_size = dfa_accepting_size = dfa_queue = dfa_accepting = nullptr;
    earlier_same_hash = earlier_same_hash_and_size = next_in_set = next_in_pair = nullptr;
    dfa_hash = nullptr;
    dfa_nfa_set = dfa_accepting_list = nullptr;
    set_index.heads = pair_index.heads = nullptr;
    // Index 0 belongs to no state but is read as an empty, non-accepting one (the full-speed
    // table places such a row there), so every entry starts cleared.
    dfa_capacity = 0;
    widen_dfa_arrays(DFA_INITIAL_CAPACITY);
    std::memset(newest_with_hash, 0, sizeof newest_with_hash);
    size_index(set_index, INDEX_INITIAL_BUCKETS);
    size_index(pair_index, INDEX_INITIAL_BUCKETS);
}

void grow_dfa_arrays() {
    ++num_reallocations;
    widen_dfa_arrays(dfa_capacity + DFA_CAPACITY_STEP);
}

int32_t snstods(int32_t *set, int32_t count, int32_t *accepting_rules, int32_t accepting_count,
                int16_t hash, int32_t &new_state) {
    // Equal sets must meet in the index whatever order they came in, so the set is sorted first;
    // a search that finds its state would have sorted it to compare anyway.
    sort_entries(set, count);
    uint64_t key = key_of_set(set, count);
    int32_t hash_newest = newest_with_hash[static_cast<uint16_t>(hash)];
    int32_t pair_newest = newest_with_pair(hash, count);
    int32_t same_hash = hash_newest == 0 ? 0 : earlier_same_hash[hash_newest] + 1;
    int32_t same_pair = pair_newest == 0 ? 0 : earlier_same_hash_and_size[pair_newest] + 1;

    int32_t found = find_state(set, count, hash, key);
    if (found != 0) {
        hash_collisions_saved += earlier_same_hash[found] - earlier_same_hash_and_size[found];
        hash_collisions += earlier_same_hash_and_size[found];
        ++dfas_equal;
        new_state = found;
        return 0;
    }
    hash_collisions_saved += same_hash - same_pair;
    hash_collisions += same_pair;

    if (++dfa_count >= dfa_capacity)
        grow_dfa_arrays();
    int32_t n = dfa_count;
    dfa_nfa_set[n] = copy_entries(set, count);
    dfa_set_size[n] = count;
    dfa_hash[n] = hash;
    store_accepting(n, accepting_rules, accepting_count);
    earlier_same_hash[n] = same_hash;
    earlier_same_hash_and_size[n] = same_pair;
    newest_with_hash[static_cast<uint16_t>(hash)] = n;
    record_pair(n, pair_newest);
    next_in_set[n] = bucket_of(set_index, key);
    bucket_of(set_index, key) = n;
    ++set_index.entries;
    grow_indexes();
    new_state = n;
    return 1;
}
