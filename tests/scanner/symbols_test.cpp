// Symbol tables: the hash, chaining within a bucket, failed lookups, repeated definitions, and
// start-condition declaration with its macro lines, NFA start states, growth and the fatal repeat.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "classes/classes.h"
#include "driver/driver.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "tests/common/test_support.h"

namespace {

using test_support::read_stream;

// Empty tables, fresh front-end stores, and the macro lines captured.
class SymbolTables : public ::testing::Test {
  protected:
    // Clears what the tests measure against: the reallocation counter must start at zero for the
    // growth test, and the bucket and state numbers checked below hold only when the stores start
    // empty. The temporary file receives the #define lines that declare_start_condition writes.
    void SetUp() override {
        opt_use_ecs = false;
        syntax_error_seen = false;
        num_reallocations = 0;
        test_support::reset_front_end_stores();
        scanner_output = std::tmpfile();
        ASSERT_NE(scanner_output, nullptr);
    }
    void TearDown() override { std::fclose(scanner_output); }
};

TEST_F(SymbolTables, HashDoublesAndAddsEachCharacterModuloTheSize) {
    // These values fit a table size of 101. For "ab" the steps are 97, then 2 * 97 + 98 = 292, and
    // 292 - 202 leaves 90. For "am" they end in 2 * 97 + 109 = 303, which is 3 * 101 and so gives
    // 0.
    EXPECT_EQ(symbol_hash("ab", SYMBOL_TABLE_SIZE), 90);
    EXPECT_EQ(symbol_hash("", SYMBOL_TABLE_SIZE), 0);
    EXPECT_EQ(symbol_hash("am", SYMBOL_TABLE_SIZE), 0);
    // A long text keeps the remainder at every step instead of overflowing.
    std::string long_text(400, '\x7f');
    // Without the remainder at each step the sum would pass INT32_MAX at the 25th character. 0x7f
    // stays positive whether char is signed or not, so this loop needs no cast.
    int32_t expected = 0;
    for (char c : long_text)
        expected = (2 * expected + c) % SYMBOL_TABLE_SIZE;
    EXPECT_EQ(symbol_hash(long_text.c_str(), SYMBOL_TABLE_SIZE), expected);
}

TEST_F(SymbolTables, TwoNamesInOneBucketAreBothFoundNewestFirst) {
    // "am" and "bk" both hash to bucket 0.
    install_definition("am", "[a-m]");
    install_definition("bk", "[b-k]");
    EXPECT_STREQ(lookup_definition("am"), "[a-m]");
    EXPECT_STREQ(lookup_definition("bk"), "[b-k]");
    // The hash is used directly as the index. A new entry goes in at the head of its chain, so
    // "bk", installed later, comes before "am", and the null after "am" shows that nothing else is
    // in the bucket.
    symbol_entry *head = definition_table[0];
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->name, "bk");
    ASSERT_NE(head->next, nullptr);
    EXPECT_STREQ(head->next->name, "am");
    EXPECT_EQ(head->next->next, nullptr);
}

// Zero means "not found" for class texts and start conditions, so it cannot serve as a stored
// number. A definition has text instead and reports absence with a null pointer.
TEST_F(SymbolTables, FailedLookupsGiveNullOrZero) {
    install_class_text("[abc]", 3);
    EXPECT_EQ(lookup_class_text("[abc]"), 3);
    EXPECT_EQ(lookup_class_text("[abd]"), 0);
    EXPECT_EQ(lookup_definition("D"), nullptr);
    EXPECT_EQ(lookup_start_condition("A"), 0);
    // The lower-level search gives back an entry with empty fields, not a null pointer, so its
    // callers can read a field without testing the result first.
    const symbol_entry *empty = symbol_find("nothing", sc_table, SYMBOL_TABLE_SIZE);
    EXPECT_EQ(empty->name, nullptr);
    EXPECT_EQ(empty->text_value, nullptr);
    EXPECT_EQ(empty->int_value, 0);
}

TEST_F(SymbolTables, AddingAnEqualNameChangesNothing) {
    char name[] = "x", first[] = "1", second[] = "2";
    EXPECT_EQ(symbol_add(name, first, 7, definition_table, SYMBOL_TABLE_SIZE), 0);
    // The result is 0 for a new name and -1 for one already present. A refused call must leave
    // both the text and the number of the old entry alone, which is why both differ here.
    EXPECT_EQ(symbol_add(name, second, 8, definition_table, SYMBOL_TABLE_SIZE), -1);
    const symbol_entry *e = symbol_find("x", definition_table, SYMBOL_TABLE_SIZE);
    EXPECT_STREQ(e->text_value, "1");
    EXPECT_EQ(e->int_value, 7);
}

TEST_F(SymbolTables, NameDefinedTwiceKeepsTheFirstText) {
    line_number = 4;
    install_definition("D", "[0-9]");
    testing::internal::CaptureStderr();
    // install_definition turns the refusal of a repeated name into a syntax error and returns,
    // unlike a repeated start condition, which ends the program.
    install_definition("D", "[a-z]");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Syntax error at line 4:  name defined twice\n");
    EXPECT_TRUE(syntax_error_seen);
    EXPECT_STREQ(lookup_definition("D"), "[0-9]");
}

TEST_F(SymbolTables, StartConditionsGetMacrosNumbersAndTwoStartStates) {
    declare_start_condition("INITIAL", false);
    declare_start_condition("A", false);
    declare_start_condition("B", true);
    // The macro value is twice the condition's number less one: INITIAL is number 1 and gets 0, A
    // is 2 and gets 2, B is 3 and gets 4.
    EXPECT_EQ(read_stream(scanner_output), "#define INITIAL 0\n#define A 2\n#define B 4\n");
    EXPECT_EQ(sc_count, 3);
    EXPECT_EQ(lookup_start_condition("INITIAL"), 1);
    EXPECT_EQ(lookup_start_condition("A"), 2);
    EXPECT_EQ(lookup_start_condition("B"), 3);
    // Condition n owns NFA states 2n - 1 and 2n, the second for the beginning of a line, so A,
    // number 2, has 3 and 4. This holds only while no other state has been created before the
    // declarations.
    EXPECT_EQ(sc_start[2], 3);
    EXPECT_EQ(sc_bol_start[2], 4);
    EXPECT_EQ(sc_exclusive[2], 0);
    EXPECT_EQ(sc_exclusive[3], 1);
    for (int32_t s = 1; s <= 6; ++s)
        EXPECT_EQ(nfa_sym[s], NFA_EPSILON) << s;
    EXPECT_EQ(nfa_epsilon_count, 6);
}

TEST_F(SymbolTables, FortiethConditionGrowsEveryPerConditionArrayByForty) {
    char name[16];
    // Numbers start at 1 and slot 0 stays unused, so 39 conditions fill a capacity of 40 and the
    // next one needs slot 40, which does not exist yet.
    for (int32_t i = 1; i <= 39; ++i) {
        std::snprintf(name, sizeof name, "S%d", i);
        declare_start_condition(name, i % 2 == 0);
    }
    EXPECT_EQ(sc_capacity, 40);
    EXPECT_EQ(num_reallocations, 0);
    declare_start_condition("S40", false);
    EXPECT_EQ(sc_capacity, 80);
    // The counter rises by one for the whole group of arrays, not once for each of them.
    EXPECT_EQ(num_reallocations, 1);
    // Entries written before the growth must survive it. S40 is even but was declared as not
    // exclusive, hence the i < 40 in the last check.
    for (int32_t i = 1; i <= 40; ++i) {
        EXPECT_EQ(sc_start[i], 2 * i - 1);
        EXPECT_EQ(sc_bol_start[i], 2 * i);
        EXPECT_EQ(sc_exclusive[i], i % 2 == 0 && i < 40 ? 1 : 0);
    }
    active_sc_list[79] = 5; // the parser's list grew with them
    EXPECT_EQ(active_sc_list[79], 5);
}

using SymbolTablesDeathTest = SymbolTables;

TEST_F(SymbolTablesDeathTest, StartConditionDeclaredTwiceIsFatalAfterItsMacro) {
    // This A is number 1 with macro value 0. The repeat prints 2, so the count has already
    // advanced and the macro has been written by the time the duplicate is noticed.
    declare_start_condition("A", false);
    // The macro line goes to standard error here, so that its order against the report shows.
    EXPECT_EXIT(
        {
            scanner_output = stderr;
            declare_start_condition("A", true);
        },
        ::testing::ExitedWithCode(1), "^#define A 2\nqarn: start condition A declared twice\n$");
}

} // namespace
