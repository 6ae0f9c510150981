// The parser's tables: built from the grammar without conflict, a conflicting grammar refused,
// and the reduction policy that decides where an error is noticed (which empty reductions wait
// for their look-ahead, which reductions are defaults).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "grammar/grammar.h"
#include "grammar/parser_tables.h"
#include "scanner/scanner.h"
#include "tests/common/test_support.h"

namespace {

class ParserTables : public ::testing::Test {
  protected:
    // Runs once for the suite, because its tests only read the global tables. Whatever replaces
    // those tables in this process has to put the full grammar's back.
    static void SetUpTestSuite() { build_parser_tables(grammar_productions, NUM_PRODUCTIONS); }

    // The symbols are what the parser would have on its stack, bottom first. Tokens and
    // nonterminals can share one list because nonterminal numbers start at NONTERMINAL_BASE, above
    // the token codes. A negative result means that no state is reached.
    static int32_t state_after(std::vector<int32_t> symbols) {
        int32_t s = parser_state_after(symbols.data(), static_cast<int32_t>(symbols.size()));
        EXPECT_GE(s, 0);
        return s;
    }
    static int32_t action(int32_t state, int32_t token) {
        // One row per state, one column per terminal index. A positive entry shifts, -p reduces by
        // production p, and PARSE_ERROR leaves the decision to parse_default.
        return parse_action[state * NUM_TERMINALS + terminal_index(token)];
    }
    // The tokens on which the state reduces by production p explicitly.
    static std::vector<int32_t> reducing_tokens(int32_t state, int32_t p,
                                                const std::vector<int32_t> &candidates) {
        // A default reduction isn't found here, as it is not written into the row. The result
        // keeps the order of the candidates, so expected lists must follow the order of
        // ALL_TOKENS.
        std::vector<int32_t> tokens;
        for (int32_t t : candidates)
            if (action(state, t) == -p)
                tokens.push_back(t);
        return tokens;
    }
};

const std::vector<int32_t> ALL_TOKENS = {
    0,   ERROR_TOKEN, '\n', '"',    '$',     '(',    ')',     '*',        '+',  ',',
    '-', '.',         '/',  '<',    '>',     '?',    '[',     ']',        '^',  '{',
    '|', '}',         CHAR, NUMBER, SECTEND, SCDECL, XSCDECL, WHITESPACE, NAME, PREVCCL,
    EOF_OP};

// With parse_reads_token at 0 the parser takes the default without asking for a token, so
// production 2 is reduced before the first token is fetched.
TEST_F(ParserTables, StartStateReducesInitlexWithoutReadingAToken) {
    EXPECT_EQ(parse_reads_token[0], 0);
    EXPECT_EQ(parse_default[0], 2);
}

// A default of 0 means there is none. A NAME or newline is thus an error in this very state,
// before empty production 5 is reduced, and the error token can be shifted from here.
TEST_F(ParserTables, EmptySectionOneWaitsForItsLookAheads) {
    int32_t s = state_after({NT_INITLEX});
    EXPECT_EQ(parse_default[s], 0);
    EXPECT_EQ(reducing_tokens(s, 5, ALL_TOKENS), (std::vector<int32_t>{SECTEND, SCDECL, XSCDECL}));
    EXPECT_GT(action(s, ERROR_TOKEN), 0);
    EXPECT_EQ(action(s, NAME), PARSE_ERROR);
    EXPECT_EQ(action(s, '\n'), PARSE_ERROR);
}

// After '[' a '^' may still follow, so the parser must look at the token before it reduces empty
// production 48. After "[^" nothing else is possible, so the reduction needs no look-ahead.
TEST_F(ParserTables, EmptyClassWaitsAfterBracketButNotAfterCaret) {
    std::vector<int32_t> rule = {NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2, NT_INITFORRULE};
    std::vector<int32_t> bracket = rule;
    bracket.push_back('[');
    int32_t s = state_after(bracket);
    EXPECT_EQ(parse_default[s], 0);
    EXPECT_EQ(reducing_tokens(s, 48, ALL_TOKENS), (std::vector<int32_t>{']', CHAR}));
    bracket.push_back('^');
    int32_t t = state_after(bracket);
    EXPECT_EQ(parse_default[t], 48);
    EXPECT_EQ(parse_reads_token[t], 0);
}

// Were production 25 the default, a stray ')' would first be reduced as a finished pattern and
// noticed only later. Listed for newline alone, it lets the error show up right after the
// expression.
TEST_F(ParserTables, EmptyEndOfPatternOnlyBeforeNewline) {
    int32_t s = state_after({NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2, NT_INITFORRULE, NT_RE});
    EXPECT_EQ(parse_default[s], 0);
    EXPECT_EQ(reducing_tokens(s, 25, ALL_TOKENS), (std::vector<int32_t>{'\n'}));
    EXPECT_EQ(action(s, ')'), PARSE_ERROR);
}

// The state has to read a token to tell the end of input from a further rule. Only token 0 has the
// entry for production 1; default 14 takes the rest, even tokens that can't begin a rule.
TEST_F(ParserTables, AfterARuleEndOfInputReducesGoalAndAnythingElseStartsARule) {
    int32_t s = state_after({NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2});
    EXPECT_EQ(parse_default[s], 14);
    EXPECT_EQ(reducing_tokens(s, 1, ALL_TOKENS), (std::vector<int32_t>{0}));
    EXPECT_EQ(parse_reads_token[s], 1);
}

TEST_F(ParserTables, NonEmptyReductionsAreDefaultsEvenWhereTheStateShifts) {
    // After a series the state shifts the start of another singleton, and reduces re -> series
    // for any other token.
    int32_t s =
        state_after({NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2, NT_INITFORRULE, NT_SERIES});
    EXPECT_EQ(parse_default[s], 28);
    EXPECT_GT(action(s, CHAR), 0);
    // The entry says PARSE_ERROR, yet the parser doesn't stop here: default 28 applies first, and
    // ')' is judged in the state reached after that reduction.
    EXPECT_EQ(action(s, ')'), PARSE_ERROR);
}

TEST_F(ParserTables, EveryErrorRuleIsReducedAtOnceOrWaitsForItsNewline) {
    // Each prefix ends with the error token just shifted. Since the state reads no token, the
    // error production is reduced before the scanner is asked for the next one.
    struct Case {
        std::vector<int32_t> prefix;
        int32_t production;
    } cases[] = {
        {{NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2, NT_INITFORRULE, ERROR_TOKEN}, 19},
        {{NT_INITLEX, NT_SECT1, NT_SECT1END, NT_SECT2, NT_INITFORRULE, '<', ERROR_TOKEN}, 23},
        {{NT_INITLEX, NT_SECT1, NT_STARTCONDDECL, WHITESPACE, ERROR_TOKEN}, 11},
    };
    for (const Case &c : cases) {
        int32_t s = state_after(c.prefix);
        EXPECT_EQ(parse_default[s], c.production);
        EXPECT_EQ(parse_reads_token[s], 0) << c.production;
    }
    // This error rule also contains the newline, so there is nothing to reduce until '\n' has been
    // shifted.
    int32_t s = state_after({NT_INITLEX, ERROR_TOKEN});
    EXPECT_GT(action(s, '\n'), 0);
    EXPECT_EQ(parse_default[s], 0);
}

TEST_F(ParserTables, TokenCodesOutsideTheGrammarHaveNoAction) {
    // Negative codes share the column of token 0, so the -1 that a feed can deliver at its end
    // works as the end of input.
    EXPECT_EQ(terminal_index(-1), terminal_index(0));
    EXPECT_EQ(terminal_index('#'), UNDEFINED_TERMINAL);
    EXPECT_EQ(terminal_index(5000), UNDEFINED_TERMINAL);
    // No state may shift or reduce explicitly on an undefined code; at most a default reduction
    // can still happen on it.
    for (int32_t s = 0; s < parse_state_count; ++s)
        EXPECT_EQ(parse_action[s * NUM_TERMINALS + UNDEFINED_TERMINAL], PARSE_ERROR);
}

using ParserTablesDeathTest = ::testing::Test;

TEST_F(ParserTablesDeathTest, AmbiguousGrammarIsRefused) {
    // e -> e '+' e | CHAR: shift and reduce both fit '+' after e '+' e.
    constexpr int32_t E = NONTERMINAL_BASE + 1;
    // CHAR + CHAR + CHAR can be grouped from either side. After e '+' e with another '+' ahead,
    // shifting gives the right grouping and reducing the left one, so the builder must stop; 43 is
    // the code of '+'.
    const grammar_production ambiguous[] = {
        {NONTERMINAL_BASE, 2, {E, END_OF_INPUT}},
        {E, 3, {E, '+', E}},
        {E, 1, {CHAR}},
    };
    // The count is the highest production number, with production 0 not counted, so 2 covers all
    // three entries. The build runs in a child process and leaves this process's tables alone.
    EXPECT_EXIT(build_parser_tables(ambiguous, 2), ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error parser table conflict in state [0-9]+ on token 43\n$");
}

TEST_F(ParserTablesDeathTest, ReduceReduceConflictIsRefused) {
    constexpr int32_t S = NONTERMINAL_BASE + 1, A = NONTERMINAL_BASE + 2, B = NONTERMINAL_BASE + 3;
    // After CHAR both A and B can be reduced, and each is followed only by the end of input, hence
    // the conflict on token 0.
    const grammar_production overlapping[] = {
        {NONTERMINAL_BASE, 2, {S, END_OF_INPUT}},
        {S, 1, {A}},
        {S, 1, {B}},
        {A, 1, {CHAR}},
        {B, 1, {CHAR}},
    };
    EXPECT_EXIT(build_parser_tables(overlapping, 4), ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error parser table conflict in state [0-9]+ on token 0\n$");
}

TEST_F(ParserTablesDeathTest, NonterminalWithoutProductionsIsRefused) {
    constexpr int32_t S = NONTERMINAL_BASE + 1, EMPTY = NONTERMINAL_BASE + 2;
    // State 0 then waits for S or EMPTY, but no token can start either and there is nothing to
    // reduce, so the state has neither an action nor a default.
    const grammar_production dead_end[] = {
        {NONTERMINAL_BASE, 2, {S, END_OF_INPUT}},
        {S, 2, {EMPTY, CHAR}},
        {EMPTY, 0, {}},
        {S, 1, {EMPTY}},
    };
    // Only the first two productions are given, so EMPTY has none.
    EXPECT_EXIT(build_parser_tables(dead_end, 1), ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error parser state 0 has no action\n$");
}

TEST(ParserTableDump, SmallGrammarPrintsEveryActionDefaultAndGoto) {
    // s -> CHAR '+' | CHAR
    constexpr int32_t S = NONTERMINAL_BASE + 1;
    // After CHAR, state 2 must look for '+' and otherwise reduces production 2. After "CHAR +",
    // state 3 can only reduce production 1, so it is marked as reading no token. S is
    // NONTERMINAL_BASE + 1, printed as 1001.
    const grammar_production small[] = {
        {NONTERMINAL_BASE, 2, {S, END_OF_INPUT}},
        {S, 2, {CHAR, '+'}},
        {S, 1, {CHAR}},
    };
    build_parser_tables(small, 2);
    FILE *stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    write_parser_tables(stream);
    std::string text = test_support::read_stream(stream);
    std::fclose(stream);
    EXPECT_EQ(text, "state 0\n"
                    "    token 257: shift 2\n"
                    "    goto 1001: 1\n"
                    "state 1\n"
                    "    token 0: accept\n"
                    "state 2\n"
                    "    token 43: shift 3\n"
                    "    default: reduce 2\n"
                    "state 3 (no token read)\n"
                    "    default: reduce 1\n");
    // The tables are global, so without this rebuild the small grammar would stay in force for
    // whatever runs next in this process.
    build_parser_tables(grammar_productions, NUM_PRODUCTIONS);
}

} // namespace
