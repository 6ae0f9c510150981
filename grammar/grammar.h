// Grammar and NFA construction. Owns the NFA store and its machine builders, rule completion
// (rule numbers, case labels and trailing-context code in the action file) and the parser of
// sections 1 and 2, which builds one machine per rule and files it under its start conditions.
// Entry points: parse_specification, complete_rule, the nfa_* builders.
#pragma once

#include <cstdint>

#include "unicode/unicode.h"

// NFA states, numbered from 1 in order of creation (0 = no state, or the empty machine).
// nfa_sym is the label of the state's out-transition: a character 1..127, NFA_EPSILON, or minus
// a class number. nfa_out1/nfa_out2 are the targets (0 = open); only epsilon states have a
// second. nfa_accept is the accepted rule number or 0. nfa_first/nfa_last/nfa_final are read at
// a machine's start state: its lowest and highest state numbers and its final state.
constexpr int32_t NFA_EPSILON = 0;
constexpr int32_t NFA_INITIAL_CAPACITY = 2000;
constexpr int32_t NFA_CAPACITY_STEP = 1000;
// The store grows as far as memory allows; the limit only keeps state numbers below the mark
// that epsclosure subtracts (CLOSURE_MARK), far above what memory holds.
constexpr int32_t NFA_CAPACITY_LIMIT = (int32_t{1} << 30) - 1;
constexpr int32_t REPEAT_UNBOUNDED = -1;
extern int32_t nfa_state_count, nfa_capacity;
extern int32_t nfa_epsilon_count, nfa_double_epsilon_count;
extern int32_t *nfa_sym, *nfa_out1, *nfa_out2, *nfa_accept; // the seven arrays grow together
extern int32_t *nfa_first, *nfa_last, *nfa_final;

// No rules and an empty NFA store (counts only: allocate_nfa_store makes the arrays).
void reset_grammar();
void allocate_nfa_store();
int32_t nfa_new_state(int32_t sym);
void mkxtion(int32_t from, int32_t to);
int32_t nfa_concat(int32_t first, int32_t second);
int32_t nfa_fork(int32_t first, int32_t second);
int32_t nfa_alternate(int32_t first, int32_t second);
int32_t nfa_optional(int32_t m);
int32_t nfa_plus(int32_t m);
int32_t nfa_star(int32_t m);
int32_t nfa_copy(int32_t m);
int32_t nfa_copies(int32_t m, int32_t n);
int32_t nfa_repeat(int32_t m, int32_t lower, int32_t upper);
void nfa_dump(int32_t start);

// Patterns of -U scanners (unicode_patterns.cpp). CHAR values are code points, raw bytes
// (RAW_BYTE_VALUE + b) or named sets (NAMED_SET_VALUE + n); the class store keeps a class's ASCII
// members while utf8_add_to_class keeps all of them. The machines match UTF-8 bytes and count the
// rule part's length in bytes, or make it variable.
int32_t nfa_code_point_set(const code_point_set &set); // one member's UTF-8 form
void reset_utf8_classes(); // no class holds code points, no byte range has its class yet
// Adds a character, a range or a named set to the class; false after reporting a range that mixes
// a byte and a character or runs backwards.
bool utf8_add_to_class(int32_t class_number, int32_t first, int32_t last);
bool utf8_class_is_ascii(int32_t class_number); // after -i and negation: one state suffices
int32_t utf8_class_machine(int32_t class_number);
int32_t utf8_char_machine(int32_t value);
int32_t utf8_any_char_machine();
// The lengths of the paths through a machine from its start state to its end state (its
// nfa_final, while nothing follows it), in bytes and in characters (moves on bytes that begin
// one); all four are -1 when a loop makes them unbounded. Trailing context under -U reads them, since a part of a fixed
// number of characters may still differ in bytes.
struct machine_lengths {
    int32_t shortest_bytes, longest_bytes, fewest_characters, most_characters;
};
machine_lengths utf8_machine_lengths(int32_t start, int32_t end);

// Rules completed so far; at the end, the number of the default rule. rule_line[r] is the
// specification line of rule r (1..rule_count), for the messages that name a rule: the line
// where its pattern began (rule_start_line, set by the parser), the last line for the default rule.
extern int32_t rule_count;
extern int32_t *rule_line;
// Set once a rule begins with '^': only then does a token's start state depend on whether it
// starts a line.
extern bool anchored_rule_seen;
extern int32_t rule_start_line;
void complete_rule(int32_t machine, int32_t head_length, int32_t trail_length);
// With -l: rule_can_match_newline[r] is 1 when a match of rule r may hold a newline (r from 1 to
// rule_count; grown by complete_rule as rules arrive).
extern int32_t *rule_can_match_newline;
// Writes the case labels of a <<EOF>> rule for conditions[0 .. count - 1] and marks them as
// having one.
void complete_eof_rule(const int32_t *conditions, int32_t count);
// Set by the parser at the end of a rule line whose action was "|" (the scanner's
// action_falls_through): the next rule's case is entered from that rule's case.
extern bool previous_case_runs_on;

// Parser state. The rule state is reset at the start of every rule: the part being read is the
// head until '/' or '$' and the trailing context after it; rule_part_length counts the
// characters it matches while length_is_variable is false. head_length and trail_length are the
// fixed lengths of the two parts, 0 when a part is variable or there is no trailing context.
// class_sorted and class_last_char follow the bracket class being read: whether its characters
// have come in ascending order so far, and the last one added.
constexpr int32_t PARSE_STACK_DEPTH = 150;
constexpr int32_t ERROR_TOKEN = 256; // the parser's own error token
extern bool trailing_context_seen, length_is_variable, declaring_exclusive;
extern int32_t rule_part_length, head_length, trail_length;
extern int32_t active_sc_count; // entries 1..active_sc_count of active_sc_list (scanner/)
extern bool class_sorted;
extern int32_t class_last_char;
extern int32_t any_char_class; // the class of '.', made once, on its first use
extern bool any_char_class_made;

// Declares a start condition in the scanner's table (which has gen/ write its macro) and makes its
// two NFA start states.
void declare_start_condition(const char *name, bool exclusive);

// Reads sections 1 and 2; 0 when accepted, 1 when the parse failed (stack overflow, no state
// to recover in, or the end of input while discarding after an error). The LALR(1) tables are
// built from the grammar on the first call (grammar/parser_tables.h).
int32_t parse_specification();
// Sorts a class's characters into ascending order in place (a Shell sort).
void sort_class_characters(int32_t class_number);
