// The NFA machines of -U patterns: a set of code points becomes a small machine over UTF-8 bytes
// whose states are consecutive, so that repetition can copy it, and which accepts exactly the
// encodings of the set's members.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "classes/classes.h"
#include "grammar/grammar.h"
#include "support/run_state.h"
#include "unicode/unicode.h"

namespace {

class Utf8Machines : public ::testing::Test {
  protected:
    void SetUp() override {
        opt_use_ecs = false;
        charset_size = EIGHT_BIT_CHARSET_SIZE;
        reset_grammar();
        allocate_nfa_store();
        allocate_class_store();
        init_equiv_classes();
    }
    void TearDown() override { charset_size = CHARSET_SIZE; }
};

bool label_matches(int32_t sym, uint8_t byte) {
    if (sym > 0)
        return sym == byte;
    const uint16_t *members = class_chars + class_start[-sym];
    for (int32_t k = 0; k < class_len[-sym]; ++k)
        if (members[k] == byte)
            return class_negated[-sym] == 0;
    return class_negated[-sym] != 0;
}

std::set<int32_t> closure(std::set<int32_t> states) {
    std::vector<int32_t> stack(states.begin(), states.end());
    while (!stack.empty()) {
        int32_t s = stack.back();
        stack.pop_back();
        if (nfa_sym[s] != NFA_EPSILON)
            continue;
        for (int32_t t : {nfa_out1[s], nfa_out2[s]})
            if (t != 0 && states.insert(t).second)
                stack.push_back(t);
    }
    return states;
}

// Runs the machine on the bytes; true when its final state is reached exactly at their end.
bool accepts(int32_t machine, const uint8_t *bytes, int32_t length) {
    std::set<int32_t> current = closure({machine});
    for (int32_t i = 0; i < length; ++i) {
        std::set<int32_t> next;
        for (int32_t s : current)
            if (nfa_sym[s] != NFA_EPSILON && label_matches(nfa_sym[s], bytes[i]))
                next.insert(nfa_out1[s]);
        current = closure(next);
    }
    return current.count(nfa_final[machine]) != 0;
}

TEST_F(Utf8Machines, EveryCharacterButNewlineTakesAFewDozenConsecutiveStates) {
    int32_t before = nfa_state_count;
    int32_t machine = nfa_code_point_set(scalar_values_outside({{'\n', '\n'}}));
    EXPECT_LT(nfa_state_count - before, 40);
    EXPECT_EQ(nfa_first[machine], before + 1);
    EXPECT_EQ(nfa_last[machine], nfa_state_count);
    // Every 97th scalar value and the edges of the encoded lengths, then malformed sequences.
    std::vector<int32_t> samples = {'\n',   0x7F,   0x80,   0x7FF,   0x800,
                                    0xD7FF, 0xE000, 0xFFFF, 0x10000, MAX_CODE_POINT};
    for (int32_t cp = 1; cp <= MAX_CODE_POINT; cp += 97)
        if (cp < SURROGATE_FIRST || cp > SURROGATE_LAST)
            samples.push_back(cp);
    for (int32_t cp : samples) {
        uint8_t bytes[UTF8_MAX_LENGTH];
        int32_t length = encode_utf8(cp, bytes);
        ASSERT_EQ(accepts(machine, bytes, length), cp != '\n') << cp;
    }
    const std::vector<std::vector<uint8_t>> malformed = {
        {0x80}, {0xC0, 0x80}, {0xE0, 0x80, 0x80}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80},
        {0xC3}, {0xFF}};
    for (const std::vector<uint8_t> &m : malformed)
        EXPECT_FALSE(accepts(machine, m.data(), static_cast<int32_t>(m.size())));
}

TEST_F(Utf8Machines, RepeatedCopiesMatchTheSameCharacters) {
    int32_t machine = nfa_code_point_set({{0x3B1, 0x3C9}, {0x1F600, 0x1F600}});
    int32_t twice = nfa_repeat(machine, 2, 2);
    const uint8_t alpha_grin[] = {0xCE, 0xB1, 0xF0, 0x9F, 0x98, 0x80};
    const uint8_t alpha_only[] = {0xCE, 0xB1};
    EXPECT_TRUE(accepts(twice, alpha_grin, 6));
    EXPECT_FALSE(accepts(twice, alpha_only, 2));
}

} // namespace
