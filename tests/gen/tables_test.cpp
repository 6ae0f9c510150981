// Table output: the compressed tables (markers resolved, templates as state numbers, element
// types), the accepting tables with and without -r, the class maps with their -T listings, and
// the full-speed transition structures, each from a small hand-made DFA and packed store.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/support.h"
#include "tests/common/test_support.h"

namespace {

using test_support::read_stream;
using test_support::table_numbers;

// Options and stores are globals shared by all the tests, so the fixture puts them back before
// each one. A test then fills in just the stores that its writer reads and compares the text in a
// temporary stream.
class TableOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        scanner_output = std::tmpfile();
        ASSERT_NE(scanner_output, nullptr);
        reset_gen();
        // Tests switch options on and do not switch them off again; without this a later test
        // would write another table form.
        opt_full_table = opt_full_speed = opt_reject = opt_trace = opt_case_fold = false;
        opt_use_ecs = opt_use_meta_ecs = false;
        end_of_buffer_state = 0;
        test_support::reset_table_stores();
        init_compression();
    }
    void TearDown() override { std::fclose(scanner_output); }
    static std::string written() { return read_stream(scanner_output); }

    // Four states over three classes, one start condition (states 1 and 2), rule 2 accepted by
    // state 3; the jam state 5 at base 7 and one template (state 6), entered by hand.
    static void make_small_store() {
        // Three classes, so a state's moves lie in the three cells after its base.
        num_equiv_classes = 3;
        dfa_count = 4;
        sc_count = 1;
        rule_count = 2;
        // The jam state counts as one of the two, so the last state number is dfa_count +
        // template_count = 6 and the b and d tables have 7 elements.
        template_count = 2;
        jam_state = 5;
        jam_base = 7;
        highest_used_cell = 10;
        // State 2 accepts rule 1 here, yet the tables must show -2 for it, because states 1 and 2
        // are the start states.
        const int32_t accepting[] = {0, 0, 1, 2, 0};
        // State 2 has the marker in place of a base; the writer must turn it into jam_base, 7.
        const int32_t bases[] = {0, 0, JAM_MARKER, 2, 0, 7, 3};
        // Covers each kind of default: the marker becomes jam state 5, -1 means the first template
        // and becomes state 6, and 3 is a plain state. The template's 99 is a value that must not
        // appear in the output, where 5 is expected.
        const int32_t defaults[] = {0, JAM_MARKER, JAM_MARKER, -1, 3, -32767, 99};
        // Cell 3 has check 0 and so belongs to no state. Cell 2 belongs to state 1 but has next
        // state 0, which is a different case.
        const int32_t checks[] = {0, 1, 1, 0, 3, 6, 6, 6, 5, 5, 5};
        const int32_t nexts[] = {0, 3, 0, 0, 4, 2, 2, 2, 0, 0, 0};
        // States 5 and 6 have a base and a default but no accepting entry, hence the narrower
        // bound for dfa_accepting.
        for (int32_t i = 1; i <= 6; ++i) {
            base[i] = bases[i];
            def[i] = defaults[i];
            if (i <= 4)
                dfa_accepting[i] = accepting[i];
        }
        for (int32_t p = 1; p <= 10; ++p) {
            chk[p] = checks[p];
            nxt[p] = nexts[p];
        }
    }
};

// Every replacement is visible in one output: b[2] is 7, d[3] is 6, d[6] is 5, and each next state
// of 0 in n is written as 5. The checks in c stay as stored.
TEST_F(TableOutput, CompressedTablesResolveJamMarkersAndTemplates) {
    make_small_store();
    write_compressed_tables(finished_tables());
    EXPECT_EQ(written(),
              "#define YY_JAM 5\n"
              "#define YY_JAM_BASE 7\n"
              "static char l[6] =\n    {   0,\n"
              "       -2,   -2,    2,    0,    0\n    } ;\n\n"
              "static short int b[7] =\n    {   0,\n"
              "        0,    7,    2,    0,    7,    3\n    } ;\n\n"
              "static short int d[7] =\n    {   0,\n"
              "        5,    5,    6,    3,-32767,    5\n    } ;\n\n"
              "static short int n[11] =\n    {   0,\n"
              "        3,    5,    5,    4,    2,    2,    2,    5,    5,    5\n    } ;\n\n"
              "static short int c[11] =\n    {   0,\n"
              "        1,    1,    0,    3,    6,    6,    6,    5,    5,    5\n    } ;\n\n");
    // State 3's default of -1 is the only reference to a template.
    EXPECT_EQ(template_uses, 1);
    // Only cell 3 counts as empty; cell 2 also leads to the jam state, but its check is 1.
    EXPECT_EQ(empty_table_entries, 1);
}

TEST_F(TableOutput, StoreTablesWidenWhenAValueDoesNotFitAShort) {
    // Few cells but a state number beyond a short in "d" and in "c": those two tables become
    // long, the others keep the short type that the table sizes give them.
    make_small_store();
    // Each value goes into a different store, so b and n show that one wide table does not widen
    // its neighbours.
    def[4] = 40000;
    chk[1] = 40000;
    write_compressed_tables(finished_tables());
    std::string text = written();
    EXPECT_NE(text.find("static short int b[7]"), std::string::npos);
    EXPECT_NE(text.find("static long int d[7]"), std::string::npos);
    EXPECT_NE(text.find("static short int n[11]"), std::string::npos);
    EXPECT_NE(text.find("static long int c[11]"), std::string::npos);
    // The numbers include the leading 0 element, so index 4 is state 4.
    EXPECT_EQ(table_numbers(text, "static long int d[7]")[4], 40000);
}

TEST_F(TableOutput, MetaClassesAddTheTemplateMacroAndTheMTable) {
    make_small_store();
    opt_use_meta_ecs = opt_trace = true;
    // A positive entry opens a meta-class and a negative one joins the class of that number, so 1,
    // 2, -2 must be written as 1, 2, 2.
    meta_prev[1] = 1;
    meta_prev[2] = 2;
    meta_prev[3] = -2;
    testing::internal::CaptureStderr();
    write_compressed_tables(finished_tables());
    std::string trace = testing::internal::GetCapturedStderr();
    std::string text = written();
    // The template macro is the number of the first template, one above the jam state.
    EXPECT_NE(text.find("#define YY_JAM_BASE 7\n#define YY_TEMPLATE 6\nstatic char l[6]"),
              std::string::npos);
    EXPECT_NE(text.find("static char m[4] =\n    {   0,\n        1,    2,    2\n    } ;\n\n"
                        "static short int b[7]"),
              std::string::npos);
    // State 4 accepts nothing and gets no trace line.
    EXPECT_EQ(trace, "state # 1 accepts: [-2]\nstate # 2 accepts: [-2]\nstate # 3 accepts: [2]\n"
                     "\n\nMeta-Equivalence Classes:\n1 = 1\n2 = 2\n3 = 2\n");
}

// Without -r the largest value in l is a rule number, so 127 still fits a char and 128 does not.
// With -r, l holds positions in the list table: 126 entries end at position 127, and 127 entries
// end at 128, which needs a short.
TEST_F(TableOutput, AcceptingTableTypeFollowsTheRuleCount) {
    struct Case {
        int32_t rules;
        bool reject;
        int32_t list_length;
        const char *header;
    };
    const Case cases[] = {
        {127, false, 1, "static char l["},       {128, false, 1, "static short int l["},
        {40000, false, 1, "static long int l["}, // rule numbers beyond a short are not wrapped
        {100, true, 126, "static char l["},      {100, true, 127, "static short int l["},
    };
    for (const Case &c : cases) {
        // Each case needs an empty stream and fresh stores, since the header is searched for in
        // the whole text.
        SetUp();
        make_small_store();
        rule_count = c.rules;
        opt_reject = c.reject;
        // Accepting lists are read from index 1, hence the extra element at the front.
        std::vector<int32_t> list(static_cast<size_t>(c.list_length) + 1, 1);
        dfa_accepting[3] = c.rules;
        dfa_accepting_size[3] = c.list_length;
        dfa_accepting_list[3] = list.data();
        write_compressed_tables(finished_tables());
        std::string text = written();
        EXPECT_NE(text.find(c.header), std::string::npos)
            << c.rules << " rules, " << c.list_length << " entries:\n"
            << text.substr(0, 200);
        if (!c.reject) {
            EXPECT_EQ(table_numbers(text, c.header)[3], c.rules);
        }
        // The list belongs to a vector that ends with this pass of the loop, so the global pointer
        // to it must be cleared.
        dfa_accepting_list[3] = nullptr;
        dfa_accepting_size[3] = 0;
    }
}

TEST_F(TableOutput, RejectListsGiveEachStateItsStartInA) {
    make_small_store();
    opt_reject = opt_trace = true;
    // State 2 accepts 1 and 2, state 3 accepts 2; states 1 and 4 accept nothing.
    std::vector<int32_t> two = {0, 1, 2}, one = {0, 2};
    dfa_accepting_size[2] = 2;
    dfa_accepting_list[2] = two.data();
    dfa_accepting_size[3] = 1;
    dfa_accepting_list[3] = one.data();
    testing::internal::CaptureStderr();
    write_compressed_tables(finished_tables());
    std::string trace = testing::internal::GetCapturedStderr();
    std::string text = written();
    // The lists are laid end to end: state 2 gives 1 and 2 at positions 1 and 2, and state 3 gives
    // 2 at position 3.
    EXPECT_NE(text.find("static char a[4] =\n    {   0,\n        1,    2,    2\n    } ;\n\n"),
              std::string::npos);
    // Start states still show -2; state 4's empty list starts where the end of "a" is.
    EXPECT_EQ(table_numbers(text, "static char l[7]"),
              (std::vector<int64_t>{0, -2, -2, 3, 4, 4, 4}));
    // The trace shows the real rules of state 2, although its entry in l is -2.
    EXPECT_EQ(trace, "state # 2 accepts: [1], [2]\nstate # 3 accepts: [2]\n");
    // The lists are locals of this test, so no pointer to them may stay in the stores.
    for (int32_t i = 2; i <= 3; ++i) {
        dfa_accepting_list[i] = nullptr;
        dfa_accepting_size[i] = 0;
    }
}

// With no rule accepted, the list table holds just its leading 0 but is still declared with two
// elements, and every state other than the start states begins at position 1.
TEST_F(TableOutput, RejectWithoutAnyAcceptingListDeclaresATwoElementA) {
    make_small_store();
    opt_reject = true;
    write_compressed_tables(finished_tables());
    std::string text = written();
    EXPECT_NE(text.find("#define YY_JAM_BASE 7\nstatic char a[2] =\n    {   0,\n    } ;\n\n"),
              std::string::npos);
    EXPECT_EQ(table_numbers(text, "static char l[7]"),
              (std::vector<int64_t>{0, -2, -2, 1, 1, 1, 1}));
}

TEST_F(TableOutput, FullTableWritesOnlyTheMacrosTheAcceptingAndTheClassTables) {
    make_small_store();
    opt_full_table = true;
    opt_use_ecs = true;
    // State 3 would otherwise show rule 2; as the end-of-buffer state it must show -3, its own
    // number negated.
    end_of_buffer_state = 3;
    for (int32_t ch = 1; ch <= CHARSET_SIZE; ++ch)
        equiv_class_of[ch] = ch == 1 ? 1 : -1;
    write_compressed_tables(finished_tables());
    std::string text = written();
    std::string expected = "#define YY_JAM 0\n#define YY_JAM_BASE 5\n"
                           "static char l[6] =\n    {   0,\n"
                           "       -2,   -2,   -3,    0,    0\n    } ;\n\n"
                           "static char e[128] =\n";
    // The jam macros differ from the compressed form: YY_JAM is 0, and YY_JAM_BASE is 5, the jam
    // state's number in this store, not its base 7.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    EXPECT_EQ(text.find("b["), std::string::npos);
    EXPECT_EQ(text.find("c["), std::string::npos);
}

TEST_F(TableOutput, CaseFoldingGivesUpperCaseTheLowerCaseClass) {
    opt_use_ecs = opt_case_fold = opt_trace = true;
    for (int32_t ch = 1; ch <= CHARSET_SIZE; ++ch)
        equiv_class_of[ch] = ch == 1 ? 1 : -1;
    // The letters cover a class opened by its first member (a), a member with a negative sign (b)
    // and a class of its own (z). B must get 2, not -2, and C keeps class 1 because c does.
    equiv_class_of['a'] = 2;
    equiv_class_of['b'] = -2;
    equiv_class_of['z'] = 3;
    testing::internal::CaptureStderr();
    write_class_table();
    std::string trace = testing::internal::GetCapturedStderr();
    std::vector<int64_t> e = table_numbers(written(), "static char e[128]");
    ASSERT_EQ(e.size(), 128u);
    EXPECT_EQ(e['A'], 2);
    EXPECT_EQ(e['B'], 2);
    EXPECT_EQ(e['Z'], 3);
    EXPECT_EQ(e['a'], 2);
    EXPECT_EQ(e['C'], 1);
    EXPECT_EQ(equiv_class_of['b'], -2)
        << "the output leaves the class map as the numbering made it";

    std::string header = "\n\nEquivalence Classes:\n\n";
    ASSERT_EQ(trace.substr(0, header.size()), header);
    // The listing runs down the columns: row r holds the codes r, r + 16, r + 32 and so on, which
    // makes 16 rows of up to eight entries.
    std::istringstream lines(trace.substr(header.size()));
    std::vector<std::string> listing;
    for (std::string line; std::getline(lines, line);)
        listing.push_back(line);
    ASSERT_EQ(listing.size(), 16u);
    EXPECT_EQ(listing[0],
              "^A = 1 \t^Q = 1 \t ! = 1 \t 1 = 1 \t A = 2 \t Q = 1 \t a = 2 \t q = 1 \t");
    // The last entry is code 127, listed as ^@.
    EXPECT_EQ(listing[14],
              "^O = 1 \t^_ = 1 \t / = 1 \t ? = 1 \t O = 1 \t _ = 1 \t o = 1 \t^@ = 1 \t");
    // One entry fewer than the other row ends checked here, because the eighth code would be 128,
    // past the end of the character set.
    EXPECT_EQ(listing[15], "^P = 1 \t   = 1 \t 0 = 1 \t @ = 1 \t P = 1 \t ` = 1 \t p = 1 \t");
}

// Full-speed blocks for states 0 to 3 over three classes, placed as the DFA construction does.
class FullSpeedOutput : public TableOutput {
  protected:
    // Each row lists the target states of one state by class, 0 for no move. The order matters:
    // state 0 goes in first, then the states in rising order, and the jam state last.
    static void place_states(int32_t classes, const std::vector<std::vector<int32_t>> &rows) {
        opt_full_speed = true;
        num_equiv_classes = classes;
        // Runs again after SetUp because the table form and the class count have changed since.
        init_compression();
        std::vector<int32_t> empty(128, 0);
        place_full_speed_state(empty.data(), 0, 0);
        dfa_count = static_cast<int32_t>(rows.size());
        // Rows count states and classes from 0, the stores from 1, hence the shifts by one.
        for (int32_t s = 1; s <= dfa_count; ++s) {
            std::vector<int32_t> row(128, 0);
            int32_t count = 0;
            for (size_t y = 0; y < rows[static_cast<size_t>(s - 1)].size(); ++y) {
                row[y + 1] = rows[static_cast<size_t>(s - 1)][y];
                count += row[y + 1] != 0 ? 1 : 0;
            }
            place_full_speed_state(row.data(), s, count);
        }
        compress_templates(dfa_count);
        place_jam_state(dfa_count);
    }
};

TEST_F(FullSpeedOutput, TransitionPairsPointAtTargetsPseudoStateAndAcceptingNumbers) {
    sc_count = 1;
    // State 1: class 1 to 3; state 2: class 1 to 3, class 2 to 2; state 3: nothing.
    place_states(3, {{3, 0, 0}, {3, 2, 0}, {0, 0, 0}});
    // The expected offsets below follow from these positions, so a change in placement stops the
    // test here and not in a long text difference.
    ASSERT_EQ(base[1], 3);
    ASSERT_EQ(base[2], 6);
    ASSERT_EQ(base[3], 10);
    ASSERT_EQ(highest_used_cell, 16);
    dfa_accepting[2] = 2; // a start state: still -2
    dfa_accepting[3] = 1;
    write_full_speed_tables(finished_tables());
    // Offsets are relative: state 1 at 3 reaches state 3 at 10 with 7, and state 2 at 6 reaches it
    // with 4 and itself with 0. The entry before each base holds the accepting number. The entry
    // at each base leads to entry 18: 1 + 17, 3 + 15, 6 + 12 and 10 + 8.
    EXPECT_EQ(written(),
              "static struct yy_trans_info yy_transition[20] =\n    {\n"
              "      0,    -2,      0,    17,      0,    -2,      0,    15,      1,     7,\n"
              "      0,    -2,      0,    12,      1,     4,      2,     0,      0,     1,\n"
              "      0,     8,      0,     0,      0,     0,      0,     0,      0,     0,\n"
              "      0,     0,      0,     0,      4,    -3,      1,     0,    };\n\n"
              "static struct yy_trans_info *yy_state_ptr[3] =\n    {\n"
              "    &yy_transition[1],\n    &yy_transition[3],\n    &yy_transition[6],\n"
              "    };\n");
}

TEST_F(FullSpeedOutput, EquivalenceClassesAddTheClassTable) {
    sc_count = 1;
    opt_use_ecs = true;
    for (int32_t ch = 1; ch <= CHARSET_SIZE; ++ch)
        equiv_class_of[ch] = ch == 1 ? 1 : -1;
    // Three states without moves and a single class give the smallest layout, where the declared
    // size is most easily too short.
    place_states(1, {{0}, {0}, {0}});
    write_full_speed_tables(finished_tables());
    std::string text = written();
    // State 0 at base 1, states 1 to 3 at 3, 5 and 7, one jam cell: E = 9. E + 3 entries are
    // written, so a single class still declares room for all of them.
    EXPECT_NE(text.find("yy_transition[12] =\n"), std::string::npos);
    // Two pairs on the last line of yy_transition; the class table still starts cleanly.
    EXPECT_NE(text.find("    };\nstatic char e[128] =\n    {   0,\n        1,    1,"),
              std::string::npos)
        << text;
}

} // namespace

// The output reads the construction's stores and leaves them as they were, so writing the
// tables a second time gives the same text: markers are resolved in copies, the full-speed
// reserved cells at the point of writing, the class map's signs and case folding per entry.
TEST_F(FullSpeedOutput, WritingTheTablesLeavesTheStoresAsBuilt) {
    // Reads the stores directly, not through the writers. Both loops go past the last used entry,
    // so that a write just beyond the end is noticed too.
    auto snapshot = [] {
        std::vector<int32_t> all;
        for (int32_t i = 0; i <= dfa_count + template_count + 1; ++i)
            all.insert(all.end(), {base[i], def[i]});
        for (int32_t p = 0; p <= highest_used_cell + 2; ++p)
            all.insert(all.end(), {chk[p], nxt[p]});
        all.insert(all.end(), equiv_class_of, equiv_class_of + CHARSET_SIZE + 1);
        return all;
    };
    opt_use_ecs = opt_case_fold = true;
    // Only a lies outside class 1. Folding writes class 2 for A while the map must keep -1 there.
    for (int32_t ch = 1; ch <= CHARSET_SIZE; ++ch)
        equiv_class_of[ch] = ch == 'a' ? 2 : (ch == 1 ? 1 : -1);
    // The compressed form comes first because place_states turns opt_full_speed on and leaves it
    // on.
    for (bool full_speed : {false, true}) {
        SCOPED_TRACE(full_speed ? "full speed" : "compressed");
        if (full_speed) {
            sc_count = 1;
            place_states(3, {{3, 0, 0}, {3, 2, 0}, {0, 0, 0}});
        } else {
            make_small_store();
        }
        std::vector<int32_t> before = snapshot();
        std::string texts[2];
        // The counters of the data writer are not reset between the two passes, so equal texts
        // also show that the first pass left them ready for the next table.
        for (std::string &text : texts) {
            std::fclose(scanner_output);
            scanner_output = std::tmpfile();
            if (full_speed)
                write_full_speed_tables(finished_tables());
            else
                write_compressed_tables(finished_tables());
            text = written();
        }
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_EQ(snapshot(), before);
    }
}
