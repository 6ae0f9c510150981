// What the analyses share about the automaton: which character each input symbol stands for,
// which states a scanner can be in, the shortest input that reaches each state from the start
// states, and the names of the start conditions. Owns the path store (path_parent, path_symbol,
// path_origin, path_order); reads the kept rows and the registry (dfa/), the class map
// (classes/) and the start conditions (scanner/). Entry points: find_shortest_paths,
// find_shortest_paths_from, shortest_input, symbol_of_char, condition_name.
#include <cstdlib>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

std::vector<int32_t> path_parent, path_symbol, path_origin, path_order;

namespace {

// Per symbol the character an example shows for it: its first readable character, else its
// first. The walk tries the symbols in the order of these characters, readable ones first, so
// that every table form finds the same inputs, made of letters and digits where it can.
std::vector<int32_t> symbol_example;
std::vector<int32_t> symbol_order;

bool is_readable(int32_t ch) {
    return ch > ' ' && ch < 127;
}

void choose_symbol_examples() {
    symbol_example.assign(static_cast<size_t>(num_equiv_classes) + 1, 0);
    symbol_order.clear();
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t ch = 1; ch <= last_input_char(); ++ch) {
            if (is_readable(ch) != (pass == 0))
                continue;
            int32_t symbol = symbol_of_char(ch);
            if (symbol_example[static_cast<size_t>(symbol)] == 0) {
                symbol_example[static_cast<size_t>(symbol)] = ch;
                symbol_order.push_back(symbol);
            }
        }
    }
}

} // namespace

int32_t last_input_char() {
    return charset_size;
}

int32_t symbol_of_char(int32_t ch) {
    int32_t folded = opt_case_fold ? lowercase(ch) : ch;
    return opt_use_ecs ? std::abs(equiv_class_of[folded]) : folded;
}

int32_t row_target(int32_t state, int32_t symbol) {
    return dfa_rows[static_cast<int64_t>(state) * (num_equiv_classes + 1) + symbol];
}

bool is_real_state(int32_t state) {
    return state != end_of_buffer_state;
}

bool is_start_state(int32_t state) {
    return state <= 2 * sc_count;
}

void find_shortest_paths() {
    find_shortest_paths_from(1, sc_count);
}

void find_shortest_paths_from(int32_t first_condition, int32_t last_condition) {
    size_t size = static_cast<size_t>(dfa_count) + 1;
    path_parent.assign(size, 0);
    path_symbol.assign(size, 0);
    path_origin.assign(size, 0);
    path_order.clear();
    choose_symbol_examples();
    for (int32_t s = 2 * first_condition - 1; s <= 2 * last_condition && s <= dfa_count; ++s) {
        path_origin[static_cast<size_t>(s)] = s;
        path_order.push_back(s);
    }
    for (size_t next = 0; next < path_order.size(); ++next) {
        int32_t s = path_order[next];
        for (int32_t y : symbol_order) {
            int32_t t = row_target(s, y);
            if (t == 0 || path_origin[static_cast<size_t>(t)] != 0)
                continue;
            path_parent[static_cast<size_t>(t)] = s;
            path_symbol[static_cast<size_t>(t)] = y;
            path_origin[static_cast<size_t>(t)] = path_origin[static_cast<size_t>(s)];
            path_order.push_back(t);
        }
    }
}

std::vector<int32_t> shortest_input(int32_t state) {
    std::vector<int32_t> chars;
    for (size_t s = static_cast<size_t>(state); path_parent[s] != 0;
         s = static_cast<size_t>(path_parent[s]))
        chars.push_back(symbol_example[static_cast<size_t>(path_symbol[s])]);
    return std::vector<int32_t>(chars.rbegin(), chars.rend());
}

const char *condition_name(int32_t condition) {
    return sc_name[condition];
}

std::string origin_text(int32_t start_state) {
    std::string text = " in start condition ";
    text += condition_name((start_state + 1) / 2);
    if (start_state % 2 == 0)
        text += " at the start of a line";
    return text;
}
