// The DFA state registry: finding a set again, the three collision counters, accepting
// information with and without -r, growth of the per-state arrays, and the indexed search with
// its counters measured against a plain linear search over all states.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "grammar/grammar.h"
#include "support/support.h"

namespace {

int16_t hash_of(const std::vector<int32_t> &members) {
    int16_t hash = 0;
    for (int32_t m : members)
        hash = static_cast<int16_t>(static_cast<uint16_t>(hash) + static_cast<uint16_t>(m));
    return hash;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        opt_reject = false;
        num_reallocations = 0;
        rule_count = 10;
        allocate_dfa_store();
        dfa_set_words = hash_collisions = hash_collisions_saved = dfas_equal = 0;
        registry_probes = 0;
    }

    // Registers a set (its hash computed as the closure would) and returns 1 when made.
    int32_t add(std::vector<int32_t> members, std::vector<int32_t> rules, int32_t &state,
                int16_t hash) {
        members.insert(members.begin(), 0);
        rules.insert(rules.begin(), 0);
        last_set = members;
        return snstods(last_set.data(), static_cast<int32_t>(members.size()) - 1, rules.data(),
                       static_cast<int32_t>(rules.size()) - 1, hash, state);
    }
    int32_t add(const std::vector<int32_t> &members, int32_t &state) {
        return add(members, {}, state, hash_of(members));
    }

    std::vector<int32_t> stored_set(int32_t state) const {
        return std::vector<int32_t>(dfa_nfa_set[state] + 1,
                                    dfa_nfa_set[state] + 1 + dfa_set_size[state]);
    }

    std::vector<int32_t> last_set;
};

TEST_F(RegistryTest, SetGivenInAnotherOrderIsFoundAfterSorting) {
    int32_t first = 0, again = 0;
    EXPECT_EQ(add({9, 3, 5}, first), 1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(stored_set(1), (std::vector<int32_t>{3, 5, 9}));
    EXPECT_EQ(dfa_hash[1], 17);
    EXPECT_EQ(add({5, 9, 3}, again), 0);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(last_set, (std::vector<int32_t>{0, 3, 5, 9})); // sorted in place to compare
    EXPECT_EQ(dfas_equal, 1);
    EXPECT_EQ(dfa_count, 1);
}

TEST_F(RegistryTest, CollisionCountersTellSizeMismatchFromMemberMismatch) {
    int32_t state = 0;
    add({10}, state);
    EXPECT_EQ(add({4, 6}, state), 1); // equal hash, other size
    EXPECT_EQ(hash_collisions_saved, 1);
    EXPECT_EQ(hash_collisions, 0);
    EXPECT_EQ(add({1, 9}, state), 1); // equal hash and size as {4, 6}, other members
    EXPECT_EQ(state, 3);
    EXPECT_EQ(hash_collisions_saved, 2);
    EXPECT_EQ(hash_collisions, 1);
    EXPECT_EQ(dfas_equal, 0);
}

TEST_F(RegistryTest, EmptySetIsAStateOfSizeZero) {
    int32_t state = 0;
    add({3}, state);
    EXPECT_EQ(add({}, state), 1);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(dfa_set_size[2], 0);
    EXPECT_EQ(add({}, state), 0);
    EXPECT_EQ(state, 2);
}

TEST_F(RegistryTest, SetWithARepeatDiffersFromTheSetWithout) {
    int32_t state = 0;
    add({4, 4, 7}, state);
    EXPECT_EQ(add({4, 7}, state), 1);
    EXPECT_EQ(add({4, 7, 4}, state), 0);
    EXPECT_EQ(state, 1);
}

TEST_F(RegistryTest, AcceptingInformationWithAndWithoutReject) {
    int32_t state = 0;
    add({1}, {5, 2, 7}, state, 1);
    EXPECT_EQ(dfa_accepting[state], 2);
    EXPECT_EQ(dfa_accepting_list[state], nullptr);
    add({2}, {}, state, 2);
    EXPECT_EQ(dfa_accepting[state], 0);
    EXPECT_EQ(dfa_accepting_size[state], 0);

    opt_reject = true;
    add({3}, {5, 2, 7, 2}, state, 3);
    ASSERT_EQ(dfa_accepting_size[state], 4);
    EXPECT_EQ(std::vector<int32_t>(dfa_accepting_list[state] + 1, dfa_accepting_list[state] + 5),
              (std::vector<int32_t>{2, 2, 5, 7}));
    add({4}, {}, state, 4);
    EXPECT_EQ(dfa_accepting[state], 0);
    EXPECT_EQ(dfa_accepting_size[state], 0);
    EXPECT_EQ(dfa_accepting_list[state], nullptr);
}

TEST_F(RegistryTest, StateOneThousandGrowsEveryArrayFirst) {
    int32_t state = 0;
    for (int32_t i = 1; i <= 999; ++i)
        add({i, i + 1}, state);
    EXPECT_EQ(dfa_capacity, 1000);
    EXPECT_EQ(num_reallocations, 0);
    add({5000}, state);
    EXPECT_EQ(state, 1000);
    EXPECT_EQ(dfa_capacity, 2000);
    EXPECT_EQ(num_reallocations, 1);
    EXPECT_EQ(stored_set(1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(stored_set(999), (std::vector<int32_t>{999, 1000}));
    EXPECT_EQ(stored_set(1000), std::vector<int32_t>{5000});
    // The index survives the growth: old and new states are found again.
    EXPECT_EQ(add({2, 1}, state), 0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(add({5000}, state), 0);
    EXPECT_EQ(state, 1000);
    base[1999] = def[1999] = dfa_queue[1999] = 1; // in bounds only if these grew too
}

TEST_F(RegistryTest, SearchComparesMembersOnlyOfTheStateItFinds) {
    int32_t state = 0;
    // 2000 sets of size 2 and sum 4001, all with one hash: the walk the counters describe would
    // meet every one of them, the index compares none but the one it finds.
    for (int32_t i = 1; i <= 2000; ++i)
        add({i, 4001 - i}, state);
    add({4001}, state); // same hash, another size
    registry_probes = 0;
    EXPECT_EQ(add({4001, 0}, state), 1);
    EXPECT_EQ(registry_probes, 0);
    EXPECT_EQ(hash_collisions, 2000 * 1999 / 2 + 2000);
    EXPECT_EQ(hash_collisions_saved, 2000 + 1);
    EXPECT_EQ(add({4001 - 1500, 1500}, state), 0);
    EXPECT_EQ(state, 1500);
    EXPECT_EQ(registry_probes, 1);
    EXPECT_EQ(hash_collisions, 2000 * 1999 / 2 + 2000 + 1499);
}

// The reference search, written out plainly: every state in number order, hash first, then
// size, then the members, with the three counters kept as the registry keeps them.
struct LinearRegistry {
    std::vector<std::vector<int32_t>> sets{{}};
    std::vector<int16_t> hashes{0};
    int32_t collisions = 0, saved = 0, equal = 0;

    int32_t find_or_make(std::vector<int32_t> set, int16_t hash) {
        std::sort(set.begin(), set.end());
        for (size_t i = 1; i < sets.size(); ++i) {
            if (hashes[i] != hash)
                continue;
            if (sets[i].size() != set.size()) {
                ++saved;
                continue;
            }
            if (sets[i] == set) {
                ++equal;
                return static_cast<int32_t>(i);
            }
            ++collisions;
        }
        sets.push_back(set);
        hashes.push_back(hash);
        return static_cast<int32_t>(sets.size()) - 1;
    }
};

TEST_F(RegistryTest, IndexedSearchAgreesWithTheLinearSearchOnRandomSets) {
    // Few distinct members and wrapping sums of large ones make many equal hashes.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int32_t> size_of(0, 4), small(1, 12), large(20000, 30999);
    LinearRegistry reference;
    for (int32_t round = 0; round < 6000; ++round) {
        std::vector<int32_t> set;
        int32_t size = size_of(random);
        bool use_large = round % 3 == 0;
        for (int32_t k = 0; k < size; ++k)
            set.push_back(use_large ? large(random) : small(random));
        int16_t hash = hash_of(set);
        size_t known = reference.sets.size();
        int32_t expected = reference.find_or_make(set, hash);
        int32_t state = 0;
        int32_t made = add(set, {}, state, hash);
        ASSERT_EQ(state, expected) << "round " << round;
        ASSERT_EQ(made, reference.sets.size() > known ? 1 : 0) << "round " << round;
        ASSERT_EQ(dfa_hash[state], hash);
    }
    EXPECT_EQ(dfa_count, static_cast<int32_t>(reference.sets.size()) - 1);
    EXPECT_EQ(hash_collisions, reference.collisions);
    EXPECT_EQ(hash_collisions_saved, reference.saved);
    EXPECT_EQ(dfas_equal, reference.equal);
    EXPECT_GT(hash_collisions, 0);
    EXPECT_GT(hash_collisions_saved, 0);
    EXPECT_GT(dfas_equal, 0);
}

} // namespace
