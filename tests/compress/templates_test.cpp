// Row compression: when a row is entered whole, against a proto or against a template, how the
// proto list is kept in most-recently-used order and reuses its slots, and how templates split
// the symbols into meta-equivalence classes and are entered over them.
#include <gtest/gtest.h>

#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "support/support.h"
#include "tests/common/test_support.h"

namespace {

using Row = std::vector<int32_t>;

// Rows of n symbols, symbol i leading to 100 + i: every transition to a different state.
Row distinct_row(int32_t n) {
    Row row(static_cast<size_t>(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i)
        row[static_cast<size_t>(i)] = 100 + i;
    return row;
}

// The first `common_count` symbols go to `common`, the rest to distinct states.
Row row_with_common(int32_t n, int32_t common, int32_t common_count) {
    Row row = distinct_row(n);
    for (int32_t i = 1; i <= common_count; ++i)
        row[static_cast<size_t>(i)] = common;
    return row;
}

// States that own cells in the packed store, counted for one state.
int32_t cells_of(int32_t state) {
    int32_t count = 0;
    for (int32_t p = 1; p <= highest_used_cell; ++p)
        count += chk[p] == state ? 1 : 0;
    return count;
}

std::vector<int32_t> proto_order() {
    std::vector<int32_t> order;
    for (int32_t p = proto_first; p != 0; p = proto_next[p])
        order.push_back(p);
    return order;
}

class RowCompression : public ::testing::Test {
  protected:
    void SetUp() override { reset(60, false); }
    static void reset(int32_t classes, bool meta) {
        opt_use_meta_ecs = meta;
        opt_full_speed = opt_full_table = false;
        num_equiv_classes = classes;
        num_reallocations = 0;
        test_support::reset_table_stores();
        dfa_count = 20;
        init_compression();
    }
    static void compress(const Row &row, int32_t state, int32_t common, int32_t common_count) {
        int32_t count = 0;
        for (size_t i = 1; i < row.size(); ++i)
            count += row[i] != 0 ? 1 : 0;
        compress_state(row.data(), state, count, common, common_count);
    }
};

TEST_F(RowCompression, SparseRowIsEnteredWholeWithoutConsultingProtos) {
    // With 127 symbols: 19 transitions (1900 < 1905) skip the protos; 20 (2000) consult them,
    // and with no proto close enough the row becomes the first proto.
    struct Case {
        int32_t transitions;
        int32_t protos_after;
    };
    for (Case c : {Case{19, 0}, Case{20, 1}}) {
        reset(CHARSET_SIZE, false);
        Row row(CHARSET_SIZE + 1, 0);
        for (int32_t i = 1; i <= c.transitions; ++i)
            row[static_cast<size_t>(i)] = 100 + i;
        compress(row, 3, 101, 1);
        EXPECT_EQ(proto_count, c.protos_after) << c.transitions << " transitions";
        EXPECT_EQ(def[3], JAM_MARKER);
        EXPECT_EQ(cells_of(3), c.transitions);
    }
}

TEST_F(RowCompression, RowDominatedByOneTargetMakesATemplate) {
    // 40 of 60 transitions to state 9: 4000 >= 3600.
    Row row = row_with_common(60, 9, 40);
    compress(row, 3, 9, 40);
    EXPECT_EQ(template_count, 1);
    EXPECT_EQ(def[3], -1);
    EXPECT_EQ(cells_of(3), 20) << "only the transitions that differ from the template";
    EXPECT_EQ(proto_count, 1);
    EXPECT_EQ(proto_state[proto_first], -1);
    EXPECT_EQ(proto_common[proto_first], 9);
    for (int32_t i = 1; i <= 60; ++i)
        EXPECT_EQ(template_rows[60 + i], 9) << "every symbol the state uses leads to 9";
}

TEST_F(RowCompression, RowWithoutADominantTargetBecomesAProto) {
    Row row = row_with_common(60, 9, 30);
    compress(row, 3, 9, 30);
    EXPECT_EQ(template_count, 0);
    EXPECT_EQ(proto_count, 1);
    EXPECT_EQ(proto_state[proto_first], 3);
    EXPECT_EQ(proto_common[proto_first], 0) << "30 of 60 is not more than half";
    EXPECT_EQ(def[3], JAM_MARKER);
    EXPECT_EQ(cells_of(3), 60);
}

TEST_F(RowCompression, CloseRowIsEnteredAsItsDifferenceAgainstTheFirstProto) {
    Row first = row_with_common(60, 9, 30);
    compress(first, 3, 9, 30);
    Row close = first;
    for (int32_t i = 41; i <= 45; ++i)
        close[static_cast<size_t>(i)] = 7;
    compress(close, 4, 9, 30);
    EXPECT_EQ(def[4], 3);
    EXPECT_EQ(cells_of(4), 5);
    EXPECT_EQ(proto_count, 1) << "500 < 1200: not saved";
    EXPECT_EQ(proto_order(), std::vector<int32_t>{1});
}

TEST_F(RowCompression, FifteenDifferencesEnterAgainstTheBestProtoAndSaveANewOne) {
    Row older = row_with_common(60, 9, 30);
    compress(older, 3, 9, 30); // slot 1
    Row newer(61, 0);
    for (int32_t i = 1; i <= 60; ++i)
        newer[static_cast<size_t>(i)] = 200 + i;
    compress(newer, 4, 201, 1); // slot 2, in front
    ASSERT_EQ(proto_order(), (std::vector<int32_t>{2, 1}));

    // 15 differences from slot 1, 60 from slot 2: the scan finds slot 1 (1500 <= 3000).
    Row row = older;
    for (int32_t i = 46; i <= 60; ++i)
        row[static_cast<size_t>(i)] = 7;
    compress(row, 5, 9, 30);
    EXPECT_EQ(def[5], 3);
    EXPECT_EQ(cells_of(5), 15);
    EXPECT_EQ(proto_count, 3) << "1500 >= 1200: saved as a new proto";
    EXPECT_EQ(proto_state[3], 5);
    EXPECT_EQ(proto_order(), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(proto_last, 2);
}

TEST_F(RowCompression, DominantTargetTriesOnlyProtosFromTheFirstWithTheSameTarget) {
    // Slot 1: the template of a row with 40 of 60 to state 9 (common 9). Slot 2, in front of it:
    // a proto with no common target that is closer to the row below (5 differences, not 25).
    compress(row_with_common(60, 9, 40), 3, 9, 40);
    Row closer = row_with_common(60, 9, 30);
    make_proto(closer.data(), 4, 0);
    ASSERT_EQ(proto_order(), (std::vector<int32_t>{2, 1}));

    // 35 of 60 to 9: only slots from the template on are tried, so the template wins.
    Row row = row_with_common(60, 9, 35);
    compress(row, 5, 9, 35);
    EXPECT_EQ(def[5], -1);
    EXPECT_EQ(cells_of(5), 25);
    // 2500 >= 1200 saves the row too; the template moves in front of it.
    EXPECT_EQ(proto_order(), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(proto_common[3], 9);
}

TEST_F(RowCompression, FiftiethProtoReusesTheLeastRecentlyUsedSlot) {
    // With 10 symbols the 49 slots all fit; with 127 only 15 do (127 * 16 >= 2000).
    struct Case {
        int32_t classes;
        int32_t reusing_proto;
    };
    for (Case c : {Case{10, MAX_PROTOS}, Case{CHARSET_SIZE, 16}}) {
        reset(c.classes, false);
        Row row = distinct_row(c.classes);
        for (int32_t k = 1; k < c.reusing_proto; ++k)
            make_proto(row.data(), k, 0);
        EXPECT_EQ(proto_first, c.reusing_proto - 1);
        EXPECT_EQ(proto_last, 1);
        row[1] = 7;
        make_proto(row.data(), 500, 0);
        EXPECT_EQ(proto_first, 1) << c.classes << " classes: slot 1 is reused";
        EXPECT_EQ(proto_state[1], 500);
        EXPECT_EQ(proto_rows[1], 7);
        EXPECT_EQ(proto_last, 2);
        EXPECT_EQ(proto_next[2], 0);
        EXPECT_EQ(proto_count, c.reusing_proto);
    }
}

TEST_F(RowCompression, MoveToFrontRelinksTheListAndItsEnd) {
    Row row = distinct_row(60);
    for (int32_t k = 1; k <= 4; ++k)
        make_proto(row.data(), k, 0);
    ASSERT_EQ(proto_order(), (std::vector<int32_t>{4, 3, 2, 1}));
    move_proto_to_front(2);
    EXPECT_EQ(proto_order(), (std::vector<int32_t>{2, 4, 3, 1}));
    move_proto_to_front(1);
    EXPECT_EQ(proto_order(), (std::vector<int32_t>{1, 2, 4, 3}));
    EXPECT_EQ(proto_last, 3);
    EXPECT_EQ(proto_prev[1], 0);
    EXPECT_EQ(proto_prev[2], 1);
    move_proto_to_front(1);
    EXPECT_EQ(proto_order(), (std::vector<int32_t>{1, 2, 4, 3}));
}

TEST_F(RowCompression, TemplateRowsGrowAndKeepEarlierTemplates) {
    // With 127 symbols the rows of templates 1 to 18 fit in 2500 entries; template 19 needs
    // 19 * 127 + 127 = 2540 and grows them by 2500, keeping the rows made before.
    reset(CHARSET_SIZE, false);
    dfa_count = 100;
    for (int32_t t = 1; t <= 19; ++t) {
        Row row(CHARSET_SIZE + 1, 0);
        for (int32_t i = t; i <= t + 30; ++i)
            row[static_cast<size_t>(i)] = t;
        make_template(row.data(), t, t);
        EXPECT_EQ(template_capacity, t < 19 ? 2500 : 5000) << "template " << t;
    }
    EXPECT_EQ(num_reallocations, 1);
    EXPECT_EQ(template_rows[CHARSET_SIZE + 1], 1);
    EXPECT_EQ(template_rows[CHARSET_SIZE + 32], 0);
    EXPECT_EQ(template_rows[19 * CHARSET_SIZE + 49], 19);
}

TEST_F(RowCompression, TemplatesSplitMetaClassesAndAreEnteredOverThem) {
    reset(10, true);
    Row first(11, 0), second(11, 0);
    first[1] = first[2] = first[3] = 9;
    second[2] = second[3] = 8;
    make_template(first.data(), 3, 9);
    make_template(second.data(), 4, 8);
    EXPECT_EQ(def[3], -1);
    EXPECT_EQ(def[4], -2);
    EXPECT_EQ(base[3], 0) << "no differences from its own template";

    compress_templates(dfa_count);
    EXPECT_EQ(peak_pairs, 2 * 10);
    EXPECT_EQ(num_meta_classes, 3);
    EXPECT_EQ((std::vector<int32_t>(meta_prev + 1, meta_prev + 11)),
              (std::vector<int32_t>{1, 2, -2, 3, -3, -3, -3, -3, -3, -3}));
    // Template 1 is state 20 + 2 over the meta classes {1}, {2, 3} and the rest: 9, 9, 0.
    int32_t t1 = dfa_count + 2, t2 = dfa_count + 3;
    EXPECT_EQ(def[t1], JAM_MARKER);
    EXPECT_EQ(chk[base[t1] + 1], t1);
    EXPECT_EQ(nxt[base[t1] + 1], 9);
    EXPECT_EQ(chk[base[t1] + 2], t1);
    EXPECT_EQ(nxt[base[t1] + 2], 9);
    EXPECT_EQ(cells_of(t1), 2);
    // Template 2 (0, 8, 0) has one transition: deferred like any single-transition row.
    ASSERT_EQ(single_stack_count, 1);
    EXPECT_EQ(single_stack_state[1], t2);
    EXPECT_EQ(single_stack_symbol[1], 2);
    EXPECT_EQ(single_stack_target[1], 8);
}

TEST_F(RowCompression, WithoutMetaClassesTemplatesKeepEverySymbol) {
    Row row = row_with_common(60, 9, 40);
    compress(row, 3, 9, 40);
    int32_t highest_before = highest_used_cell;
    compress_templates(dfa_count);
    EXPECT_EQ(num_meta_classes, 60);
    EXPECT_EQ(peak_pairs, 60 + highest_before);
    int32_t t1 = dfa_count + 2;
    EXPECT_EQ(cells_of(t1), 60);
    EXPECT_EQ(nxt[base[t1] + 60], 9);
}

} // namespace
