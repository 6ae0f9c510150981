// Character-class store: how classes are numbered and laid back to back, duplicates, negation,
// and the two growth boundaries (the 100th class, the 501st stored character) with the
// reallocation count and the contents kept across each growth.
#include <gtest/gtest.h>

#include "classes/classes.h"

namespace {

class ClassStore : public ::testing::Test {
  protected:
    void SetUp() override {
        num_reallocations = 0;
        allocate_class_store();
    }
};

TEST_F(ClassStore, ClassesLieBackToBackFromIndexZero) {
    int32_t first = new_char_class();
    add_char_to_class(first, 'x');
    add_char_to_class(first, 'y');
    add_char_to_class(first, 'x');
    int32_t empty = new_char_class();
    int32_t third = new_char_class();
    add_char_to_class(third, 'q');
    EXPECT_EQ(first, 1);
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(third, 3);
    EXPECT_EQ(num_classes, 3);
    EXPECT_EQ(class_start[1], 0);
    EXPECT_EQ(class_len[1], 2);
    EXPECT_EQ(class_start[2], 2);
    EXPECT_EQ(class_len[2], 0);
    EXPECT_EQ(class_start[3], 2);
    EXPECT_EQ(class_chars[0], 'x');
    EXPECT_EQ(class_chars[1], 'y');
    EXPECT_EQ(class_chars[2], 'q');
}

TEST_F(ClassStore, NegationSetsOnlyTheFlag) {
    int32_t c = new_char_class();
    add_char_to_class(c, '\n');
    EXPECT_EQ(class_negated[c], 0);
    negate_char_class(c);
    EXPECT_EQ(class_negated[c], 1);
    EXPECT_EQ(class_len[c], 1);
    EXPECT_EQ(class_chars[class_start[c]], '\n');
}

TEST_F(ClassStore, HundredthClassGrowsTheClassArraysKeepingEarlierEntries) {
    for (int32_t n = 1; n <= 99; ++n) {
        int32_t c = new_char_class();
        add_char_to_class(c, 1 + n % 127);
        if (n % 2 == 0)
            negate_char_class(c);
    }
    EXPECT_EQ(max_classes, 100);
    EXPECT_EQ(num_reallocations, 0);
    EXPECT_EQ(new_char_class(), 100);
    EXPECT_EQ(max_classes, 200);
    EXPECT_EQ(num_reallocations, 1);
    for (int32_t n = 1; n <= 99; ++n) {
        EXPECT_EQ(class_start[n], n - 1);
        EXPECT_EQ(class_len[n], 1);
        EXPECT_EQ(class_negated[n], n % 2 == 0 ? 1 : 0);
        EXPECT_EQ(class_chars[n - 1], 1 + n % 127);
    }
    EXPECT_EQ(class_start[100], 99);
    EXPECT_EQ(class_len[100], 0);
    for (int32_t n = 101; n <= 200; ++n)
        new_char_class();
    EXPECT_EQ(max_classes, 300);
    EXPECT_EQ(num_reallocations, 2);
}

TEST_F(ClassStore, FiveHundredFirstCharacterGrowsTheCharacterArray) {
    // Four classes of 125 distinct characters fill the 500 initial bytes exactly.
    for (int32_t n = 1; n <= 4; ++n) {
        int32_t c = new_char_class();
        for (int32_t ch = 1; ch <= 125; ++ch)
            add_char_to_class(c, ch);
    }
    EXPECT_EQ(class_chars_size, 500);
    EXPECT_EQ(num_reallocations, 0);
    int32_t c = new_char_class();
    add_char_to_class(c, 'a');
    EXPECT_EQ(class_start[c], 500);
    EXPECT_EQ(class_chars_size, 750);
    EXPECT_EQ(num_reallocations, 1);
    EXPECT_EQ(class_chars[500], 'a');
    EXPECT_EQ(class_chars[0], 1);
    EXPECT_EQ(class_chars[499], 125);
    add_char_to_class(c, 'a'); // a duplicate never grows the array
    EXPECT_EQ(class_len[c], 1);
    EXPECT_EQ(num_reallocations, 1);
}

} // namespace
