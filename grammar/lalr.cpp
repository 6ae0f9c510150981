// LALR(1) table construction for the parser: the LR(0) automaton of a grammar given as data, its
// look-ahead sets by propagation to a fixed point, and the action, default and goto tables with
// the reduction policy that decides where an error is noticed. Owns parse_action, parse_default,
// parse_reads_token, parse_goto. Entry points: build_parser_tables, terminal_index,
// parser_state_after, write_parser_tables.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <map>
#include <vector>

#include "grammar/grammar.h"
#include "grammar/parser_tables.h"
#include "support/support.h"

int32_t parse_state_count, parse_nonterminal_count;
int32_t *parse_action, *parse_default, *parse_reads_token, *parse_goto;

namespace {

// Token codes of the terminals, by terminal index; UNDEFINED_TERMINAL has no code.
constexpr int32_t TERMINAL_CODES[UNDEFINED_TERMINAL] = {
    END_OF_INPUT, ERROR_TOKEN, '\n', '"',    '$',     '(',    ')',     '*',        '+',  ',',
    '-',          '.',         '/',  '<',    '>',     '?',    '[',     ']',        '^',  '{',
    '|',          '}',         CHAR, NUMBER, SECTEND, SCDECL, XSCDECL, WHITESPACE, NAME, PREVCCL,
    EOF_OP,       SCOPE_START, SCOPE_END};
constexpr int32_t MAX_TOKEN_CODE = SCOPE_END;

constexpr std::array<int8_t, MAX_TOKEN_CODE + 1> make_terminal_map() {
    std::array<int8_t, MAX_TOKEN_CODE + 1> map{};
    for (int8_t &t : map)
        t = UNDEFINED_TERMINAL;
    for (int32_t i = 0; i < UNDEFINED_TERMINAL; ++i)
        map[TERMINAL_CODES[i]] = static_cast<int8_t>(i);
    return map;
}
constexpr std::array<int8_t, MAX_TOKEN_CODE + 1> TERMINAL_OF_CODE = make_terminal_map();

// Look-ahead sets are bit sets over the terminal indices.
using terminal_set = uint64_t;
static_assert(NUM_TERMINALS <= 64);

// The grammar being built, and the automaton under construction. Symbols are numbered densely:
// terminals 0..NUM_TERMINALS-1, then the nonterminals. An item is production * ITEM_STRIDE + dot.
constexpr int32_t ITEM_STRIDE = MAX_RHS_LENGTH + 1;
const grammar_production *productions;
int32_t production_count, symbol_count;
std::vector<terminal_set> first_set;
std::vector<bool> nullable;
std::vector<std::vector<int32_t>> state_items;     // kernel items first, then the closure
std::vector<std::vector<terminal_set>> item_ahead; // parallel to state_items
std::vector<std::vector<int32_t>> item_position;   // item -> index in state_items, or -1
std::vector<std::vector<int32_t>> transition;      // symbol -> state, or -1
std::map<std::vector<int32_t>, int32_t> state_of_kernel;

int32_t symbol_number(int32_t code) {
    return code >= NONTERMINAL_BASE ? NUM_TERMINALS + code - NONTERMINAL_BASE
                                    : terminal_index(code);
}
bool is_nonterminal(int32_t symbol) {
    return symbol >= NUM_TERMINALS;
}
int32_t item_production(int32_t item) {
    return item / ITEM_STRIDE;
}
int32_t item_dot(int32_t item) {
    return item % ITEM_STRIDE;
}
// The symbol after the dot, or -1 at the end of the right side.
int32_t symbol_after_dot(int32_t item) {
    const grammar_production &p = productions[item_production(item)];
    return item_dot(item) < p.length ? symbol_number(p.rhs[item_dot(item)]) : -1;
}

void compute_first_sets() {
    first_set.assign(symbol_count, 0);
    nullable.assign(symbol_count, false);
    for (int32_t t = 0; t < NUM_TERMINALS; ++t)
        first_set[t] = terminal_set{1} << t;
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t p = 0; p <= production_count; ++p) {
            int32_t lhs = symbol_number(productions[p].lhs);
            terminal_set first = first_set[lhs];
            bool all_nullable = true;
            for (int32_t k = 0; k < productions[p].length && all_nullable; ++k) {
                int32_t s = symbol_number(productions[p].rhs[k]);
                first |= first_set[s];
                all_nullable = nullable[s];
            }
            if (first != first_set[lhs] || (all_nullable && !nullable[lhs])) {
                first_set[lhs] = first;
                nullable[lhs] = nullable[lhs] || all_nullable;
                changed = true;
            }
        }
    }
}

// What can follow the dot's nonterminal in item: FIRST of the rest of the right side, plus the
// item's own look-ahead when that rest can be empty.
terminal_set follow_in_item(int32_t item, terminal_set ahead) {
    const grammar_production &p = productions[item_production(item)];
    terminal_set result = 0;
    for (int32_t k = item_dot(item) + 1; k < p.length; ++k) {
        int32_t s = symbol_number(p.rhs[k]);
        result |= first_set[s];
        if (!nullable[s])
            return result;
    }
    return result | ahead;
}

int32_t find_or_make_state(const std::vector<int32_t> &kernel) {
    auto found = state_of_kernel.find(kernel);
    if (found != state_of_kernel.end())
        return found->second;
    int32_t state = static_cast<int32_t>(state_items.size());
    state_of_kernel.emplace(kernel, state);
    std::vector<int32_t> items = kernel;
    std::vector<int32_t> position((production_count + 1) * ITEM_STRIDE, -1);
    for (size_t i = 0; i < items.size(); ++i)
        position[items[i]] = static_cast<int32_t>(i);
    for (size_t i = 0; i < items.size(); ++i) {
        int32_t next = symbol_after_dot(items[i]);
        if (next < 0 || !is_nonterminal(next))
            continue;
        for (int32_t q = 1; q <= production_count; ++q) {
            int32_t start = q * ITEM_STRIDE;
            if (symbol_number(productions[q].lhs) == next && position[start] < 0) {
                position[start] = static_cast<int32_t>(items.size());
                items.push_back(start);
            }
        }
    }
    item_ahead.emplace_back(items.size(), 0);
    state_items.push_back(std::move(items));
    item_position.push_back(std::move(position));
    transition.emplace_back(symbol_count, -1);
    return state;
}

// The LR(0) states, numbered in the order in which they are first reached; the goto on the end
// of input after the accept production's goal is the accept action, not a state.
void build_lr0_states() {
    find_or_make_state({0});
    for (size_t s = 0; s < state_items.size(); ++s) {
        std::vector<int32_t> items = state_items[s];
        std::vector<bool> done(symbol_count, false);
        for (int32_t item : items) {
            int32_t x = symbol_after_dot(item);
            if (x < 0 || done[x] || (item_production(item) == 0 && x == END_OF_INPUT))
                continue;
            done[x] = true;
            std::vector<int32_t> kernel;
            for (int32_t other : items)
                if (symbol_after_dot(other) == x)
                    kernel.push_back(other + 1);
            std::sort(kernel.begin(), kernel.end());
            int32_t target = find_or_make_state(kernel);
            transition[s][x] = target;
        }
    }
}

bool add_ahead(int32_t state, int32_t item, terminal_set ahead) {
    terminal_set &slot = item_ahead[state][item_position[state][item]];
    if ((slot | ahead) == slot)
        return false;
    slot |= ahead;
    return true;
}

// Merged LR(1) propagation: look-aheads flow along gotos and into closure items until nothing
// changes, which gives exactly the LALR(1) sets.
void compute_lookaheads() {
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t s = 0; s < state_items.size(); ++s) {
            for (size_t i = 0; i < state_items[s].size(); ++i) {
                int32_t item = state_items[s][i];
                terminal_set ahead = item_ahead[s][i];
                int32_t x = symbol_after_dot(item);
                if (x < 0)
                    continue;
                if (transition[s][x] >= 0)
                    changed |= add_ahead(transition[s][x], item + 1, ahead);
                if (!is_nonterminal(x))
                    continue;
                terminal_set follow = follow_in_item(item, ahead);
                for (int32_t q = 1; q <= production_count; ++q)
                    if (symbol_number(productions[q].lhs) == x)
                        changed |= add_ahead(static_cast<int32_t>(s), q * ITEM_STRIDE, follow);
            }
        }
    }
}

[[noreturn]] void report_conflict(int32_t state, int32_t terminal) {
    char message[MESSAGE_BUFFER_SIZE];
    std::snprintf(message, sizeof message, "parser table conflict in state %d on token %d", state,
                  terminal < UNDEFINED_TERMINAL ? TERMINAL_CODES[terminal] : -1);
    internal_error(message);
}

// One state's row. In a state that can shift, a reduction by an empty production is made only on
// its own look-aheads, so that a token that fits nothing is an error right there; of the other
// reductions the one with the most look-aheads becomes the default, made for any token.
void fill_state_row(int32_t s) {
    int32_t *row = parse_action + s * NUM_TERMINALS;
    bool can_shift = false;
    for (int32_t t = 0; t < NUM_TERMINALS; ++t) {
        row[t] = transition[s][t] >= 0 ? transition[s][t] + 1 : PARSE_ERROR;
        can_shift = can_shift || row[t] != PARSE_ERROR;
    }
    // Item 1 is the accept production with its goal read: only the end of input may follow.
    if (item_position[s][1] >= 0)
        row[END_OF_INPUT] = PARSE_ACCEPT;
    int32_t default_production = 0, default_size = -1;
    for (size_t i = 0; i < state_items[s].size(); ++i) {
        int32_t item = state_items[s][i];
        int32_t p = item_production(item);
        if (p == 0 || symbol_after_dot(item) >= 0)
            continue;
        terminal_set ahead = item_ahead[s][i];
        for (int32_t t = 0; t < NUM_TERMINALS; ++t) {
            if ((ahead >> t & 1) == 0)
                continue;
            if (row[t] != PARSE_ERROR)
                report_conflict(s, t);
            row[t] = -p;
        }
        int32_t size = std::popcount(ahead);
        bool may_default = !(can_shift && productions[p].length == 0);
        if (may_default && size > default_size)
            default_production = p, default_size = size;
    }
    parse_default[s] = default_production;
    parse_reads_token[s] = 0;
    for (int32_t t = 0; t < NUM_TERMINALS; ++t) {
        if (default_production != 0 && row[t] == -default_production)
            row[t] = PARSE_ERROR;
        if (row[t] != PARSE_ERROR)
            parse_reads_token[s] = 1;
    }
    // A state with nothing to do would make the parser wait forever; only a nonterminal without
    // productions can cause one.
    if (parse_reads_token[s] == 0 && default_production == 0) {
        char message[MESSAGE_BUFFER_SIZE];
        std::snprintf(message, sizeof message, "parser state %d has no action", s);
        internal_error(message);
    }
}

} // namespace

int32_t terminal_index(int32_t token) {
    if (token < 0)
        return END_OF_INPUT;
    return token <= MAX_TOKEN_CODE ? TERMINAL_OF_CODE[token] : UNDEFINED_TERMINAL;
}

void build_parser_tables(const grammar_production *grammar, int32_t count) {
    productions = grammar;
    production_count = count;
    int32_t highest = NONTERMINAL_BASE;
    for (int32_t p = 0; p <= count; ++p) {
        highest = std::max(highest, grammar[p].lhs);
        for (int32_t k = 0; k < grammar[p].length; ++k)
            highest = std::max(highest, grammar[p].rhs[k]);
    }
    parse_nonterminal_count = highest - NONTERMINAL_BASE + 1;
    symbol_count = NUM_TERMINALS + parse_nonterminal_count;
    state_items.clear();
    item_ahead.clear();
    item_position.clear();
    transition.clear();
    state_of_kernel.clear();

    compute_first_sets();
    build_lr0_states();
    compute_lookaheads();

    parse_state_count = static_cast<int32_t>(state_items.size());
    parse_action = allocate_typed<int32_t>(int64_t{parse_state_count} * NUM_TERMINALS);
    parse_default = allocate_typed<int32_t>(parse_state_count);
    parse_reads_token = allocate_typed<int32_t>(parse_state_count);
    parse_goto = allocate_typed<int32_t>(int64_t{parse_state_count} * parse_nonterminal_count);
    for (int32_t s = 0; s < parse_state_count; ++s) {
        fill_state_row(s);
        for (int32_t n = 0; n < parse_nonterminal_count; ++n)
            parse_goto[s * parse_nonterminal_count + n] = transition[s][NUM_TERMINALS + n];
    }
}

int32_t parser_state_after(const int32_t *symbols, int32_t count) {
    int32_t s = 0;
    for (int32_t i = 0; i < count && s >= 0; ++i) {
        if (symbols[i] >= NONTERMINAL_BASE) {
            s = parse_goto[s * parse_nonterminal_count + symbols[i] - NONTERMINAL_BASE];
        } else {
            int32_t a = parse_action[s * NUM_TERMINALS + terminal_index(symbols[i])];
            s = a > 0 ? a - 1 : -1;
        }
    }
    return s;
}

void write_parser_tables(FILE *stream) {
    for (int32_t s = 0; s < parse_state_count; ++s) {
        std::fprintf(stream, "state %d%s\n", s, parse_reads_token[s] ? "" : " (no token read)");
        for (int32_t t = 0; t < UNDEFINED_TERMINAL; ++t) {
            int32_t a = parse_action[s * NUM_TERMINALS + t];
            if (a == PARSE_ACCEPT)
                std::fprintf(stream, "    token %d: accept\n", TERMINAL_CODES[t]);
            else if (a > 0)
                std::fprintf(stream, "    token %d: shift %d\n", TERMINAL_CODES[t], a - 1);
            else if (a < 0)
                std::fprintf(stream, "    token %d: reduce %d\n", TERMINAL_CODES[t], -a);
        }
        if (parse_default[s] != 0)
            std::fprintf(stream, "    default: reduce %d\n", parse_default[s]);
        for (int32_t n = 0; n < parse_nonterminal_count; ++n)
            if (parse_goto[s * parse_nonterminal_count + n] >= 0)
                std::fprintf(stream, "    goto %d: %d\n", NONTERMINAL_BASE + n,
                             parse_goto[s * parse_nonterminal_count + n]);
    }
}
