// Temporary stand-ins until the DFA construction is built; removed by its owner.
#include "dfa/dfa.h"
#include "support/support.h"
int32_t state_set_capacity;
int32_t *closure_stack;
// The bodies that return a value have no return statement, so they rely on internal_error never
// coming back.
int32_t *epsclosure(int32_t *, int32_t &, int32_t *, int32_t &, int16_t &) { internal_error("not built"); }
int32_t symfollowset(const int32_t *, int32_t, int32_t, int32_t *) { internal_error("not built"); }
void sympartition(const int32_t *, int32_t, int32_t *, int32_t *) { internal_error("not built"); }
// Static storage starts the counters at zero and the array pointers at null.
int32_t dfa_count, dfa_capacity;
int32_t *base, *def;
int32_t *dfa_set_size, *dfa_accepting_size, *dfa_queue;
int16_t *dfa_hash;
int32_t **dfa_nfa_set;
int32_t *dfa_accepting;
int32_t **dfa_accepting_list;
int32_t dfa_set_words, hash_collisions, hash_collisions_saved, dfas_equal;
// Returns quietly where the other functions stop the run; the arrays stay null afterwards, so no
// entry may be read.
void allocate_dfa_store() {}
int32_t snstods(int32_t *, int32_t, int32_t *, int32_t, int16_t, int32_t &) { internal_error("not built"); }
void grow_dfa_arrays() { internal_error("not built"); }
int32_t end_of_buffer_state;
int32_t transitions_created, unique_transitions, duplicate_transitions;
int32_t accepting_entries;
// Its message carries the function's name, which tells it from the shared text above.
void build_dfa() { internal_error("not built: build_dfa"); }
