// UTF-8 encoding, decoding and the compilation of code-point sets into byte automata, checked
// against brute force over every scalar value.
#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

#include "unicode/unicode.h"

namespace {

// Follows the bytes from the start node; true when they end exactly at node 0.
bool automaton_accepts(const utf8_automaton &a, const uint8_t *bytes, int32_t length) {
    int32_t node = a.start;
    for (int32_t i = 0; i < length; ++i) {
        int32_t next = -1;
        for (int32_t e = a.node_edges[node]; e < a.node_edges[node + 1]; ++e)
            if (bytes[i] >= a.edges[e].low && bytes[i] <= a.edges[e].high)
                next = a.edges[e].target;
        if (next < 0)
            return false;
        node = next;
    }
    return node == 0;
}

// How many byte strings the automaton accepts: the product of the edge widths along each path.
int64_t accepted_count(const utf8_automaton &a) {
    int32_t nodes = static_cast<int32_t>(a.node_edges.size()) - 1;
    std::vector<int64_t> paths(static_cast<size_t>(nodes), 0);
    paths[0] = 1;
    for (int32_t n = 1; n < nodes; ++n)
        for (int32_t e = a.node_edges[n]; e < a.node_edges[n + 1]; ++e)
            paths[n] += (a.edges[e].high - a.edges[e].low + 1) * paths[a.edges[e].target];
    return paths[a.start];
}

int64_t scalar_count(const code_point_set &set) {
    int64_t count = 0;
    for (code_point_range r : set) {
        count += r.last - r.first + 1;
        int32_t lo = std::max(r.first, SURROGATE_FIRST), hi = std::min(r.last, SURROGATE_LAST);
        if (lo <= hi)
            count -= hi - lo + 1;
    }
    return count;
}

bool is_scalar(int32_t cp) {
    return cp < SURROGATE_FIRST || cp > SURROGATE_LAST;
}

// Every scalar value is accepted exactly when it is in the set, and the automaton accepts no
// other string: as many strings as the set has scalar values.
void expect_matches_set(code_point_set set) {
    normalize_set(set);
    utf8_automaton a = compile_utf8(set);
    for (int32_t cp = 0; cp <= MAX_CODE_POINT; ++cp) {
        if (!is_scalar(cp))
            continue;
        uint8_t bytes[UTF8_MAX_LENGTH];
        int32_t length = encode_utf8(cp, bytes);
        ASSERT_EQ(automaton_accepts(a, bytes, length), set_contains(set, cp)) << std::hex << cp;
    }
    EXPECT_EQ(accepted_count(a), scalar_count(set));
    for (size_t n = 1; n + 1 < a.node_edges.size(); ++n)
        for (int32_t e = a.node_edges[n]; e < a.node_edges[n + 1]; ++e)
            ASSERT_LT(a.edges[e].target, static_cast<int32_t>(n)) << "edges lead to lower nodes";
}

TEST(Utf8Compiler, EdgeAndRandomRangesMatchBruteForce) {
    const code_point_set cases[] = {
        {{0x7F, 0x80}},
        {{0x7FF, 0x800}},
        {{0xFFFF, 0x10000}},
        {{0xD7FF, 0xE000}}, // around the surrogates: only the two ends remain
        {{0xD800, 0xDFFF}}, // surrogates alone: nothing
        {{0x10FFFF, 0x10FFFF}},
        {{0x1, 0x9}, {0xB, MAX_CODE_POINT}},
        {{'a', 'z'}, {0xE9, 0xE9}, {0x3B1, 0x3C9}, {0x4E00, 0x9FFF}, {0x1F600, 0x1F64F}},
        {},
    };
    for (const code_point_set &set : cases)
        expect_matches_set(set);
    uint32_t seed = 12345;
    auto next_random = [&seed](int32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(bound));
    };
    for (int32_t trial = 0; trial < 6; ++trial) {
        code_point_set set;
        for (int32_t k = 0; k < 12; ++k) {
            int32_t first = next_random(MAX_CODE_POINT + 1);
            int32_t span = next_random(k % 2 == 0 ? 300 : 70000);
            set.push_back({first, std::min(MAX_CODE_POINT, first + span)});
        }
        expect_matches_set(set);
    }
}

TEST(Utf8Compiler, SharesPrefixesAndSuffixes) {
    // Every scalar value: the start, one node per count of continuation bytes still to come,
    // the four lead bytes with a narrowed second byte (E0, ED, F0, F4) and the end.
    utf8_automaton all = compile_utf8(scalar_values_outside({}));
    EXPECT_EQ(all.node_edges.size() - 1, 9u);
    EXPECT_LE(all.edges.size(), 18u);

    code_point_set letters;
    ASSERT_TRUE(find_unicode_property("L", letters));
    utf8_automaton a = compile_utf8(letters);
    EXPECT_LT(a.edges.size(), 2000u) << "a trie without shared suffixes has many more";
    EXPECT_EQ(accepted_count(a), scalar_count(letters));
}

TEST(Utf8, EncodeDecodeRoundTripEveryScalarValue) {
    for (int32_t cp = 0; cp <= MAX_CODE_POINT; ++cp) {
        if (!is_scalar(cp))
            continue;
        uint8_t bytes[UTF8_MAX_LENGTH];
        int32_t length = encode_utf8(cp, bytes);
        int32_t decoded = -1;
        ASSERT_EQ(decode_utf8(bytes, length, decoded), length) << std::hex << cp;
        ASSERT_EQ(decoded, cp);
        ASSERT_EQ(decode_utf8(bytes, length - 1, decoded), 0) << "cut short";
    }
}

TEST(Utf8, DecodeRefusesMalformedSequences) {
    struct malformed {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    const malformed cases[] = {
        {"stray continuation", {0x80}},
        {"overlong two-byte", {0xC0, 0x80}},
        {"overlong two-byte C1", {0xC1, 0xBF}},
        {"overlong three-byte", {0xE0, 0x80, 0x80}},
        {"overlong four-byte", {0xF0, 0x8F, 0xBF, 0xBF}},
        {"surrogate", {0xED, 0xA0, 0x80}},
        {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}},
        {"lead F5", {0xF5, 0x80, 0x80, 0x80}},
        {"truncated", {0xE2, 0x82}},
        {"continuation missing", {0xE2, 0x41, 0x82}},
    };
    for (const malformed &m : cases) {
        int32_t cp = -1;
        EXPECT_EQ(decode_utf8(m.bytes.data(), static_cast<int32_t>(m.bytes.size()), cp), 0)
            << m.what;
    }
}

} // namespace
