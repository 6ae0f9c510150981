// NFA store and machine builders: the one NFA of the run, built bottom-up from single states as
// the parser reduces. Owns the seven per-state arrays (nfa_sym, nfa_out1, nfa_out2, nfa_accept,
// nfa_first, nfa_last, nfa_final) and the NFA counters; splits character labels out of the
// equivalence classes (classes/). Entry points: allocate_nfa_store, nfa_new_state, mkxtion, the
// nfa_* builders, nfa_dump.
#include <algorithm>
#include <cstdio>

#include "classes/classes.h"
#include "grammar/grammar.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t nfa_state_count, nfa_capacity;
int32_t nfa_epsilon_count, nfa_double_epsilon_count;
int32_t *nfa_sym, *nfa_out1, *nfa_out2, *nfa_accept;
int32_t *nfa_first, *nfa_last, *nfa_final;

namespace {

void resize_nfa_arrays() {
    resize_typed(nfa_sym, nfa_capacity);
    resize_typed(nfa_out1, nfa_capacity);
    resize_typed(nfa_out2, nfa_capacity);
    resize_typed(nfa_accept, nfa_capacity);
    resize_typed(nfa_first, nfa_capacity);
    resize_typed(nfa_last, nfa_capacity);
    resize_typed(nfa_final, nfa_capacity);
}

// An epsilon state whose first transition is still open: appending to it costs no new state.
bool is_free_epsilon(int32_t state) {
    return nfa_sym[state] == NFA_EPSILON && nfa_out1[state] == 0;
}

} // namespace

void reset_grammar() {
    rule_count = 0;
    anchored_rule_seen = false;
    nfa_state_count = nfa_epsilon_count = nfa_double_epsilon_count = 0;
    reset_utf8_classes();
}

void allocate_nfa_store() {
    nfa_state_count = nfa_epsilon_count = nfa_double_epsilon_count = 0;
    nfa_capacity = NFA_INITIAL_CAPACITY;
    nfa_sym = allocate_typed<int32_t>(nfa_capacity);
    nfa_out1 = allocate_typed<int32_t>(nfa_capacity);
    nfa_out2 = allocate_typed<int32_t>(nfa_capacity);
    nfa_accept = allocate_typed<int32_t>(nfa_capacity);
    nfa_first = allocate_typed<int32_t>(nfa_capacity);
    nfa_last = allocate_typed<int32_t>(nfa_capacity);
    nfa_final = allocate_typed<int32_t>(nfa_capacity);
    // State 0 is "no state"; zeroing it keeps a read through an empty machine defined.
    nfa_sym[0] = nfa_out1[0] = nfa_out2[0] = nfa_accept[0] = 0;
    nfa_first[0] = nfa_last[0] = nfa_final[0] = 0;
}

int32_t nfa_new_state(int32_t sym) {
    ++nfa_state_count;
    if (nfa_state_count >= nfa_capacity) {
        nfa_capacity += NFA_CAPACITY_STEP;
        if (nfa_capacity >= NFA_CAPACITY_LIMIT)
            fatal_error_int("input rules are too complicated (>= %d NFA states)", nfa_capacity);
        ++num_reallocations;
        resize_nfa_arrays();
    }
    int32_t s = nfa_state_count;
    nfa_sym[s] = sym;
    nfa_out1[s] = nfa_out2[s] = nfa_accept[s] = 0;
    nfa_first[s] = nfa_last[s] = nfa_final[s] = s;
    if (sym == NFA_EPSILON)
        ++nfa_epsilon_count;
    else if (sym > 0 && opt_use_ecs)
        equiv_split_single(sym, equiv_next, equiv_class_of); // a class label is split by the parser
    return s;
}

void mkxtion(int32_t from, int32_t to) {
    if (nfa_out1[from] == 0) {
        nfa_out1[from] = to;
    } else if (nfa_sym[from] == NFA_EPSILON && nfa_out2[from] == 0) {
        nfa_out2[from] = to;
        ++nfa_double_epsilon_count;
    } else {
        internal_error("found too many transitions in mkxtion()");
    }
}

int32_t nfa_concat(int32_t first, int32_t second) {
    if (first == 0)
        return second;
    if (second == 0)
        return first;
    mkxtion(nfa_final[first], second);
    nfa_final[first] = nfa_final[second];
    nfa_last[first] = std::max(nfa_last[first], nfa_last[second]);
    nfa_first[first] = std::min(nfa_first[first], nfa_first[second]);
    return first;
}

// Gathers finished machines under one state; nothing is ever appended to a fork, so its machine
// fields stay those of the new state.
int32_t nfa_fork(int32_t first, int32_t second) {
    if (first == 0)
        return second;
    if (second == 0)
        return first;
    int32_t s = nfa_new_state(NFA_EPSILON);
    mkxtion(s, first);
    mkxtion(s, second);
    return s;
}

// Unlike nfa_plus and nfa_optional, an accepting free end is never reused as the join: linking
// the other branch into it would make that branch accept the same rule.
int32_t nfa_alternate(int32_t first, int32_t second) {
    if (first == 0)
        return second;
    if (second == 0)
        return first;
    int32_t m = nfa_concat(nfa_new_state(NFA_EPSILON), first);
    mkxtion(m, second);
    int32_t first_end = nfa_final[m];
    int32_t second_end = nfa_final[second];
    int32_t join;
    if (is_free_epsilon(first_end) && nfa_accept[first_end] == 0) {
        join = first_end;
        mkxtion(second_end, join);
    } else if (is_free_epsilon(second_end) && nfa_accept[second_end] == 0) {
        join = second_end;
        mkxtion(first_end, join);
    } else {
        join = nfa_new_state(NFA_EPSILON);
        m = nfa_concat(m, join);
        mkxtion(second_end, join);
    }
    nfa_final[m] = join;
    return m;
}

int32_t nfa_optional(int32_t m) {
    if (!is_free_epsilon(nfa_final[m]))
        m = nfa_concat(m, nfa_new_state(NFA_EPSILON));
    m = nfa_concat(nfa_new_state(NFA_EPSILON), m);
    mkxtion(m, nfa_final[m]);
    return m;
}

int32_t nfa_plus(int32_t m) {
    int32_t end = nfa_final[m];
    if (is_free_epsilon(end)) {
        // The loop takes the first transition; the second stays open for what follows.
        mkxtion(end, m);
        return m;
    }
    int32_t loop = nfa_new_state(NFA_EPSILON);
    mkxtion(loop, m);
    return nfa_concat(m, loop);
}

int32_t nfa_star(int32_t m) {
    return nfa_optional(nfa_plus(m));
}

// Relies on a machine being the consecutive states nfa_first..nfa_last: the copy is the same
// block shifted up by one distance, so every internal target shifts by it too.
int32_t nfa_copy(int32_t m) {
    int32_t first = nfa_first[m];
    int32_t last = nfa_last[m];
    int32_t n = 0;
    for (int32_t i = first; i <= last; ++i) {
        n = nfa_new_state(nfa_sym[i]);
        if (nfa_out1[i] != 0) {
            mkxtion(n, n + nfa_out1[i] - i);
            if (nfa_sym[i] == NFA_EPSILON && nfa_out2[i] != 0)
                mkxtion(n, n + nfa_out2[i] - i);
        }
        nfa_accept[n] = nfa_accept[i];
    }
    int32_t distance = n - last;
    int32_t c = m + distance;
    nfa_first[c] = first + distance;
    nfa_last[c] = last + distance;
    nfa_final[c] = nfa_final[m] + distance;
    return c;
}

int32_t nfa_copies(int32_t m, int32_t n) {
    int32_t s = nfa_new_state(NFA_EPSILON);
    for (int32_t k = 0; k < n; ++k)
        s = nfa_concat(s, nfa_copy(m));
    return s;
}

// States are created base first, then tail, each optional copy before the epsilon state or copy
// it wraps; m itself is the first required occurrence.
int32_t nfa_repeat(int32_t m, int32_t lower, int32_t upper) {
    int32_t base = nfa_copies(m, lower - 1);
    int32_t tail;
    if (upper == REPEAT_UNBOUNDED) {
        tail = nfa_star(nfa_copy(m));
    } else {
        tail = nfa_new_state(NFA_EPSILON);
        for (int32_t k = lower; k < upper; ++k) {
            int32_t copy = nfa_copy(m);
            tail = nfa_optional(nfa_concat(copy, tail));
        }
    }
    return nfa_concat(m, nfa_concat(base, tail));
}

void nfa_dump(int32_t start) {
    std::fprintf(stderr, "\n\n********** beginning dump of nfa with start state %d\n", start);
    for (int32_t i = 1; i <= nfa_state_count; ++i) {
        std::fprintf(stderr, "state # %4d\t", i);
        std::fprintf(stderr, "%3d:  %4d, %4d", nfa_sym[i], nfa_out1[i], nfa_out2[i]);
        if (nfa_accept[i] != 0)
            std::fprintf(stderr, "  [%d]", nfa_accept[i]);
        std::fprintf(stderr, "\n");
    }
    std::fprintf(stderr, "********** end of dump\n");
}
