// The pieces the analyses of diagnose/ share: the characters of each input symbol, the shortest
// input that reaches each DFA state, the names of the start conditions, and the C-escape texts of
// characters, character sets and example inputs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The characters an input may hold, 1 to last_input_char(); NUL never moves a scanner.
int32_t last_input_char();

// The input symbol (equivalence class, or the character itself without classes) that the
// scanner reads for character ch, case folding included.
int32_t symbol_of_char(int32_t ch);

// State s's target on symbol y, from the kept rows (0: none).
int32_t row_target(int32_t state, int32_t symbol);

// The states a scanner can run through: every DFA state but the end-of-buffer state of -f.
bool is_real_state(int32_t state);
// Start states begin a token and never end one: what they accept is never matched.
bool is_start_state(int32_t state);

// Shortest inputs, by a breadth-first walk from all start states in number order.
// path_parent[s] is the state before s on its shortest input (0 for a start state), path_symbol[s]
// the symbol taken from it, path_origin[s] the start state the input begins in; path_order holds
// the reached states in the order found, so by nondecreasing input length.
extern std::vector<int32_t> path_parent, path_symbol, path_origin, path_order;
void find_shortest_paths();
// The same walk from the start states of conditions first to last only: what they reach.
void find_shortest_paths_from(int32_t first_condition, int32_t last_condition);
// The characters of the shortest input to s, one readable character chosen per symbol.
std::vector<int32_t> shortest_input(int32_t state);

// "INITIAL", or the declared name of start condition k; the start state 2k - 1 begins condition
// k in the middle of a line, 2k at its start.
const char *condition_name(int32_t condition);
// " in start condition NAME", with " at the start of a line" for the line-start state.
std::string origin_text(int32_t start_state);

// One character in C escape notation, as it appears in a class: letters, digits and punctuation
// as they are (with a backslash before \ [ ] ^ - and "), the C escapes \n \t \r \f \v \b \a, and
// \xHH for every other code.
std::string char_text(int32_t ch);
// The set of characters members[1..last_input_char()] as compactly as C-escape notation allows:
// one character alone, else a bracket class with ranges of three or more, negated ([^\n]) when
// that is shorter.
std::string char_set_text(const std::vector<bool> &members);
// An input as a quoted C string: octal escapes for codes without a short escape, so that a
// following digit cannot be read as part of the escape.
std::string quoted_input(const std::vector<int32_t> &chars);

// The analyses, in the order diagnose_dfa runs them.
void warn_unmatched_rules();
void check_default_rule_reached();
void write_dfa_graph(const char *file_name);
void report_backing_up();
