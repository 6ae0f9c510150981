// DFA construction driver: the subset construction from the start states of every start
// condition, in state order, handing each finished transition row to the table stage (full-table
// rows to the generated file under -f, full-speed blocks under -F, nothing under -D, whose code
// gen/ writes from the kept rows, compression otherwise), and the DFA dump under -T. Owns
// end_of_buffer_state and the transition counters; fills the registry (registry.cpp) and reads
// the start conditions (scanner/) and the NFA (grammar/).
// Keeps every state's row in dfa_rows when keep_dfa_rows asks for it, and shows the progress of a
// large construction on a terminal. Entry point: build_dfa.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t end_of_buffer_state;
int64_t transitions_created, unique_transitions, duplicate_transitions;
int64_t accepting_entries;
bool keep_dfa_rows;
int32_t *dfa_rows;

namespace {

// Work arrays of the construction, reused for every state and every transition.
int32_t *work_set;
int32_t *accepting_rules;
int32_t accepting_capacity;
int32_t queue_head, queue_tail;
int32_t target_state[CHARSET_CAPACITY];
int32_t symbol_present[CHARSET_CAPACITY];
int32_t duplicate_of[CHARSET_CAPACITY];

// Distinct transitions of the state being processed, for its most common target.
int32_t target_list_state[CHARSET_CAPACITY];
int32_t target_list_count[CHARSET_CAPACITY];
int32_t target_list_length;

// Every accepting entry of a closed set comes from one of its given entries (fewer than
// state_set_capacity) or from a newly reached NFA state, so this many entries never overflow,
// even when a set repeats an accepting state; rule_count + 1 alone would not promise that.
void ensure_accepting_room() {
    int32_t needed = std::max(rule_count, nfa_state_count) + state_set_capacity + 1;
    if (needed <= accepting_capacity)
        return;
    int32_t old_capacity = accepting_capacity;
    accepting_capacity = needed;
    if (accepting_rules == nullptr)
        accepting_rules = allocate_typed<int32_t>(accepting_capacity);
    else
        resize_typed(accepting_rules, accepting_capacity);
    for (int32_t i = old_capacity; i < accepting_capacity; ++i)
        accepting_rules[i] = 0;
}

// Closes the work set of count entries and finds or makes its state; a new state is counted and
// queued for processing.
int32_t close_and_register(int32_t count) {
    int32_t accepting_count = 0, state = 0;
    int16_t hash = 0;
    ensure_accepting_room();
    work_set = epsclosure(work_set, count, accepting_rules, accepting_count, hash);
    if (snstods(work_set, count, accepting_rules, accepting_count, hash, state) != 0) {
        accepting_entries += accepting_count;
        dfa_set_words += count;
        dfa_queue[queue_tail++] = state;
    }
    return state;
}

// State 2k - 1 starts condition k's rules without '^', state 2k all of its rules at the
// beginning of a line; the tables of gen/ rely on this numbering.
void make_start_states() {
    for (int32_t i = 1; i <= 2 * sc_count; ++i) {
        int32_t k = (i + 1) / 2;
        work_set[1] = i % 2 == 1 ? sc_start[k] : nfa_fork(sc_bol_start[k], sc_start[k]);
        close_and_register(1);
    }
}

void make_end_of_buffer_state() {
    int32_t state = 0;
    if (snstods(work_set, 0, accepting_rules, 0, 0, state) == 0)
        internal_error("could not create unique end-of-buffer state");
    end_of_buffer_state = state;
    dfa_queue[queue_tail++] = state;
}

// A computed transition opens a target-list entry of its own, even for a target already listed;
// a copied one counts toward the first entry with its target.
void add_transition(int32_t state, int32_t symbol) {
    int32_t target = 0;
    if (duplicate_of[symbol] == 0) {
        int32_t count = symfollowset(dfa_nfa_set[state], dfa_set_size[state], symbol, work_set);
        target = close_and_register(count);
        target_list_state[target_list_length] = target;
        target_list_count[target_list_length] = 1;
        ++target_list_length;
        ++unique_transitions;
    } else {
        target = target_state[duplicate_of[symbol]];
        for (int32_t k = 0; k < target_list_length; ++k) {
            if (target_list_state[k] == target) {
                ++target_list_count[k];
                break;
            }
        }
        ++duplicate_transitions;
    }
    target_state[symbol] = target;
    if (opt_trace)
        std::fprintf(stderr, "\t%d\t%d\n", static_cast<int>(symbol), static_cast<int>(target));
    duplicate_of[symbol] = 0;
}

// Without equivalence classes the symbols are character codes, and under case folding an
// upper-case letter must go wherever its lower-case letter goes. Returns the transitions of the
// folded row.
int32_t fold_upper_case(int32_t count) {
    if (!opt_case_fold || opt_use_ecs)
        return count;
    for (int32_t c = 'a'; c <= 'z'; ++c)
        target_state[c - 'a' + 'A'] = target_state[c];
    int32_t folded = 0;
    for (int32_t y = 1; y <= num_equiv_classes; ++y) {
        if (target_state[y] != 0)
            ++folded;
    }
    return folded;
}

// Rows are kept for states 1 to dfa_rows_capacity - 1; states are processed in increasing
// number, so the store only ever grows at its end. It doubles, so that keeping the rows of a
// large DFA (every -D run keeps them) costs time in proportion to its size.
int32_t dfa_rows_capacity;

void keep_row(int32_t state) {
    int64_t width = num_equiv_classes + 1;
    if (state >= dfa_rows_capacity) {
        dfa_rows_capacity = std::max(state + DFA_CAPACITY_STEP, 2 * dfa_rows_capacity);
        if (dfa_rows == nullptr)
            dfa_rows = allocate_typed<int32_t>(dfa_rows_capacity * width);
        else
            resize_typed(dfa_rows, dfa_rows_capacity * width);
    }
    int32_t *row = dfa_rows + state * width;
    row[0] = 0;
    for (int32_t y = 1; y <= num_equiv_classes; ++y)
        row[y] = target_state[y];
}

// The first of the entries with the highest count wins a tie.
void find_most_common_target(int32_t &target, int32_t &count) {
    target = 0;
    count = 0;
    for (int32_t k = 0; k < target_list_length; ++k) {
        if (target_list_count[k] > count) {
            target = target_list_state[k];
            count = target_list_count[k];
        }
    }
}

void process_state(int32_t state) {
    for (int32_t y = 1; y <= num_equiv_classes; ++y)
        target_state[y] = 0;
    target_list_length = 0;
    if (opt_trace)
        std::fprintf(stderr, "state # %d:\n", static_cast<int>(state));

    sympartition(dfa_nfa_set[state], dfa_set_size[state], symbol_present, duplicate_of);
    int32_t count = 0;
    for (int32_t y = 1; y <= num_equiv_classes; ++y) {
        if (symbol_present[y] == 0)
            continue;
        symbol_present[y] = 0;
        add_transition(state, y);
        ++count;
    }
    transitions_created += count;
    count = fold_upper_case(count);
    if (keep_dfa_rows)
        keep_row(state);

    if (opt_full_table) {
        write_full_table_row(state == end_of_buffer_state ? 0 : end_of_buffer_state, target_state,
                             num_equiv_classes);
    } else if (opt_full_speed) {
        place_full_speed_state(target_state, state, count);
    } else if (!opt_direct) { // under -D the kept row is all that the code needs
        int32_t common = 0, common_count = 0;
        find_most_common_target(common, common_count);
        compress_state(target_state, state, count, common, common_count);
    }
}

// Gives the per-state arrays, base/def among them, an entry for state.
void make_room_for_state(int32_t state) {
    while (state >= dfa_capacity)
        grow_dfa_arrays();
}

// Templates go in after the last state, then the deferred single-transition rows, the last one
// deferred first, and the jam state closes the packed table.
void finish_packed_table() {
    make_room_for_state(dfa_count + template_count + 1);
    compress_templates(dfa_count);
    place_deferred_single_transitions();
    make_room_for_state(dfa_count + 1);
    place_jam_state(dfa_count);
}

// A run past PROGRESS_THRESHOLD states shows on standard error how many states it has made and
// how fast, rewritten in place about twice a second, so that a long run is seen to be working,
// and ends with the final count, however fast the machine made them. Nothing is shown when
// standard error is not a terminal (a log, a build system) or carries the -T traces. The clock is
// read only every PROGRESS_CHECK_STEP states.
constexpr int32_t PROGRESS_THRESHOLD = 100000;
constexpr int32_t PROGRESS_CHECK_STEP = 4096;
constexpr std::chrono::milliseconds PROGRESS_INTERVAL{500};
bool progress_wanted, progress_shown;
std::chrono::steady_clock::time_point progress_start, progress_last;

void show_progress(bool last) {
    auto now = std::chrono::steady_clock::now();
    if (!last && now - progress_last < PROGRESS_INTERVAL)
        return;
    progress_last = now;
    double seconds = std::chrono::duration<double>(now - progress_start).count();
    double rate = seconds > 0 ? dfa_count / seconds : 0;
    std::fprintf(stderr, "\rqarn: %d DFA states made, %.0f states/s%s", dfa_count, rate,
                 last ? "\n" : "");
    progress_shown = true;
}

} // namespace

void build_dfa() {
    progress_wanted = !opt_trace && isatty(STDERR_FILENO) == 1;
    progress_shown = false;
    progress_start = progress_last = std::chrono::steady_clock::now();
    work_set = allocate_typed<int32_t>(state_set_capacity);
    accepting_rules = nullptr;
    accepting_capacity = 0;
    ensure_accepting_room();
    queue_head = queue_tail = 0;
    end_of_buffer_state = 0;
    dfa_rows = nullptr;
    dfa_rows_capacity = 0;
    for (int32_t y = 0; y < CHARSET_CAPACITY; ++y)
        symbol_present[y] = duplicate_of[y] = target_state[y] = 0;

    if (opt_trace) {
        nfa_dump(sc_start[1]);
        std::fprintf(stderr, "\n\nDFA Dump:\n\n");
    }
    init_compression();
    if (opt_full_speed)
        place_full_speed_state(target_state, 0, 0);
    if (opt_full_table)
        write_full_table_header(num_equiv_classes);

    make_start_states();
    if (opt_full_table)
        make_end_of_buffer_state();

    // States are queued once, when made, so they are processed in increasing number.
    while (queue_head != queue_tail) {
        process_state(dfa_queue[queue_head++]);
        if (progress_wanted && queue_head % PROGRESS_CHECK_STEP == 0 &&
            dfa_count >= PROGRESS_THRESHOLD)
            show_progress(false);
    }
    if (progress_shown || (progress_wanted && dfa_count >= PROGRESS_THRESHOLD))
        show_progress(true);

    if (opt_full_table) {
        write_full_table_end();
        return;
    }
    if (opt_direct)
        return;
    finish_packed_table();
    if (opt_full_speed)
        reserve_full_speed_end_state();
}
