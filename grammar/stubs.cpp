// Temporary stand-ins until the NFA store and the parser are built; removed by their owners.
#include "grammar/grammar.h"
#include "support/support.h"
// Holds the NFA store's counters, zero at start, and its array pointers, null at start; the
// functions that would build states only report an internal error.
int32_t nfa_state_count, nfa_capacity;
int32_t nfa_epsilon_count, nfa_double_epsilon_count;
int32_t *nfa_sym, *nfa_out1, *nfa_out2, *nfa_accept;
int32_t *nfa_first, *nfa_last, *nfa_final;
// Allocates nothing, so the arrays stay null and must not be indexed after this call.
void allocate_nfa_store() {}
// With no return statement here, internal_error must not come back: running off the end would be
// undefined behaviour.
int32_t nfa_new_state(int32_t) { internal_error("not built"); }
void mkxtion(int32_t, int32_t) { internal_error("not built"); }
int32_t nfa_concat(int32_t, int32_t) { internal_error("not built"); }
int32_t nfa_fork(int32_t, int32_t) { internal_error("not built"); }
int32_t nfa_alternate(int32_t, int32_t) { internal_error("not built"); }
int32_t nfa_optional(int32_t) { internal_error("not built"); }
int32_t nfa_plus(int32_t) { internal_error("not built"); }
int32_t nfa_star(int32_t) { internal_error("not built"); }
int32_t nfa_copy(int32_t) { internal_error("not built"); }
int32_t nfa_copies(int32_t, int32_t) { internal_error("not built"); }
int32_t nfa_repeat(int32_t, int32_t, int32_t) { internal_error("not built"); }
// Returns quietly instead of raising the error.
void nfa_dump(int32_t) {}
