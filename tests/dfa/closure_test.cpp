// Epsilon closure, the states followed on one symbol and the symbol partition, on small NFAs made
// with the builders of grammar/ or by setting the store's arrays directly.
#include <gtest/gtest.h>

#include <vector>

#include "classes/classes.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "grammar/grammar.h"
#include "support/support.h"

namespace {

// Builds small NFAs in the global stores and checks what epsclosure, symfollowset and sympartition
// make of them. The tests share those stores, so the fixtures call reset_stores in SetUp, and a
// test that needs a fresh start midway calls it again. The three functions take sets as arrays
// counted from 1, with index 0 unused; close_set, follow and partition convert plain vectors to
// that form. A state's label is a character, NFA_EPSILON or the negated number of a class from
// make_class. A test that wants fewer symbols must set num_equiv_classes after the reset, which
// puts it back to CHARSET_SIZE.
void reset_stores(bool use_ecs) {
    opt_use_ecs = use_ecs;
    opt_case_fold = false;
    num_reallocations = 0;
    allocate_nfa_store();
    allocate_class_store();
    init_equiv_classes();
    num_equiv_classes = CHARSET_SIZE;
    state_set_capacity = STATE_SET_STEP;
}

struct Closure {
    std::vector<int32_t> set;
    std::vector<int32_t> rules;
    int16_t hash;
};

// Runs epsclosure on the given entries and returns what it made, with the set's index 0 dropped.
Closure close_set(const std::vector<int32_t> &entries) {
    // The loop below writes set[1] to set[count] without growing the array, so there must be fewer
    // entries than state_set_capacity: at a capacity of 750, at most 749.
    auto *set = allocate_typed<int32_t>(state_set_capacity);
    // epsclosure hands back no new pointer for the rules, so this array has to be large enough
    // before the call, even if the set grows during it.
    auto *rules = allocate_typed<int32_t>(state_set_capacity + nfa_state_count + 1);
    int32_t count = static_cast<int32_t>(entries.size());
    for (int32_t i = 1; i <= count; ++i)
        set[i] = entries[static_cast<size_t>(i - 1)];
    // Starting both outputs at -1 keeps a value that epsclosure failed to write from passing as
    // "no rules" or as a zero hash.
    int32_t accepting_count = -1;
    int16_t hash = -1;
    // count goes in as the number of entries and comes out as the size of the closure. Growth may
    // move the set, so only the returned pointer may be read or freed afterwards.
    set = epsclosure(set, count, rules, accepting_count, hash);
    Closure result{std::vector<int32_t>(set + 1, set + 1 + count),
                   std::vector<int32_t>(rules + 1, rules + 1 + accepting_count), hash};
    std::free(set);
    std::free(rules);
    return result;
}

// A target of 0 means no transition, so the default gives a state with one way out. Targets must
// exist first, which is why the tests build their chains from the last state back to the start.
int32_t epsilon_to(int32_t first, int32_t second = 0) {
    int32_t s = nfa_new_state(NFA_EPSILON);
    nfa_out1[s] = first;
    nfa_out2[s] = second;
    return s;
}

class ClosureTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_stores(false); }
};

// A given entry stays in the set even when it is an epsilon state that accepts nothing and leads
// nowhere.
TEST_F(ClosureTest, LoneFreeEpsilonStateIsReturnedUnchanged) {
    int32_t e = nfa_new_state(NFA_EPSILON);
    Closure c = close_set({e});
    EXPECT_EQ(c.set, std::vector<int32_t>{e});
    EXPECT_TRUE(c.rules.empty());
    EXPECT_EQ(c.hash, e);
}

// e2 and e3 are walked through but left out, because they are neither given entries nor accepting
// nor character states. The hash e1 + a shows that they are not summed either.
TEST_F(ClosureTest, EpsilonChainYieldsOnlyItsStartAndTheCharacterState) {
    int32_t a = nfa_new_state('a');
    int32_t e3 = epsilon_to(a);
    int32_t e2 = epsilon_to(e3);
    int32_t e1 = epsilon_to(e2);
    Closure c = close_set({e1});
    EXPECT_EQ(c.set, (std::vector<int32_t>{e1, a}));
    EXPECT_EQ(c.hash, e1 + a);
    EXPECT_TRUE(c.rules.empty());
}

// The accepting state is reached, not given, so here it is nfa_accept alone that keeps an epsilon
// state in the set. The walk still goes on through it to x.
TEST_F(ClosureTest, AcceptingEpsilonStateJoinsTheSetWithItsRule) {
    int32_t x = nfa_new_state('x');
    int32_t accepting = epsilon_to(x);
    nfa_accept[accepting] = 4;
    int32_t start = epsilon_to(accepting);
    Closure c = close_set({start});
    EXPECT_EQ(c.set, (std::vector<int32_t>{start, accepting, x}));
    EXPECT_EQ(c.rules, std::vector<int32_t>{4});
}

// Repeats among the given entries are kept, so the accepting state adds its number to the hash
// twice and its rule to the list twice.
TEST_F(ClosureTest, EntryGivenTwiceStaysTwiceInSetHashAndRules) {
    int32_t accepting = nfa_new_state(NFA_EPSILON);
    nfa_accept[accepting] = 2;
    int32_t b = nfa_new_state('b');
    Closure c = close_set({accepting, b, accepting});
    EXPECT_EQ(c.set, (std::vector<int32_t>{accepting, b, accepting}));
    EXPECT_EQ(c.rules, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(c.hash, 2 * accepting + b);
}

// The walk visits start, then left and right, then left's targets deep and left_char. Dropping
// left gives start, right, deep, left_char; a depth-first walk would put right last.
TEST_F(ClosureTest, NewStatesFollowInBreadthFirstOrderFirstTargetFirst) {
    // Numbered so that the breadth-first order differs from the numeric one.
    int32_t deep = nfa_new_state('d');
    int32_t right = nfa_new_state('r');
    int32_t left_char = nfa_new_state('l');
    int32_t left = epsilon_to(deep, left_char);
    int32_t start = epsilon_to(left, right);
    Closure c = close_set({start});
    EXPECT_EQ(c.set, (std::vector<int32_t>{start, right, deep, left_char}));
}

// State a is an entry and also the target of both start and loop, so the walk meets states it has
// already seen. nfa_out1 must read the same afterwards, since a leftover mark there would be taken
// for a transition target by the next call.
TEST_F(ClosureTest, MarksAreGoneAfterTheCall) {
    int32_t a = nfa_new_state('a');
    int32_t loop = epsilon_to(a);
    nfa_out1[a] = loop; // a cycle back through the epsilon state
    int32_t start = epsilon_to(loop, a);
    std::vector<int32_t> before(nfa_out1, nfa_out1 + nfa_state_count + 1);
    close_set({start, a});
    EXPECT_EQ(std::vector<int32_t>(nfa_out1, nfa_out1 + nfa_state_count + 1), before);
}

TEST_F(ClosureTest, HashIsTheSixteenBitWrappingSum) {
    // The store is grown by hand so that state numbers near 30000 exist.
    nfa_capacity = 31000;
    resize_typed(nfa_sym, nfa_capacity);
    resize_typed(nfa_out1, nfa_capacity);
    resize_typed(nfa_out2, nfa_capacity);
    resize_typed(nfa_accept, nfa_capacity);
    // These states are written straight into the arrays without nfa_new_state, so every field the
    // closure may read has to be filled in here.
    for (int32_t s : {30000, 29999}) {
        nfa_sym[s] = 'q';
        nfa_out1[s] = nfa_out2[s] = nfa_accept[s] = 0;
    }
    Closure c = close_set({30000, 29999});
    // 30000 + 29999 = 59999 does not fit in 16 signed bits and wraps to -5537.
    EXPECT_EQ(c.hash, static_cast<int16_t>(59999 - 65536));
}

// The 750th entry of a set (or of the work list) grows every state-set array by 750 first.
TEST_F(ClosureTest, SetGrowsWhenItsEntryCountReachesTheCapacity) {
    // Each case adds an epsilon state and the state it reaches to the given characters: 747 + 2 =
    // 749 stays under 750, while 748 + 2 = 750 triggers the growth to 1500.
    struct Case {
        int32_t given_characters;
        int32_t expected_capacity;
        int32_t expected_reallocations;
    } cases[] = {{747, 750, 0}, {748, 1500, 1}};
    for (const Case &k : cases) {
        // Capacity and reallocation count carry over from one case to the next unless they are
        // reset.
        reset_stores(false);
        std::vector<int32_t> entries;
        for (int32_t i = 0; i < k.given_characters; ++i)
            entries.push_back(nfa_new_state('c'));
        int32_t reached = nfa_new_state('r');
        entries.push_back(epsilon_to(reached));
        Closure c = close_set(entries);
        EXPECT_EQ(static_cast<int32_t>(c.set.size()), k.given_characters + 2);
        EXPECT_EQ(c.set.back(), reached);
        EXPECT_EQ(state_set_capacity, k.expected_capacity) << k.given_characters;
        EXPECT_EQ(num_reallocations, k.expected_reallocations) << k.given_characters;
    }
}

TEST_F(ClosureTest, GrownSetKeepsEveryEntryAndHasRoomForTheNewCapacity) {
    // A chain of epsilon states, each with a character state on its second target, reaches
    // 1601 states: the work list grows twice while the walk goes on.
    int32_t tail = nfa_new_state('t');
    int32_t next = tail;
    std::vector<int32_t> characters;
    for (int32_t i = 0; i < 800; ++i) {
        int32_t c = nfa_new_state('c');
        characters.push_back(c);
        next = epsilon_to(next, c);
    }
    // epsclosure is called directly rather than through close_set because the last check writes to
    // the returned array itself.
    auto *set = allocate_typed<int32_t>(state_set_capacity);
    auto *rules = allocate_typed<int32_t>(state_set_capacity + nfa_state_count + 1);
    set[1] = next;
    int32_t count = 1, accepting_count = 0;
    int16_t hash = 0;
    set = epsclosure(set, count, rules, accepting_count, hash);
    // 1601 visited states pass 750 and then 1500, giving 750 + 2 * 750 = 2250. The set alone would
    // not get there: it ends with 802 entries, the start, 800 characters and the tail.
    EXPECT_EQ(state_set_capacity, 2250);
    EXPECT_EQ(num_reallocations, 2);
    // The chain was built back to front, so the closure meets the characters newest first; the
    // oldest epsilon state leads to the tail before its character.
    std::vector<int32_t> expected{next};
    for (int32_t i = 799; i >= 1; --i)
        expected.push_back(characters[static_cast<size_t>(i)]);
    expected.push_back(tail);
    expected.push_back(characters[0]);
    EXPECT_EQ(std::vector<int32_t>(set + 1, set + 1 + count), expected);
    set[state_set_capacity - 1] = 1; // in bounds only if the returned array really grew
    std::free(set);
    std::free(rules);
}

class FollowTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_stores(false); }
};

// Returns the positive class number; callers negate it to use the class as a state label. An empty
// member list with negated set gives a class that matches every symbol.
int32_t make_class(std::vector<int32_t> members, bool negated) {
    int32_t c = new_char_class();
    for (int32_t m : members)
        add_char_to_class(c, m);
    if (negated)
        negate_char_class(c);
    return c;
}

std::vector<int32_t> follow(const std::vector<int32_t> &states, int32_t symbol) {
    std::vector<int32_t> set(states.size() + 1);
    for (size_t i = 0; i < states.size(); ++i)
        set[i + 1] = states[i];
    // One slot per state is enough, as a state adds at most its single target. The -1 filler
    // exposes a slot that was counted but not written.
    std::vector<int32_t> result(states.size() + 1, -1);
    int32_t n =
        symfollowset(set.data(), static_cast<int32_t>(states.size()), symbol, result.data());
    return std::vector<int32_t>(result.begin() + 1, result.begin() + 1 + n);
}

TEST_F(FollowTest, EachLabelKindMatchesItsSymbols) {
    int32_t target = nfa_new_state('z');
    auto state_with = [&](int32_t label) {
        int32_t s = nfa_new_state(label);
        nfa_out1[s] = target;
        return s;
    };
    int32_t abc = make_class({'a', 'b', 'c'}, false);
    int32_t not_bd = make_class({'b', 'd'}, true);
    int32_t empty_negated = make_class({}, true);
    // The symbols 1 and 127 lie outside the listed members, so they show that a plain class
    // rejects and a negated class accepts what it does not name.
    struct Case {
        int32_t label, symbol;
        bool matches;
    } cases[] = {
        {'q', 'q', true},          {'q', 'r', false},           {-abc, 'a', true},
        {-abc, 'c', true},         {-abc, 'd', false},          {-abc, 1, false},
        {-not_bd, 'b', false},     {-not_bd, 'c', true},        {-not_bd, 127, true},
        {-empty_negated, 1, true}, {-empty_negated, 127, true}, {NFA_EPSILON, 'a', false},
    };
    for (const Case &k : cases) {
        // The epsilon state also gets a target, so an empty result means that its label was not
        // matched, not that it led nowhere.
        int32_t s = k.label == NFA_EPSILON ? epsilon_to(target) : state_with(k.label);
        std::vector<int32_t> expected;
        if (k.matches)
            expected.push_back(target);
        EXPECT_EQ(follow({s}, k.symbol), expected) << k.label << " on " << k.symbol;
    }
}

// The label 'x' is mapped to 3 before the comparison, while the symbol passed in is taken as a
// class number already. That is why 'x' itself no longer matches.
TEST_F(FollowTest, CharacterLabelsAreComparedThroughTheirEquivalenceClass) {
    int32_t s = nfa_new_state('x');
    equiv_class_of[static_cast<int>('x')] = 3;
    nfa_out1[s] = 7;
    EXPECT_EQ(follow({s}, 3), std::vector<int32_t>{7});
    EXPECT_TRUE(follow({s}, 'x').empty());
}

// a and az both lead to join on 'a', and b does not match. The repeat is not removed here, and
// epsclosure keeps it too when the result is passed on as its entries.
TEST_F(FollowTest, TargetReachedFromTwoEntriesIsListedTwice) {
    int32_t join = nfa_new_state(NFA_EPSILON);
    int32_t a = nfa_new_state('a');
    int32_t az = nfa_new_state(-make_class({'a', 'z'}, false));
    int32_t b = nfa_new_state('b');
    nfa_out1[a] = nfa_out1[az] = join;
    nfa_out1[b] = a;
    EXPECT_EQ(follow({a, b, az}, 'a'), (std::vector<int32_t>{join, join}));
}

using FollowDeathTest = FollowTest;

// The pattern is anchored at both ends, so stderr must hold this message alone. SetUp turns case
// folding off again for the next test of the fixture.
TEST_F(FollowDeathTest, UpperCaseLabelUnderCaseFoldingIsAnInternalError) {
    int32_t s = nfa_new_state('A');
    opt_case_fold = true;
    EXPECT_EXIT(follow({s}, 'a'), ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error consistency check failed in symfollowset\n$");
}

class PartitionTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_stores(false); }

    // Partitions the symbols 1..num_equiv_classes for a set of states with the given labels.
    void partition(const std::vector<int32_t> &labels) {
        std::vector<int32_t> set{0};
        for (int32_t label : labels)
            set.push_back(nfa_new_state(label));
        // present starts at 0 because marked() reads nonzero as a mark; duplicate starts at -1 so
        // that an entry left unwritten differs from 0, the value of a group's first symbol.
        for (int32_t &v : present)
            v = 0;
        for (int32_t &v : duplicate)
            v = -1;
        sympartition(set.data(), static_cast<int32_t>(labels.size()), present, duplicate);
    }

    std::vector<int32_t> marked() const {
        std::vector<int32_t> symbols;
        for (int32_t y = 1; y <= num_equiv_classes; ++y)
            if (present[y] != 0)
                symbols.push_back(y);
        return symbols;
    }

    std::vector<int32_t> duplicates() const {
        return std::vector<int32_t>(duplicate + 1, duplicate + 1 + num_equiv_classes);
    }

    // Both arrays are indexed by symbol, so num_equiv_classes may be at most 127 in these tests.
    int32_t present[128];
    int32_t duplicate[128];
};

// duplicate links each symbol to the one before it in its group and holds 0 for the first: 4 leads
// to 3, 3 to 2, and 2 heads the group.
TEST_F(PartitionTest, OneClassMarksItsMembersAsOneGroup) {
    num_equiv_classes = 5;
    partition({-make_class({2, 3, 4}, false)});
    EXPECT_EQ(marked(), (std::vector<int32_t>{2, 3, 4}));
    EXPECT_EQ(duplicate[2], 0);
    EXPECT_EQ(duplicate[3], 2);
    EXPECT_EQ(duplicate[4], 3);
}

// The first class joins 2 and 3; the second contains only 3, so both end up as heads with 0.
TEST_F(PartitionTest, SecondClassSeparatesItsMemberFromTheFirstGroup) {
    num_equiv_classes = 5;
    partition({-make_class({2, 3}, false), -make_class({3}, false)});
    EXPECT_EQ(marked(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(duplicate[2], 0);
    EXPECT_EQ(duplicate[3], 0);
}

TEST_F(PartitionTest, NegatedClassesMarkEveryNonMember) {
    num_equiv_classes = 5;
    partition({-make_class({}, true)});
    EXPECT_EQ(marked(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(duplicates(), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    reset_stores(false);
    num_equiv_classes = 5;
    // Two groups result: 1, 3, 5 outside the member list and 2, 4 inside it. Only the first is
    // marked, since the negated class matches just those symbols.
    partition({-make_class({2, 4}, true)});
    EXPECT_EQ(marked(), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(duplicates(), (std::vector<int32_t>{0, 0, 1, 2, 3}));
}

// Taking 3 out of the group 1, 2, 3, 4 relinks 4 to 2, so the chain stays whole. Symbols 5 and 6,
// named by no label, form a group of their own, and the epsilon label changes nothing.
TEST_F(PartitionTest, CharacterLabelAlwaysEndsInAGroupOfItsOwn) {
    num_equiv_classes = 6;
    partition({-make_class({1, 2, 3, 4}, false), 3, NFA_EPSILON});
    EXPECT_EQ(marked(), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(duplicate[3], 0);
    EXPECT_EQ(duplicates(), (std::vector<int32_t>{0, 1, 0, 2, 0, 5}));
}

using PartitionDeathTest = PartitionTest;

// With a single class made, -2 names no class, and 128 is beyond the last index of the arrays.
// EXPECT_EXIT runs each call in a child process, so the first exit does not stop the second check.
TEST_F(PartitionDeathTest, LabelOutsideTheClassesIsAnInternalError) {
    num_equiv_classes = 5;
    make_class({2}, false);
    const char *message =
        "^qarn: fatal internal error bad transition character detected in sympartition\\(\\)\n$";
    EXPECT_EXIT(partition({-2}), ::testing::ExitedWithCode(1), message);
    EXPECT_EXIT(partition({128}), ::testing::ExitedWithCode(1), message);
}

} // namespace
