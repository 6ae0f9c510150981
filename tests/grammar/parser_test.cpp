// The parser of sections 1 and 2 on fed token sequences: the NFA of a first rule state by state,
// trailing-context lengths and the case text they produce, repetitions, class building,
// start-condition filing, the token trace of a whole parse, and error recovery with its messages.
#include <gtest/gtest.h>

#include <string>

#include "front_end_fixture.h"
#include "grammar/grammar.h"

namespace {

using front_end_test::error_at;
using front_end_test::FrontEnd;
using front_end_test::read_stream;
using front_end_test::token_list;

using Parser = FrontEnd;

// Stands after the last case label in the expected action text. The default rule is added behind
// the specification's own rules, so with one rule it is case 2.
const std::string DEFAULT_CASE = "YY_DEFAULT_ACTION;\n\tYY_BREAK\n";

// States 1 and 2 are INITIAL's two start states. The rule's machine is 3 to 5, and state 6 joins
// it to the old start state 1. The default rule's machine is 7 and 8, and state 9 joins that to 6.
// A new joining state becomes the start state each time, so sc_start[1] ends at 9, while
// sc_bol_start[1] stays 2 because no rule here begins with '^'.
TEST_F(Parser, EmptySectionOneAndRuleAbGiveNineStatesInOrder) {
    token_list t;
    t.section_end().rule("ab");
    ASSERT_EQ(parse(t), 0);
    struct State {
        int32_t sym, out1, out2, accept;
    } expected[] = {
        {}, // unused slot 0
        {NFA_EPSILON, 0, 0, 0},
        {NFA_EPSILON, 0, 0, 0},
        {'a', 4, 0, 0},
        {'b', 5, 0, 0},
        {NFA_EPSILON, 0, 0, 1},
        {NFA_EPSILON, 1, 3, 0},
        {-1, 8, 0, 0},
        {NFA_EPSILON, 0, 0, 2},
        {NFA_EPSILON, 6, 7, 0},
    };
    // This has to stop the test on a mismatch, since the loop below indexes the expected table up
    // to 9.
    ASSERT_EQ(nfa_state_count, 9);
    for (int32_t s = 1; s <= 9; ++s) {
        EXPECT_EQ(nfa_sym[s], expected[s].sym) << "state " << s;
        EXPECT_EQ(nfa_out1[s], expected[s].out1) << "state " << s;
        EXPECT_EQ(nfa_out2[s], expected[s].out2) << "state " << s;
        EXPECT_EQ(nfa_accept[s], expected[s].accept) << "state " << s;
    }
    EXPECT_EQ(sc_count, 1);
    EXPECT_EQ(sc_start[1], 9);
    EXPECT_EQ(sc_bol_start[1], 2);
    // The epsilon states are 1, 2, 5, 6, 8 and 9; of these only 6 and 9 use both out-transitions,
    // hence the 2 on the next line.
    EXPECT_EQ(nfa_epsilon_count, 6);
    EXPECT_EQ(nfa_double_epsilon_count, 2);
    EXPECT_EQ(rule_count, 2);
    EXPECT_EQ(num_classes, 1);
    // A negated class with no members matches any character, which is how the default rule catches
    // what the other rules leave.
    EXPECT_EQ(class_negated[1], 1);
    EXPECT_EQ(class_len[1], 0);
    EXPECT_EQ(messages, "");
    EXPECT_EQ(read_stream(scanner_output), "#define INITIAL 0\n");
    EXPECT_EQ(actions(), "case 1:\ncase 2:\n" + DEFAULT_CASE);
}

// A known head length is counted from the start of the token: compressed tables add head - 1, full
// tables add head, so "abc/de" gives + 2 and + 3. With head 1 the compressed offset is 0 and the
// "+" is left out. When head is 0 the trail length is subtracted from the end instead. Repetition
// and alternation give head 0 even where the length could be worked out, as in "a{3}/b". With both
// lengths 0 there is no way to find the split, so an error is reported and no code is written.
TEST_F(Parser, TrailingContextLengthsAndTheirCaseTextInBothTableForms) {
    const std::string before = "YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */\n";
    const std::string after = "YY_DO_BEFORE_ACTION; /* set up yytext again */\n";
    struct Case {
        const char *pattern;
        int32_t head, trail;
        const char *message;
        const char *compressed, *full; // the middle line, or "" for no trailing-context code
    } cases[] = {
        {"abc/de", 3, 2, "", "yy_c_buf_p = yy_b_buf_p + 2;\n", "yy_c_buf_p = yy_b_buf_p + 3;\n"},
        {"a/bc", 1, 2, "", "yy_c_buf_p = yy_b_buf_p;\n", "yy_c_buf_p = yy_b_buf_p + 1;\n"},
        {"a*/de", 0, 2, "", "yy_c_buf_p -= 2;\n", "yy_c_buf_p -= 2;\n"},
        {"a*/d*", 0, 0, "illegal trailing context", "", ""},
        {"a$", 1, 1, "", "yy_c_buf_p = yy_b_buf_p;\n", "yy_c_buf_p = yy_b_buf_p + 1;\n"},
        {"a*$", 0, 1, "", "yy_c_buf_p -= 1;\n", "yy_c_buf_p -= 1;\n"},
        {"a/b$", 1, 0, "trailing context used twice", "yy_c_buf_p = yy_b_buf_p;\n",
         "yy_c_buf_p = yy_b_buf_p + 1;\n"},
        {"a{3}/b", 0, 1, "", "yy_c_buf_p -= 1;\n", "yy_c_buf_p -= 1;\n"},
        {"a{3,3}/b", 0, 1, "", "yy_c_buf_p -= 1;\n", "yy_c_buf_p -= 1;\n"},
        {"\"\"/ab", 0, 2, "", "yy_c_buf_p -= 2;\n", "yy_c_buf_p -= 2;\n"},
        {"(a|bc)d/e", 0, 1, "", "yy_c_buf_p -= 1;\n", "yy_c_buf_p -= 1;\n"},
    };
    // Each pattern is parsed twice, once per table form, and each parse gets its own SetUp and
    // TearDown so that states, rules and messages start afresh.
    for (const Case &c : cases) {
        for (bool full : {false, true}) {
            SetUp();
            opt_full_table = full;
            token_list t;
            t.section_end().rule(c.pattern);
            // Misused trailing context is reported but does not fail the parse, so the result is 0
            // for the two error rows as well.
            ASSERT_EQ(parse(t), 0) << c.pattern;
            EXPECT_EQ(head_length, c.head) << c.pattern;
            EXPECT_EQ(trail_length, c.trail) << c.pattern;
            EXPECT_EQ(messages, *c.message ? error_at(1, c.message) : "") << c.pattern;
            std::string middle = full ? c.full : c.compressed;
            std::string code = middle.empty() ? "" : before + middle + after;
            EXPECT_EQ(actions(), "case 1:\n" + code + "case 2:\n" + DEFAULT_CASE)
                << c.pattern << (full ? " full" : " compressed");
            TearDown();
        }
    }
    // GoogleTest runs TearDown once more after the body, so the fixture is set up again to give
    // that call something to undo. The other looping tests end the same way.
    SetUp();
}

// Full-speed tables follow the rule for full tables: a head of 3 gives + 3, where the compressed
// form would give + 2.
TEST_F(Parser, FullSpeedTablesUseTheFullHeadOffset) {
    opt_full_speed = true;
    token_list t;
    t.section_end().rule("abc/de");
    ASSERT_EQ(parse(t), 0);
    EXPECT_NE(actions().find("yy_c_buf_p = yy_b_buf_p + 3;\n"), std::string::npos);
}

TEST_F(Parser, RuleEndingInDollarGetsAnAcceptingStateAfterItsNewline) {
    token_list t;
    t.section_end().rule("a$");
    ASSERT_EQ(parse(t), 0);
    // 3 'a', 4 the end-of-pattern epsilon state, 5 the newline, 6 the appended accepting state.
    EXPECT_EQ(nfa_sym[5], '\n');
    // The newline is chained behind the pattern like a trailing context of length 1, and
    // acceptance moves to the state after it.
    EXPECT_EQ(nfa_out1[5], 6);
    EXPECT_EQ(nfa_sym[6], NFA_EPSILON);
    EXPECT_EQ(nfa_accept[6], 1);
    // If state 4 accepted as well, "a" would match without a newline behind it.
    EXPECT_EQ(nfa_accept[4], 0);
}

// The directive for a rule comes after its trailing-context code, not directly under the label, so
// that it applies to the action text that follows. The default rule takes the line reached at the
// end of the tokens, here 9.
TEST_F(Parser, LineDirectivesFollowTheCaseLabels) {
    input_file_name = "spec.l";
    token_list t;
    t.section_end().line(7).rule("a/b").line(9);
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(actions(), "case 1:\n"
                         "YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */\n"
                         "yy_c_buf_p = yy_b_buf_p;\n"
                         "YY_DO_BEFORE_ACTION; /* set up yytext again */\n"
                         "# line 7 \"spec.l\"\n"
                         "case 2:\n# line 9 \"spec.l\"\n" +
                             DEFAULT_CASE);
}

// Counts over the whole state array, so machines that no start state reaches are included. A
// positive label is a character; a negative one is a class number with its sign changed, so -1
// asks for class 1.
int32_t states_labelled(int32_t sym) {
    int32_t count = 0;
    for (int32_t s = 1; s <= nfa_state_count; ++s)
        count += nfa_sym[s] == sym ? 1 : 0;
    return count;
}

// The number of 'a' states shows how often the machine was copied. An upper bound sets the count,
// as in a{1,3} with 3; a{2,} needs two copies plus one that may repeat. Bad bounds leave the
// single original machine in place, and the rule still counts.
TEST_F(Parser, RepetitionsCopyTheMachineOrReportTheirBounds) {
    struct Case {
        const char *pattern, *message;
        int32_t copies_of_a;
    } cases[] = {
        {"a{3}", "", 3},
        {"a{3,3}", "", 3},
        {"a{1,3}", "", 3},
        {"a{2,}", "", 3},
        // Zero counts: the empty string, a star, an optional {1,2}; the machine of a{0} is unused.
        {"a{0}", "", 1},
        {"a{0,0}", "", 1},
        {"a{0,}", "", 1},
        {"a{0,2}", "", 2},
        {"a{3,2}", "bad iteration values", 1},
        {"a{1,0}", "bad iteration values", 1},
    };
    for (const Case &c : cases) {
        SetUp();
        token_list t;
        t.section_end().rule(c.pattern);
        ASSERT_EQ(parse(t), 0) << c.pattern;
        EXPECT_EQ(messages, *c.message ? error_at(1, c.message) : "") << c.pattern;
        EXPECT_EQ(states_labelled('a'), c.copies_of_a) << c.pattern;
        EXPECT_EQ(rule_count, 2) << c.pattern;
        TearDown();
    }
    SetUp();
}

// Folding comes before the range check: "Z-a" is in ascending character order as written, but
// becomes "z-a" and is refused. A refused range adds no members, yet the rest of the class is
// still read, so "[z-ab]" keeps 'b'. Sorting comes last, which turns "[xA]" into "ax".
TEST_F(Parser, ClassesAreBuiltFoldedAndSortedBeforeUse) {
    struct Case {
        const char *pattern;
        bool fold;
        const char *members, *message;
        bool negated;
    } cases[] = {
        {"[ba]", false, "ab", "", false},
        {"[ab]", false, "ab", "", false},
        {"[a-cx]", false, "abcx", "", false},
        {"[dba-c]", false, "abcd", "", false},
        {"[^ab]", false, "ab", "", true},
        {"[z-a]", false, "", "negative range in character class", false},
        {"[z-ab]", false, "b", "negative range in character class", false},
        {"[Z-a]", true, "", "", false},
        {"[A-C]", true, "abc", "", false},
        {"[xA]", true, "ax", "", false},
    };
    for (const Case &c : cases) {
        SetUp();
        opt_case_fold = c.fold;
        token_list t;
        t.section_end().rule(c.pattern);
        ASSERT_EQ(parse(t), 0) << c.pattern;
        // The rule's class is read before the default rule's, so it is number 1 in each case.
        EXPECT_EQ(class_text(1), c.members) << c.pattern;
        EXPECT_EQ(class_negated[1], c.negated ? 1 : 0) << c.pattern;
        EXPECT_EQ(messages, *c.message ? error_at(1, c.message) : "") << c.pattern;
        // State 3 is the first one after INITIAL's two start states. It is made even for a class
        // left empty by an error.
        EXPECT_EQ(nfa_sym[3], -1) << c.pattern;
        TearDown();
    }
    SetUp();
}

// The members of a class are linked in character order through equiv_next, with 0 ending the chain
// and a 0 in equiv_class_of marking its first character. Taking 'a' and 'b' out closes the gap in
// the old chain, so '`', the character just before 'a', now leads to 'c'.
TEST_F(Parser, SortedClassSplitsTheEquivalenceClassesAsOneGroup) {
    token_list t;
    t.section_end().rule("[ba]");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(equiv_next['a'], 'b');
    EXPECT_EQ(equiv_next['b'], 0);
    EXPECT_EQ(equiv_class_of['a'], 0);
    EXPECT_EQ(equiv_next['`'], 'c');
}

TEST_F(Parser, QuotedStringFoldsEachCharacter) {
    opt_case_fold = true;
    token_list t;
    t.section_end().rule("\"AbC\"");
    ASSERT_EQ(parse(t), 0);
    // 3 is the empty string's epsilon state; the characters follow it.
    EXPECT_EQ(nfa_sym[3], NFA_EPSILON);
    EXPECT_EQ(nfa_sym[4], 'a');
    EXPECT_EQ(nfa_sym[5], 'b');
    EXPECT_EQ(nfa_sym[6], 'c');
}

// The period's class is built once and shared: three periods give three states labelled -1 but
// only one class. It is the negation of newline alone, whereas the default rule's class, number 2,
// has a single state of its own.
TEST_F(Parser, PeriodMakesOneClassForTheWholeRun) {
    token_list t;
    t.section_end().rule(".").rule("a.").rule("(.|b)");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(num_classes, 2); // the period's and the default rule's
    EXPECT_EQ(any_char_class, 1);
    EXPECT_EQ(class_text(1), "\n");
    EXPECT_EQ(class_negated[1], 1);
    EXPECT_EQ(states_labelled(-1), 3);
    EXPECT_EQ(states_labelled(-2), 1);
}

// PREVCCL carries the number of an existing class. The second rule therefore adds a state with
// label -1 but no class; the second class counted here is the default rule's.
TEST_F(Parser, ReusedClassTextIsOneStateOfThatClass) {
    token_list t;
    t.section_end().rule("[ba]").token(PREVCCL, 1).token('\n');
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(num_classes, 2);
    EXPECT_EQ(states_labelled(-1), 2);
    EXPECT_EQ(rule_count, 3);
}

// The error does not drop the rule or fail the parse. The state that 'a' leads to carries the
// epsilon label, so the chain stays intact.
TEST_F(Parser, NullCharacterIsReportedAndStillMakesAState) {
    token_list t;
    t.section_end().rule("a\\0");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(messages, error_at(1, "null in rule"));
    EXPECT_EQ(nfa_sym[3], 'a');
    EXPECT_EQ(nfa_out1[3], 4);
    EXPECT_EQ(nfa_sym[4], NFA_EPSILON);
}

// Rules are numbered in the order fed: a is 1, ^b 2, <X>c 3, <A,X>^d 4, and the default rule 5. A
// rule without a prefix goes to INITIAL and A but not to the exclusive X. The '^' rules go to the
// line-start sets only, and the default rule goes to each ordinary set, X included.
TEST_F(Parser, RulesAreFiledUnderTheirStartConditions) {
    token_list t;
    t.declaration("%s A").declaration("%x X").section_end();
    t.rule("a").rule("^b").rule("<X>c").rule("<A,X>^d");
    ASSERT_EQ(parse(t), 0);
    // The defined values go up in twos, since a condition has two start states: X is condition 3,
    // and (3 - 1) * 2 is 4.
    EXPECT_EQ(read_stream(scanner_output), "#define INITIAL 0\n#define A 2\n#define X 4\n");
    ASSERT_EQ(sc_count, 3);
    EXPECT_EQ(sc_exclusive[3], 1);
    using rules = std::set<int32_t>;
    EXPECT_EQ(rules_reached(sc_start[1]), (rules{1, 5}));
    EXPECT_EQ(rules_reached(sc_bol_start[1]), (rules{2}));
    EXPECT_EQ(rules_reached(sc_start[2]), (rules{1, 5}));
    EXPECT_EQ(rules_reached(sc_bol_start[2]), (rules{2, 4}));
    EXPECT_EQ(rules_reached(sc_start[3]), (rules{3, 5}));
    EXPECT_EQ(rules_reached(sc_bol_start[3]), (rules{4}));
}

TEST_F(Parser, PrefixWithMoreNamesThanTheListHoldsStaysInsideIt) {
    token_list t;
    t.declaration("%x A").declaration("%x B").section_end();
    std::string prefix = "<";
    // Only A and B are declared, so the prefix gets its length from repeating them: with the final
    // A it holds 3 * SC_CAPACITY_STEP + 1 names. The repeats must neither be reported nor overrun
    // the list.
    for (int32_t i = 0; i < 3 * SC_CAPACITY_STEP; ++i)
        prefix += i % 2 == 0 ? "A," : "B,";
    t.rule(prefix + "A>x").rule("<B>y");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(messages, "");
    using rules = std::set<int32_t>;
    EXPECT_EQ(rules_reached(sc_start[2]), (rules{1, 3}));
    EXPECT_EQ(rules_reached(sc_start[3]), (rules{1, 2, 3}));
    // Both rules have a prefix, so INITIAL is left with the default rule, number 3.
    EXPECT_EQ(rules_reached(sc_start[1]), (rules{3}));
}

// An unknown name is skipped after its message, and the rest of the list still applies: the rule
// is filed under A. It must not fall back to INITIAL, which keeps only the default rule.
TEST_F(Parser, UndeclaredConditionInAPrefixIsReported) {
    token_list t;
    t.declaration("%s A").section_end().line(2).rule("<A,B>x");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(messages, error_at(2, "undeclared start condition"));
    EXPECT_EQ(rules_reached(sc_start[2]), (std::set<int32_t>{1, 2}));
    EXPECT_EQ(rules_reached(sc_start[1]), (std::set<int32_t>{2}));
}

// The trace goes to the same text as the error messages. A rule's line starts with its number and
// a tab, and the default rule shows up as "End Marker" under the next free number.
TEST_F(Parser, TraceShowsEachRuleOnItsOwnNumberedLine) {
    opt_trace = true;
    token_list t;
    t.declaration("%s A").section_end().rule("ab");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(messages, "%s 'A'\n%%\n1\tab\n2\tEnd Marker");
}

// The second argument is the code that ends the token sequence. Ending on -1 is accepted like a
// normal end of input, and the default rule is still added.
TEST_F(Parser, EndOfSectionTwoLineEndsTheParse) {
    token_list t;
    t.section_end().rule("a");
    ASSERT_EQ(parse(t, -1), 0);
    EXPECT_TRUE(input_ended);
    EXPECT_EQ(rule_count, 2);
}

// The expected rule count includes the default rule. That rule is added only when section 2 is
// read to its end, so cases whose result is 1 expect 0 rules.
struct RecoveryCase {
    const char *what;
    token_list tokens;
    int32_t result;
    std::string messages;
    int32_t rules;
};

// A rule the parser cannot read is named after its parentheses when they are the cause.
constexpr const char *CLOSE_WITHOUT_OPEN = "unbalanced parenthesis: ) without (";
// The bare "(" of a rule such as "(c" is noticed when the newline arrives before any ")".
constexpr const char *OPEN_WITHOUT_CLOSE = "unbalanced parenthesis: ( without )";

// Each case starts with an empty token list that is filled in afterwards. Where the result is 0,
// one good rule is left besides the default one, so a count of 2 shows that parsing resumed at the
// right place.
std::vector<RecoveryCase> recovery_cases() {
    std::vector<RecoveryCase> cases;
    {
        RecoveryCase c{"error inside a rule", {}, 0, error_at(3, CLOSE_WITHOUT_OPEN), 2};
        c.tokens.section_end().line(3).rule("a)").line(4).rule("b");
        cases.push_back(std::move(c));
    }
    {
        // The parentheses balance here, so the message is the general one and not one of the two
        // about parentheses.
        RecoveryCase c{"an operator where none fits", {}, 0, error_at(3, "unrecognized rule"), 2};
        c.tokens.section_end().line(3).rule("(a|*b)").line(4).rule("b");
        cases.push_back(std::move(c));
    }
    {
        RecoveryCase c{
            "bad token at the start of a rule", {}, 0, error_at(2, CLOSE_WITHOUT_OPEN), 2};
        c.tokens.section_end().line(2).rule(")a").line(3).rule("b");
        cases.push_back(std::move(c));
    }
    {
        RecoveryCase c{"error inside < >", {}, 0, error_at(2, "bad start condition list"), 2};
        c.tokens.declaration("%s A").section_end().line(2);
        // The comma has no name after it. Only the list is in error: the "a" behind the '>' is
        // still read as a rule and counted.
        c.tokens.token('<').name("A").token(',').token('>').rule("a");
        cases.push_back(std::move(c));
    }
    {
        RecoveryCase c{"error in a declaration line",
                       {},
                       0,
                       error_at(1, "bad start condition list") +
                           error_at(2, "bad start condition list"),
                       2};
        // Whitespace after a name promises another name, so the newline is the error. The next
        // line fails on a missing first name, and both are reported although they follow one
        // another directly.
        c.tokens.token(SCDECL).token(WHITESPACE).name("A").token(WHITESPACE).token('\n');
        c.tokens.line(2).token(XSCDECL).token(WHITESPACE).token('\n');
        c.tokens.declaration("%s B").section_end().rule("a");
        cases.push_back(std::move(c));
    }
    {
        RecoveryCase c{"error elsewhere in section 1",
                       {},
                       0,
                       error_at(2, "unknown error processing section 1"),
                       2};
        c.tokens.name("junk\n").token(SCDECL).token(WHITESPACE).name("B").line(2).token('\n');
        c.tokens.declaration("%s C").section_end().rule("a");
        cases.push_back(std::move(c));
    }
    {
        // The message for a bad rule does not wait for a newline, so it appears even though the
        // input ends first and the parse fails.
        RecoveryCase c{"error then end of input", {}, 1, error_at(2, CLOSE_WITHOUT_OPEN), 0};
        c.tokens.section_end().line(2).pattern_tokens("a)");
        cases.push_back(std::move(c));
    }
    {
        // Unlike the case above, this one fails silently: no newline arrives to end the skipping,
        // so the section 1 message is not given.
        RecoveryCase c{"section 1 error then end of input", {}, 1, "", 0};
        c.tokens.name("junk");
        cases.push_back(std::move(c));
    }
    {
        RecoveryCase c{"several errors, some close together",
                       {},
                       0,
                       error_at(2, CLOSE_WITHOUT_OPEN) + error_at(3, CLOSE_WITHOUT_OPEN) +
                           error_at(5, OPEN_WITHOUT_CLOSE),
                       2};
        c.tokens.section_end().line(2).rule("a)").line(3).rule(")").line(4).rule("b");
        c.tokens.line(5).rule("(c");
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST_F(Parser, RecoveryReportsEachErrorAndGoesOnOrFails) {
    for (RecoveryCase &c : recovery_cases()) {
        SetUp();
        EXPECT_EQ(parse(c.tokens), c.result) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(rule_count, c.rules) << c.what;
        // The flag is required only where a message is expected; the silent failure in section 1
        // passes through the second half of the condition.
        EXPECT_TRUE(syntax_error_seen || c.messages.empty()) << c.what;
        TearDown();
    }
    SetUp();
}

// The second declaration lacks the whitespace after its keyword, which gives the general section 1
// message and not the one about the list. INITIAL is condition 1, and the bad line uses up no
// number, so A and B get 2 and 3.
TEST_F(Parser, DeclarationsBeforeASectionOneErrorStayDeclared) {
    token_list t;
    t.declaration("%s A").token(SCDECL).token('\n').declaration("%x B").section_end().rule("a");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(messages, error_at(1, "unknown error processing section 1"));
    EXPECT_EQ(lookup_start_condition("A"), 2);
    EXPECT_EQ(lookup_start_condition("B"), 3);
}

// A was already on the list when the '>' came in place of a name, so rule 1 is filed under A only.
// Had the list been cleared, the rule would have gone to INITIAL as well.
TEST_F(Parser, RecoveryAfterAPrefixErrorKeepsTheNamesBeforeIt) {
    token_list t;
    t.declaration("%s A").section_end();
    t.token('<').name("A").token(',').token('>').rule("a");
    ASSERT_EQ(parse(t), 0);
    EXPECT_EQ(rules_reached(sc_start[2]), (std::set<int32_t>{1, 2}));
    EXPECT_EQ(rules_reached(sc_start[1]), (std::set<int32_t>{2}));
}

// With all parentheses open, the stack holds the six entries, k opening ones, the expression and
// the first closing one. Depth 142 peaks at exactly 150 and is accepted; 143 would need 151, and
// the parse returns 1 without a message.
TEST_F(Parser, StackOfOneHundredFiftyEntriesFailsOnTheNextPush) {
    // Below the parentheses the stack holds six entries (start, initlex, sect1, sect1end, sect2,
    // initforrule); k parentheses around a character peak at k + 8 with the closing one.
    for (int32_t depth : {142, 143}) {
        SetUp();
        token_list t;
        t.section_end();
        for (int32_t i = 0; i < depth; ++i)
            t.token('(');
        t.pattern_tokens("a");
        for (int32_t i = 0; i < depth; ++i)
            t.token(')');
        t.token('\n');
        EXPECT_EQ(parse(t), depth == 142 ? 0 : 1) << depth;
        EXPECT_EQ(messages, "") << depth;
        TearDown();
    }
    SetUp();
}

// Random token streams, mostly shaped like a specification: every parse ends, accepted or failed,
// and an accepted one always ends with the default rule filed under every start condition.
TEST_F(Parser, RandomTokenStreamsEndAndKeepTheDefaultRuleLast) {
    // Repeated entries act as weights: CHAR is drawn 3 times in 27 and the newline twice, so that
    // rules have some content and also come to an end.
    const int32_t pattern_tokens[] = {CHAR, CHAR, CHAR, '*', '+',  '?',    '|',  '/',  '$',
                                      '(',  ')',  '[',  ']', '^',  '-',    '{',  '}',  ',',
                                      '"',  '.',  '<',  '>', NAME, NUMBER, '\n', '\n', PREVCCL};
    const int32_t section1_tokens[] = {SCDECL, XSCDECL, WHITESPACE, NAME, '\n', CHAR};
    // A fixed seed gives the same 400 streams on each run, so the round number in a failure is
    // enough to find its stream again.
    uint32_t seed = 12345;
    // A linear congruential generator on unsigned arithmetic, where wrapping is well defined. The
    // result is taken from the upper 16 bits because the low bits of such a generator repeat after
    // short periods.
    auto next_random = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    int32_t accepted = 0;
    for (int32_t round = 0; round < 400; ++round) {
        SetUp();
        token_list t;
        int32_t names = 0;
        // Names are numbered within a round, so no two are alike. Numbers run from 0 to 3, which
        // makes both valid and reversed repetition bounds possible, and characters come from 'a'
        // to 'c'.
        auto add = [&](int32_t code) {
            if (code == NAME)
                t.name(std::string("N").append(std::to_string(++names)));
            else if (code == PREVCCL)
                t.token(PREVCCL, 1);
            else
                t.token(code, code == NUMBER ? static_cast<int32_t>(next_random(4))
                                             : static_cast<int32_t>('a' + next_random(3)));
        };
        for (uint32_t i = next_random(6); i > 0; --i)
            add(section1_tokens[next_random(std::size(section1_tokens))]);
        // One stream in eight, on average, has no section end, so pattern tokens also turn up
        // where declarations are expected.
        if (next_random(8) != 0)
            t.section_end();
        for (uint32_t i = next_random(40); i > 0; --i)
            add(pattern_tokens[next_random(std::size(pattern_tokens))]);
        // Half of the streams may stop in the middle of a rule, which tests the end of input
        // during a pattern or during recovery.
        if (next_random(2) != 0)
            t.token('\n');
        int32_t result = parse(t, next_random(2) == 0 ? 0 : -1);
        ASSERT_TRUE(result == 0 || result == 1) << round;
        if (result == 0) {
            ++accepted;
            // The default rule is the last one filed, so its number equals rule_count whatever
            // errors came before it.
            for (int32_t i = 1; i <= sc_count; ++i)
                EXPECT_EQ(rules_reached(sc_start[i]).count(rule_count), 1u) << round;
        }
        TearDown();
    }
    // Without at least one accepted stream, the check on the default rule would never have run and
    // the test would pass without showing anything.
    EXPECT_GT(accepted, 0);
    SetUp();
}

} // namespace
