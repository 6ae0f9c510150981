// The parser's grammar and its LALR(1) tables. The grammar of sections 1 and 2 is data here
// (grammar_productions, one row per production, each naming its semantic action), and
// build_parser_tables turns any such grammar into the action, default-reduction and goto tables
// that the parser in parser.cpp runs on. Owns the table arrays; entry points
// build_parser_tables, terminal_index, parser_state_after, write_parser_tables.
#pragma once

#include <cstdint>
#include <cstdio>

#include "grammar/grammar.h"
#include "scanner/scanner.h"

// Nonterminals have codes from NONTERMINAL_BASE up, above every token code, so that a right side
// can mix both kinds. PRODUCTION_ACCEPT is the added production 0, accept -> goal end-of-input.
constexpr int32_t NONTERMINAL_BASE = 1000;
constexpr int32_t NT_ACCEPT = 1000, NT_GOAL = 1001, NT_INITLEX = 1002, NT_SECT1 = 1003;
constexpr int32_t NT_SECT1END = 1004, NT_STARTCONDDECL = 1005, NT_NAMELIST1 = 1006;
constexpr int32_t NT_SECT2 = 1007, NT_INITFORRULE = 1008, NT_QARNRULE = 1009, NT_SCON = 1010;
constexpr int32_t NT_NAMELIST2 = 1011, NT_EOL = 1012, NT_RE = 1013, NT_RE2 = 1014;
constexpr int32_t NT_SERIES = 1015, NT_SINGLETON = 1016, NT_FULLCCL = 1017, NT_CCL = 1018;
constexpr int32_t NT_STRING = 1019;
constexpr int32_t END_OF_INPUT = 0;

// What a reduction does, by name (parse_actions.cpp); NONE gives the left side the value of the
// first right-side symbol (0 for an empty production), which every other action starts from too.
enum class grammar_action : uint8_t {
    NONE,
    ADD_DEFAULT_RULE,
    DECLARE_INITIAL,
    SECTION_1_ERROR,
    DECLARE_INCLUSIVE,
    DECLARE_EXCLUSIVE,
    DECLARE_CONDITION,
    BAD_CONDITION_LIST,
    END_RULE_LINE,
    START_RULE,
    FINISH_RULE,
    FINISH_ANCHORED_RULE,
    FINISH_PREFIXED_RULE,
    FINISH_PREFIXED_ANCHORED_RULE,
    UNRECOGNIZED_RULE,
    NAME_FIRST_CONDITION,
    NAME_NEXT_CONDITION,
    END_WITH_DOLLAR,
    END_WITHOUT_DOLLAR,
    ALTERNATE,
    START_TRAILING_CONTEXT,
    CONCATENATE,
    STAR,
    PLUS,
    OPTIONAL,
    REPEAT_BETWEEN,
    REPEAT_AT_LEAST,
    REPEAT_EXACTLY,
    ANY_CHAR,
    CLASS,
    PREVIOUS_CLASS,
    INNER_VALUE,
    SINGLE_CHAR,
    NEGATE_CLASS,
    ADD_CLASS_RANGE,
    ADD_CLASS_CHAR,
    START_CLASS,
    ADD_STRING_CHAR,
    EMPTY_STRING,
    FINISH_EOF_RULE,
    FINISH_PREFIXED_EOF_RULE,
    NAME_EVERY_CONDITION,
    OPEN_SCOPE,
    CLOSE_SCOPE,
};

constexpr int32_t MAX_RHS_LENGTH = 6;
struct grammar_production {
    int32_t lhs;
    int32_t length;
    int32_t rhs[MAX_RHS_LENGTH];
    grammar_action action = grammar_action::NONE;
};
constexpr int32_t NUM_PRODUCTIONS = 55; // numbered 1..55; row 0 is the accept production
extern const grammar_production grammar_productions[NUM_PRODUCTIONS + 1];

// Terminals are numbered densely: index 0 is the end of input, 1 `error`, then the single
// characters and the named tokens; every other token code maps to the last index, on which no
// state has an action.
constexpr int32_t NUM_TERMINALS = 34;
constexpr int32_t UNDEFINED_TERMINAL = NUM_TERMINALS - 1;
int32_t terminal_index(int32_t token);

// Tables, indexed by state (0 is the start state). parse_action[s * NUM_TERMINALS + t] is
// PARSE_ERROR, PARSE_ACCEPT, a shift (the target state + 1, so positive) or a reduction (minus
// the production). A reduction that is a state's default is not entered there: it is
// parse_default[s] (0 = none) and is made for every token without an entry. parse_reads_token[s]
// is 0 when the state has no entries at all, so its default is made without reading a token.
// parse_goto[s * parse_nonterminal_count + (n - NONTERMINAL_BASE)] is the state after
// nonterminal n, or -1.
constexpr int32_t PARSE_ERROR = 0;
constexpr int32_t PARSE_ACCEPT = -1000000;
extern int32_t parse_state_count, parse_nonterminal_count;
extern int32_t *parse_action, *parse_default, *parse_reads_token, *parse_goto;

// Builds the tables for productions[0..count]; a shift-reduce or reduce-reduce conflict ends the
// run with an internal error naming the state and the token.
void build_parser_tables(const grammar_production *productions, int32_t count);

// The state reached from the start state over a sequence of grammar symbols (token codes and
// nonterminals), or -1 if there is no such path. For tests and table dumps.
int32_t parser_state_after(const int32_t *symbols, int32_t count);

// Prints every state's actions, default and gotos in a stable text form.
void write_parser_tables(FILE *stream);

// Between the parser engine (parser.cpp) and its semantic actions (parse_actions.cpp).
// values[1..length] are the values of the production's right side; the result is the value of
// its left side (that of the first right-side symbol unless the action sets one).
int32_t perform_semantic_action(int32_t production, const int32_t *values);
void reset_parse_state();
