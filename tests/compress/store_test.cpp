// Packed store: where rows land (sparse first fit, dense append, deferred single transitions),
// growth of the cells, the jam state's row and the full-speed block layout, on hand-made rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "support/support.h"
#include "tests/common/test_support.h"

namespace {

using Row = std::vector<int32_t>;

// A row of n symbols (index 0 unused) with the given entries and fill elsewhere.
Row make_row(int32_t n, const std::vector<std::pair<int32_t, int32_t>> &entries, int32_t fill = 0) {
    Row row(static_cast<size_t>(n) + 1, fill);
    for (auto [symbol, target] : entries)
        row[static_cast<size_t>(symbol)] = target;
    return row;
}

// Symbols from..to all lead to target.
Row make_run(int32_t n, int32_t from, int32_t to, int32_t target) {
    Row row(static_cast<size_t>(n) + 1, 0);
    for (int32_t y = from; y <= to; ++y)
        row[static_cast<size_t>(y)] = target;
    return row;
}

// Marks cells as held by some other state, to make holes for the search.
void occupy(const std::vector<int32_t> &cells) {
    for (int32_t p : cells) {
        take_cell(p, 99, 98);
        if (p > highest_used_cell)
            highest_used_cell = p;
    }
}

// Grows the cells until cell exists, as the store would.
void make_room_for(int32_t cell) {
    while (cell >= table_capacity)
        grow_table();
}

class PackedStore : public ::testing::Test {
  protected:
    void SetUp() override {
        opt_use_meta_ecs = opt_full_speed = opt_full_table = false;
        num_equiv_classes = CHARSET_SIZE;
        num_reallocations = 0;
        test_support::reset_table_stores();
        dfa_count = 10;
        init_compression();
    }
};

TEST_F(PackedStore, NineteenOfOneHundredTwentySevenIsSparseAndTwentyIsDense) {
    // Cells 1..499 are a hole below an occupied cell 500: only a sparse row looks for it.
    struct Case {
        int32_t stored;
        int32_t expected_base;
    };
    for (Case c : {Case{19, 0}, Case{20, 500}}) {
        SetUp();
        occupy({500});
        Row row = make_run(CHARSET_SIZE, 1, c.stored, 4);
        pack_state_row(row.data(), CHARSET_SIZE, 3, JAM_MARKER, c.stored);
        EXPECT_EQ(base[3], c.expected_base) << c.stored << " entries";
        EXPECT_EQ(def[3], JAM_MARKER);
        EXPECT_EQ(chk[c.expected_base + c.stored], 3);
        EXPECT_EQ(nxt[c.expected_base + 1], 4);
        EXPECT_EQ(highest_used_cell,
                  c.expected_base + c.stored > 500 ? c.expected_base + c.stored : 500);
    }
}

TEST_F(PackedStore, SparseRowTakesTheFirstHoleWhereAllItsEntriesFit) {
    occupy({2, 4});
    // Symbols 1 and 2: cell 1 fails on cell 2, cell 3 fails on cell 4, cell 5 fits.
    Row row = make_row(CHARSET_SIZE, {{1, 6}, {2, 7}});
    pack_state_row(row.data(), CHARSET_SIZE, 3, JAM_MARKER, 2);
    EXPECT_EQ(base[3], 4);
    EXPECT_EQ(chk[5], 3);
    EXPECT_EQ(chk[6], 3);
    EXPECT_EQ(nxt[5], 6);
    EXPECT_EQ(nxt[6], 7);
    EXPECT_EQ(lowest_free_cell, 1) << "the hole at cell 1 stays the start of the next search";

    // Symbols 1 and 3 fit at cell 1 (cells 1 and 3); the search start moves past what is taken.
    Row other = make_row(CHARSET_SIZE, {{1, 8}, {3, 9}});
    pack_state_row(other.data(), CHARSET_SIZE, 4, JAM_MARKER, 2);
    EXPECT_EQ(base[4], 0);
    EXPECT_EQ(chk[1], 4);
    EXPECT_EQ(chk[3], 4);
    EXPECT_EQ(lowest_free_cell, 7);
}

// The first fit written out plainly: every candidate cell from the search start on, each stored
// entry's cell tested in chk.
int32_t reference_first_fit(const Row &row, int32_t numchars) {
    int32_t first = 1;
    while (row[static_cast<size_t>(first)] == 0)
        ++first;
    for (int32_t c = std::max(lowest_free_cell, first);; ++c) {
        bool fits = true;
        for (int32_t i = first; i <= numchars && fits; ++i) {
            int32_t cell = c + i - first;
            fits = row[static_cast<size_t>(i)] == 0 || cell >= table_capacity || chk[cell] == 0;
        }
        if (fits)
            return c - first;
    }
}

TEST_F(PackedStore, SparseRowsGetTheBasesOfAPlainFirstFit) {
    // Rows of a few shapes that come back again and again, among cells taken at random, so that
    // holes are left everywhere and the table grows well past its first 2000 cells.
    constexpr int32_t symbols = 40;
    std::mt19937 random(2024);
    std::vector<Row> shapes;
    for (int32_t k = 0; k < 6; ++k) {
        Row row(symbols + 1, 0);
        for (int32_t e = 0; e < 2 + k % 5; ++e)
            row[static_cast<size_t>(1 + random() % symbols)] = 7;
        shapes.push_back(row);
    }
    std::uniform_int_distribution<int32_t> pick(0, 5);
    for (int32_t state = 1; state <= 3000; ++state) {
        if (state >= dfa_capacity)
            grow_dfa_arrays();
        if (state % 3 == 0) {
            int32_t cell = highest_used_cell + 1 + static_cast<int32_t>(random() % 8);
            make_room_for(cell);
            occupy({cell});
        }
        const Row &row = shapes[static_cast<size_t>(pick(random))];
        int32_t count = static_cast<int32_t>(std::count(row.begin() + 1, row.end(), 7));
        if (count < 2)
            continue; // single transitions are deferred, not searched for
        int32_t expected = reference_first_fit(row, symbols);
        pack_state_row(row.data(), symbols, state, JAM_MARKER, count);
        ASSERT_EQ(base[state], expected) << "state " << state;
    }
    EXPECT_GT(table_capacity, 2 * TABLE_INITIAL_CAPACITY);
}

TEST_F(PackedStore, SparseRowBaseIsNeverNegative) {
    Row row = make_row(CHARSET_SIZE, {{40, 2}, {41, 3}});
    pack_state_row(row.data(), CHARSET_SIZE, 3, JAM_MARKER, 2);
    EXPECT_EQ(base[3], 0);
    EXPECT_EQ(chk[40], 3);
    EXPECT_EQ(chk[41], 3);
    EXPECT_EQ(highest_used_cell, 41);
}

TEST_F(PackedStore, DenseRowGoesAfterEverythingInUse) {
    struct Case {
        int32_t highest_before;
        int32_t expected_base;
    };
    // c = max(highest + 1, first) with the lowest stored symbol 3.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{10, 8}}) {
        SetUp();
        if (c.highest_before > 0)
            occupy({c.highest_before});
        Row row = make_run(CHARSET_SIZE, 3, 40, 5);
        pack_state_row(row.data(), CHARSET_SIZE, 2, JAM_MARKER, 38);
        EXPECT_EQ(base[2], c.expected_base) << "highest before " << c.highest_before;
        EXPECT_EQ(highest_used_cell, c.expected_base + 40);
        EXPECT_EQ(chk[c.expected_base + 3], 2);
        EXPECT_EQ(chk[c.expected_base + 2], c.highest_before == c.expected_base + 2 ? 99 : 0);
    }
}

TEST_F(PackedStore, RowWithoutStoredEntriesGetsJamBaseOrBaseZero) {
    Row empty = make_row(CHARSET_SIZE, {});
    pack_state_row(empty.data(), CHARSET_SIZE, 2, JAM_MARKER, 0);
    EXPECT_EQ(base[2], JAM_MARKER);
    EXPECT_EQ(def[2], JAM_MARKER);

    Row same = make_row(CHARSET_SIZE, {}, SAME_AS_DEFAULT);
    pack_state_row(same.data(), CHARSET_SIZE, 3, 7, 0);
    EXPECT_EQ(base[3], 0);
    EXPECT_EQ(def[3], 7);
    EXPECT_EQ(highest_used_cell, 0);
}

TEST_F(PackedStore, ZeroUnderARealDefaultIsStoredAndSameAsDefaultIsNot) {
    // Against a default, 0 overrides the default's transition, -1 leaves it; 30 stored is dense.
    Row row = make_row(CHARSET_SIZE, {}, SAME_AS_DEFAULT);
    for (int32_t y = 1; y <= 30; ++y)
        row[static_cast<size_t>(y)] = y % 2 == 0 ? 0 : 5;
    row[15] = SAME_AS_DEFAULT;
    pack_state_row(row.data(), CHARSET_SIZE, 4, 2, 29);
    EXPECT_EQ(base[4], 0);
    EXPECT_EQ(def[4], 2);
    EXPECT_EQ(chk[2], 4);
    EXPECT_EQ(nxt[2], 0);
    EXPECT_EQ(chk[15], 0);
    EXPECT_EQ(chk[30], 4);
    EXPECT_EQ(highest_used_cell, 30);
}

TEST_F(PackedStore, SingleTransitionIsDeferredThenTakesTheFirstFreeCellFromItsSymbol) {
    occupy({7, 8});
    Row row = make_row(CHARSET_SIZE, {{7, 6}});
    pack_state_row(row.data(), CHARSET_SIZE, 5, JAM_MARKER, 1);
    ASSERT_EQ(single_stack_count, 1);
    EXPECT_EQ(single_stack_state[1], 5);
    EXPECT_EQ(single_stack_symbol[1], 7);
    EXPECT_EQ(single_stack_target[1], 6);
    EXPECT_EQ(single_stack_default[1], JAM_MARKER);
    EXPECT_EQ(chk[9], 0) << "nothing entered yet";

    place_single_transition(5, 7, 6, JAM_MARKER);
    EXPECT_EQ(base[5], 2);
    EXPECT_EQ(def[5], JAM_MARKER);
    EXPECT_EQ(chk[9], 5);
    EXPECT_EQ(nxt[9], 6);
    EXPECT_EQ(highest_used_cell, 9);
    EXPECT_EQ(lowest_free_cell, 10);
}

TEST_F(PackedStore, SingleTransitionIntoAHoleLeavesTheSearchOnTheFilledCell) {
    occupy({1, 3});
    place_single_transition(4, 1, 6, 2);
    EXPECT_EQ(base[4], 1);
    EXPECT_EQ(chk[2], 4);
    EXPECT_EQ(highest_used_cell, 3);
    EXPECT_EQ(lowest_free_cell, 2);
    place_single_transition(5, 1, 7, 2);
    EXPECT_EQ(base[5], 3);
    EXPECT_EQ(chk[4], 5);
    EXPECT_EQ(lowest_free_cell, 5);
}

TEST_F(PackedStore, FiveHundredFirstSingleTransitionIsEnteredAtOnce) {
    for (int32_t s = 1; s <= SINGLE_STACK_SIZE; ++s)
        push_single_transition(s, 3, 1, JAM_MARKER);
    EXPECT_EQ(single_stack_count, SINGLE_STACK_SIZE);
    EXPECT_EQ(highest_used_cell, 0);

    push_single_transition(SINGLE_STACK_SIZE + 1, 3, 9, JAM_MARKER);
    EXPECT_EQ(single_stack_count, SINGLE_STACK_SIZE);
    EXPECT_EQ(base[SINGLE_STACK_SIZE + 1], 0);
    EXPECT_EQ(chk[3], SINGLE_STACK_SIZE + 1);
    EXPECT_EQ(nxt[3], 9);
}

TEST_F(PackedStore, RowReachingCellTwoThousandGrowsTheCells) {
    occupy({1990});
    Row row = make_run(CHARSET_SIZE, 1, CHARSET_SIZE, 2);
    pack_state_row(row.data(), CHARSET_SIZE, 3, JAM_MARKER, CHARSET_SIZE);
    EXPECT_EQ(table_capacity, 2 * TABLE_INITIAL_CAPACITY);
    EXPECT_EQ(num_reallocations, 1);
    EXPECT_EQ(base[3], 1990);
    EXPECT_EQ(chk[1990 + CHARSET_SIZE], 3);
    EXPECT_EQ(nxt[1990 + CHARSET_SIZE], 2);
    EXPECT_EQ(chk[1990 + CHARSET_SIZE + 1], 0);
    EXPECT_EQ(chk[table_capacity - 1], 0);
}

TEST_F(PackedStore, JamStateRowLeadsEverySymbolToNothing) {
    num_equiv_classes = 5;
    occupy({12});
    template_count = 2;
    place_jam_state(dfa_count);
    EXPECT_EQ(jam_state, dfa_count + 1);
    EXPECT_EQ(jam_base, 12);
    EXPECT_EQ(base[jam_state], 12);
    EXPECT_EQ(def[jam_state], -32767);
    EXPECT_EQ(highest_used_cell, 17);
    EXPECT_EQ(template_count, 3);
    for (int32_t y = 1; y <= 5; ++y) {
        EXPECT_EQ(chk[12 + y], jam_state);
        EXPECT_EQ(nxt[12 + y], 0);
    }
}

TEST_F(PackedStore, FullSpeedStateZeroSitsAtBaseOne) {
    opt_full_speed = true;
    Row empty = make_row(CHARSET_SIZE, {});
    place_full_speed_state(empty.data(), 0, 0);
    EXPECT_EQ(base[0], 1);
    EXPECT_EQ(chk[0], 1);
    EXPECT_EQ(chk[1], 1);
    EXPECT_EQ(highest_used_cell, CHARSET_SIZE + 1);
    EXPECT_EQ(lowest_free_cell, 2);
}

TEST_F(PackedStore, FullSpeedBlocksKeepClearOfReservedAndTakenCells) {
    num_equiv_classes = 10;
    opt_full_speed = true;
    Row empty = make_row(10, {});
    place_full_speed_state(empty.data(), 0, 0); // cells 0 and 1, highest 11

    // A small block is fitted from lowest_free_cell (2): cell 1 before it is reserved, so 3.
    Row small = make_row(10, {{2, 4}});
    place_full_speed_state(small.data(), 1, 1);
    EXPECT_EQ(base[1], 3);
    EXPECT_EQ(chk[2], 1);
    EXPECT_EQ(chk[3], 1);
    EXPECT_EQ(chk[5], 2);
    EXPECT_EQ(nxt[5], 4);
    EXPECT_EQ(highest_used_cell, 13);

    EXPECT_EQ(lowest_free_cell, 4);

    // A big block starts near the end (13 - 10 = 3): 3 and 4 follow reserved cells, 5 is taken
    // by a transition (skip two), 7 is free with free cells after it.
    Row big = make_run(10, 1, 6, 2);
    place_full_speed_state(big.data(), 2, 6);
    EXPECT_EQ(base[2], 7);
    EXPECT_EQ(chk[6], 1);
    EXPECT_EQ(chk[7], 1);
    for (int32_t y = 1; y <= 6; ++y) {
        EXPECT_EQ(chk[7 + y], y);
        EXPECT_EQ(nxt[7 + y], 2);
    }
    EXPECT_EQ(highest_used_cell, 17);
    EXPECT_EQ(lowest_free_cell, 4) << "big blocks leave the small-block search where it was";
}

} // namespace
