// The parser's token source: the end of section 2 becomes the end of input for good, and the -T
// trace prints every kind of token in its compact form, with rule numbers in section 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "grammar/grammar.h"
#include "scanner/scan_internal.h"
#include "scanner/scanner.h"

namespace {

class TokenSource : public ::testing::Test {
  protected:
    void SetUp() override {
        opt_trace = false;
        input_ended = trace_at_line_start = false;
        section_number = line_number = 1;
        rule_count = 0;
    }
    void TearDown() override {
        token_feed = nullptr;
        opt_trace = false;
    }
    // The trace of every token of the feed, read up to and including the first end of input.
    static std::string trace(const std::vector<fed_token> &tokens) {
        opt_trace = true;
        token_feed = tokens.data();
        ::testing::internal::CaptureStderr();
        while (next_token(rule_count + 1) != 0) {
        }
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(TokenSource, EndOfSectionTwoIsTheEndOfInputOnEveryLaterCall) {
    std::vector<fed_token> tokens = {{CHAR, 'a'}, {-1}, {CHAR, 'b'}, {0}};
    token_feed = tokens.data();
    EXPECT_EQ(next_token(1), CHAR);
    EXPECT_EQ(next_token(1), 0);
    EXPECT_TRUE(input_ended);
    EXPECT_EQ(section_number, 3);
    EXPECT_EQ(next_token(1), 0);
    EXPECT_EQ(next_token(1), 0);
    EXPECT_EQ(token_feed, tokens.data() + 2); // the source was not read again
}

TEST_F(TokenSource, RealEndOfInputIsPassedOnAndRepeated) {
    std::vector<fed_token> tokens = {{0}};
    token_feed = tokens.data();
    EXPECT_EQ(next_token(1), 0);
    EXPECT_EQ(next_token(1), 0);
    EXPECT_FALSE(input_ended);
}

TEST_F(TokenSource, EachTokenKindHasItsTracedForm) {
    struct Case {
        fed_token token;
        const char *printed;
    } cases[] = {
        {{CHAR, 'a'}, "a"},
        {{CHAR, '\t'}, "^I"},
        {{CHAR, 1}, "^A"},
        {{CHAR, 31}, "^_"},
        {{CHAR, '*'}, "\\*"},
        {{CHAR, '\\'}, "\\\\"},
        {{CHAR, '"'}, "\\\""},
        {{CHAR, 127}, "^@"},
        {{CHAR, ' '}, " "},
        {{'*'}, "*"},
        {{'"'}, "\""},
        {{'|'}, "|"},
        {{NUMBER, 12}, "12"},
        {{SCDECL}, "%s"},
        {{XSCDECL}, "%x"},
        {{WHITESPACE}, " "},
        {{NAME, 0, "DIGIT"}, "'DIGIT'"},
        {{PREVCCL, 3}, "[3]"},
        {{'\n'}, "\n"},
        {{'#', 7}, "*Something Weird* - tok: 35 val: 7\n"},
        {{300, 5}, "*Something Weird* - tok: 300 val: 5\n"},
    };
    for (const Case &c : cases) {
        SetUp();
        std::vector<fed_token> tokens = {c.token, {0}};
        EXPECT_EQ(trace(tokens), std::string(c.printed) + "End Marker") << c.printed;
    }
}

TEST_F(TokenSource, SectionTwoRulesArePrintedBehindTheirNumbers) {
    std::vector<fed_token> tokens = {
        {SCDECL},    {WHITESPACE}, {NAME, 0, "A"}, {'\n'}, {SECTEND},
        {CHAR, 'a'}, {CHAR, 'b'},  {'\n'},         {0},
    };
    // Without a parser no rule is completed, so the end is announced as rule 1 again.
    EXPECT_EQ(trace(tokens), "%s 'A'\n%%\n1\tab\n1\tEnd Marker");
}

TEST_F(TokenSource, RuleNumberIsTheNextRuleToBeCompleted) {
    section_number = 2;
    trace_at_line_start = true;
    rule_count = 4;
    std::vector<fed_token> tokens = {{'^'}, {CHAR, 'x'}, {0}};
    EXPECT_EQ(trace(tokens), "5\t^xEnd Marker");
}

TEST_F(TokenSource, WithoutTheTraceNothingIsPrinted) {
    std::vector<fed_token> tokens = {{SECTEND}, {CHAR, 'a'}, {'\n'}, {0}};
    token_feed = tokens.data();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(next_token(1), SECTEND);
    EXPECT_EQ(next_token(1), CHAR);
    EXPECT_EQ(token_value, 'a');
    EXPECT_EQ(next_token(1), '\n');
    EXPECT_EQ(next_token(1), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(trace_at_line_start);
}

} // namespace
