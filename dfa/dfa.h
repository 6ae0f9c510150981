// DFA construction: epsilon closure, the partition of a state's outgoing symbols, the registry
// of DFA states, and the subset-construction loop that hands each finished state to the table
// stage. Owns the per-state arrays (dfa_nfa_set, dfa_set_size, dfa_hash, dfa_accepting, ...,
// and the packed store's base/def, which grow with them). Entry points: build_dfa, epsclosure,
// snstods.
#pragma once

#include <cstdint>

// NFA state sets: arrays used from index 1, with room for state_set_capacity entries (index 0
// included). Grows by 750 together with closure_stack.
constexpr int32_t STATE_SET_STEP = 750;
// epsclosure marks a visited NFA state by lowering its nfa_out1 by CLOSURE_MARK, which makes it
// negative only because every NFA state number lies below the store's capacity limit
// (NFA_CAPACITY_LIMIT, checked in closure.cpp).
constexpr int32_t CLOSURE_MARK = int32_t{1} << 30;
extern int32_t state_set_capacity;
extern int32_t *closure_stack;

// hash is the 16-bit wrapping sum of the set's members.
int32_t *epsclosure(int32_t *set, int32_t &count, int32_t *accepting_rules,
                    int32_t &accepting_count, int16_t &hash);
int32_t symfollowset(const int32_t *set, int32_t count, int32_t symbol, int32_t *result);
void sympartition(const int32_t *set, int32_t count, int32_t *symbol_present,
                  int32_t *duplicate_of);

// DFA states, numbered from 1; index 0 is no state and reads as empty and non-accepting.
// dfa_nfa_set[s] is s's NFA set in ascending order (from index 1, dfa_set_size[s] entries) and
// dfa_hash[s] its 16-bit wrapping sum. dfa_accepting[s] is the lowest rule s accepts (0: none),
// in both modes; with -r, dfa_accepting_list[s] is its ascending rule list of
// dfa_accepting_size[s] entries (null and 0 when s accepts nothing, and always without -r).
// The packed store's base/def (compress/) grow with them. All grow together by 1000; the
// construction grows them further for the jam state and the templates that follow the states.
// No two states have equal sets; state numbers and counters are 32-bit and never wrap.
constexpr int32_t DFA_INITIAL_CAPACITY = 1000;
constexpr int32_t DFA_CAPACITY_STEP = 1000;
extern int32_t dfa_count, dfa_capacity;
extern int32_t *dfa_set_size, *dfa_accepting_size, *dfa_queue;
extern int16_t *dfa_hash;
extern int32_t **dfa_nfa_set;
extern int32_t *dfa_accepting;
extern int32_t **dfa_accepting_list;
// The -v counters of the registry. hash_collisions and hash_collisions_saved count what a walk
// over the earlier states of the same 16-bit hash would meet: sets of the same size that differ,
// and sets of another size. 64-bit, since a big DFA pushes them past 2^31.
extern int64_t dfa_set_words, hash_collisions, hash_collisions_saved, dfas_equal;
// Stored sets that snstods has compared member by member: those whose 64-bit key, hash and size
// all equal the set's, so nearly always only the state it finds.
extern int64_t registry_probes;

// No DFA states, counters of the -v report at 0, state sets of the first capacity;
// allocate_dfa_store makes the per-state arrays.
void reset_dfa();
void allocate_dfa_store();
// Finds the state for a closed set or makes it; 1 when made, 0 when found; new_state is its number.
int32_t snstods(int32_t *set, int32_t count, int32_t *accepting_rules, int32_t accepting_count,
                int16_t hash, int32_t &new_state);
void grow_dfa_arrays();

// Construction driver counters.
extern int32_t end_of_buffer_state;
// 64-bit: they grow with states times classes (or rules), which passes 2^31 long before any
// store does.
extern int64_t transitions_created, unique_transitions, duplicate_transitions;
extern int64_t accepting_entries;
void build_dfa();

// Transition rows kept for the analyses of diagnose/ and the direct code of -D, only when
// keep_dfa_rows is set before build_dfa: dfa_rows[s * (num_equiv_classes + 1) + y] is state s's target on symbol y (0 for
// none), for every state s from 1 to dfa_count and y from 1 to num_equiv_classes. Under case
// folding without equivalence classes the upper-case symbols hold their letter's targets. The
// rows grow apart from the stores of the run, so their growth is not counted in
// num_reallocations and the -v report stays the same whichever analyses run.
extern bool keep_dfa_rows;
extern int32_t *dfa_rows;
