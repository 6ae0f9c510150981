// Equivalence classes in list form: the starting lists, single and class splits (including the
// marks, which must leave the member array as it was), numbering, and the rewriting of the
// character classes into equivalence-class numbers.
#include <gtest/gtest.h>

#include <vector>

#include "classes/classes.h"
#include "driver/driver.h"
#include "grammar/grammar.h"

namespace {

// Lists over symbols 1..size, given as the classes they hold; each class ascending.
struct Lists {
    int32_t next[128] = {};
    int32_t prev[128] = {};
    explicit Lists(const std::vector<std::vector<int32_t>> &classes) {
        for (const auto &members : classes)
            for (size_t k = 0; k < members.size(); ++k) {
                next[members[k]] = k + 1 < members.size() ? members[k + 1] : 0;
                prev[members[k]] = k > 0 ? members[k - 1] : 0;
            }
    }
};

void expect_same_lists(const Lists &got, const Lists &want, int32_t size) {
    for (int32_t s = 1; s <= size; ++s) {
        EXPECT_EQ(got.next[s], want.next[s]) << "next of " << s;
        EXPECT_EQ(got.prev[s], want.prev[s]) << "prev of " << s;
    }
}

void split(Lists &lists, std::vector<uint16_t> members, int32_t size) {
    const std::vector<uint16_t> before = members;
    equiv_split_by_class(members.data(), static_cast<int32_t>(members.size()), lists.next,
                         lists.prev, size);
    EXPECT_EQ(members, before) << "member bytes changed by the split";
}

TEST(EquivClasses, ClassSplitsCutEachListIntoMembersAndTheRest) {
    struct Case {
        std::vector<std::vector<int32_t>> before;
        std::vector<uint16_t> members;
        std::vector<std::vector<int32_t>> after;
    };
    const Case cases[] = {
        {{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {2, 4, 6}, {{1, 3, 5, 7, 8, 9, 10}, {2, 4, 6}}},
        // 3 and 5 share a list, 4 sits in another: moving 5 with 3 marks it, and the search
        // for 6 from 4's list must pass over that mark.
        {{{1, 3, 5, 7, 8, 9, 10}, {2, 4, 6}}, {3, 4, 5}, {{1, 7, 8, 9, 10}, {3, 5}, {2, 6}, {4}}},
        // A set holding a whole class, and a symbol already alone, change nothing.
        {{{1, 3}, {2, 4, 5}, {6}}, {2, 4, 5, 6}, {{1, 3}, {2, 4, 5}, {6}}},
        // The first member of a list is a non-member: the new list starts mid-way.
        {{{1, 2, 3, 4}}, {3, 4}, {{1, 2}, {3, 4}}},
        {{{1, 2, 3, 4}}, {1, 3}, {{1, 3}, {2, 4}}},
    };
    for (const Case &c : cases) {
        Lists lists(c.before);
        split(lists, c.members, 10);
        expect_same_lists(lists, Lists(c.after), 10);
    }
}

TEST(EquivClasses, SingleSplitUnlinksTheSymbolAndLeavesAnAloneSymbolAlone) {
    Lists lists({{1, 2, 3}, {4}});
    equiv_split_single(2, lists.next, lists.prev);
    expect_same_lists(lists, Lists({{1, 3}, {2}, {4}}), 4);
    equiv_split_single(4, lists.next, lists.prev);
    expect_same_lists(lists, Lists({{1, 3}, {2}, {4}}), 4);
    equiv_split_single(1, lists.next, lists.prev);
    expect_same_lists(lists, Lists({{1}, {3}, {2}, {4}}), 4);
}

TEST(EquivClasses, NumberingFollowsTheFirstMembers) {
    Lists lists({{1, 7, 8}, {3, 5}, {2, 6}, {4}});
    EXPECT_EQ(equiv_number_classes(lists.next, lists.prev, 8), 4);
    const int32_t want[] = {0, 1, 2, 3, 4, -3, -2, -1, -1};
    for (int32_t s = 1; s <= 8; ++s)
        EXPECT_EQ(lists.prev[s], want[s]) << "symbol " << s;
}

TEST(EquivClasses, StartingListsFollowTheOption) {
    opt_use_ecs = false;
    init_equiv_classes();
    for (int32_t c = 1; c <= 127; ++c) {
        EXPECT_EQ(equiv_class_of[c], c);
        EXPECT_EQ(equiv_next[c], -32767);
    }
    opt_use_ecs = true;
    init_equiv_classes();
    EXPECT_EQ(equiv_class_of[1], 0);
    EXPECT_EQ(equiv_next[127], 0);
    for (int32_t c = 2; c <= 127; ++c) {
        EXPECT_EQ(equiv_class_of[c], c - 1);
        EXPECT_EQ(equiv_next[c - 1], c);
    }
    // With no pattern at all everything is one class.
    EXPECT_EQ(equiv_number_classes(equiv_next, equiv_class_of, 127), 1);
    EXPECT_EQ(equiv_class_of[1], 1);
    for (int32_t c = 2; c <= 127; ++c)
        EXPECT_EQ(equiv_class_of[c], -1);
}

// The rule a followed by [a-c], built as the parser builds it.
TEST(EquivClasses, CharacterThenClassGivesThreeClassesAndRewritesTheClass) {
    opt_use_ecs = true;
    init_equiv_classes();
    allocate_nfa_store();
    allocate_class_store();
    nfa_new_state('a');
    int32_t c = new_char_class();
    for (int32_t ch = 'a'; ch <= 'c'; ++ch)
        add_char_to_class(c, ch);
    uint16_t members[] = {'a', 'b', 'c'};
    equiv_split_by_class(members, 3, equiv_next, equiv_class_of, 127);
    EXPECT_EQ(members[0], 'a');
    EXPECT_EQ(members[1], 'b');
    EXPECT_EQ(members[2], 'c');
    nfa_new_state(-c);

    num_equiv_classes = equiv_number_classes(equiv_next, equiv_class_of, 127);
    EXPECT_EQ(num_equiv_classes, 3);
    EXPECT_EQ(equiv_class_of[1], 1);
    EXPECT_EQ(equiv_class_of['a'], 2);
    EXPECT_EQ(equiv_class_of['b'], 3);
    EXPECT_EQ(equiv_class_of['c'], -3);
    EXPECT_EQ(equiv_class_of['d'], -1);
    EXPECT_EQ(equiv_class_of[127], -1);

    convert_classes_to_equiv();
    EXPECT_EQ(class_len[c], 2);
    EXPECT_EQ(class_chars[class_start[c]], 2);
    EXPECT_EQ(class_chars[class_start[c] + 1], 3);
}

TEST(EquivClasses, ConversionPacksEachClassInPlace) {
    opt_use_ecs = true;
    init_equiv_classes();
    allocate_class_store();
    // Classes [xyz] and [^x]; x alone, y and z together.
    int32_t xyz = new_char_class();
    for (int32_t ch : {'x', 'y', 'z'})
        add_char_to_class(xyz, ch);
    int32_t not_x = new_char_class();
    add_char_to_class(not_x, 'x');
    negate_char_class(not_x);
    uint16_t all[] = {'x', 'y', 'z'};
    equiv_split_by_class(all, 3, equiv_next, equiv_class_of, 127);
    equiv_split_single('x', equiv_next, equiv_class_of);
    EXPECT_EQ(equiv_number_classes(equiv_next, equiv_class_of, 127), 3);
    convert_classes_to_equiv();
    EXPECT_EQ(class_start[xyz], 0);
    EXPECT_EQ(class_len[xyz], 2);
    EXPECT_EQ(class_chars[0], equiv_class_of['x']);
    EXPECT_EQ(class_chars[1], equiv_class_of['y']);
    EXPECT_EQ(class_start[not_x], 3); // the gap left behind stays: classes do not move
    EXPECT_EQ(class_len[not_x], 1);
    EXPECT_EQ(class_chars[3], equiv_class_of['x']);
    EXPECT_EQ(class_negated[not_x], 1);
}

} // namespace
