// Unicode categories, scripts and case folding as the generated tables give them, and the POSIX
// bracket classes against the C library.
#include <cctype>
#include <cstdint>
#include <gtest/gtest.h>

#include "unicode/unicode.h"

namespace {

TEST(UnicodeProperties, NamesFindTheirMembers) {
    struct membership {
        const char *name;
        int32_t code_point;
        bool member;
    };
    // One-letter names cover all their two-letter categories: 0x2028 is found under both Z and Zl,
    // and 0x2164, a Roman numeral, under N although it is not a decimal digit. The false rows
    // guard against a lookup that returns too much.
    const membership cases[] = {
        {"Lu", 'A', true},
        {"Lu", 'a', false},
        {"Ll", 0xE9, true},
        {"L", 0x4E2D, true},
        {"L", '1', false},
        {"Nd", 0x0663, true},
        {"N", 0x2164, true},
        {"P", '!', true},
        {"Ps", '(', true},
        {"S", '+', true},
        {"Sc", 0x20AC, true},
        {"Zs", ' ', true},
        {"Z", 0x2028, true},
        {"Zl", 0x2028, true},
        {"Cc", '\n', true},
        {"Cf", 0x200B, true},
        {"Co", 0xE000, true},
        {"Cn", 0x0378, true},
        {"Cn", 'A', false},
        {"M", 0x0301, true},
        {"Mn", 0x0301, true},
        {"Greek", 0x3B1, true},
        {"Latin", 0x3B1, false},
        {"Latin", 0xE9, true},
        {"Cyrillic", 0x416, true},
        {"Han", 0x4E2D, true},
        {"Hiragana", 0x3042, true},
        {"Katakana", 0x30A2, true},
        {"Hangul", 0xAC00, true},
        {"Arabic", 0x627, true},
        {"Hebrew", 0x5D0, true},
        {"Devanagari", 0x915, true},
        {"Old_Italic", 0x10300, true},
        // Long names, short script codes and loose spelling.
        {"Letter", 'q', true},
        {"uppercase letter", 'Q', true},
        {"Latn", 'z', true},
        {"old-italic", 0x10300, true},
        {"GREEK", 0x3A9, true},
    };
    for (const membership &m : cases) {
        // A fresh set for each name keeps members of an earlier property from making a later check
        // succeed.
        code_point_set members;
        ASSERT_TRUE(find_unicode_property(m.name, members)) << m.name;
        EXPECT_EQ(set_contains(members, m.code_point), m.member) << m.name << " " << m.code_point;
    }
    code_point_set members;
    // An unknown name and an empty one are reported through the return value, so a caller must
    // test it before using the set.
    EXPECT_FALSE(find_unicode_property("Klingon", members));
    EXPECT_FALSE(find_unicode_property("", members));
}

TEST(UnicodeProperties, CategoriesPartitionTheCodePoints) {
    const char *categories[] = {"L", "M", "N", "P", "S", "Z", "C"};
    code_point_set all;
    // The sum and the union are both needed. An overlap would raise the sum without showing in the
    // union, and an overlap matched by an equally large gap would leave the sum right but split
    // the union.
    int64_t total = 0;
    for (const char *name : categories) {
        code_point_set members;
        ASSERT_TRUE(find_unicode_property(name, members));
        for (code_point_range r : members)
            total += r.last - r.first + 1;
        add_set(all, members);
    }
    EXPECT_EQ(total, MAX_CODE_POINT + 1);
    // add_set merges ranges that touch, so complete coverage collapses to a single range. The
    // check is an ASSERT because the next lines read all[0].
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, 0);
    EXPECT_EQ(all[0].last, MAX_CODE_POINT);
}

TEST(UnicodeCaseFolding, VariantsJoinTheSet) {
    struct variants {
        int32_t member;
        std::vector<int32_t> joined;
    };
    const variants cases[] = {
        {0xC9, {0xE9}},                                // É é
        {0x3C3, {0x3A3, 0x3C2}},                       // σ Σ ς
        {'k', {'K', 0x212A}},                          // k K and the Kelvin sign
        {0x212A, {'K', 'k'}},    {0x10400, {0x10428}}, // Deseret, outside the basic plane
    };
    for (const variants &v : cases) {
        code_point_set set = {{v.member, v.member}};
        add_case_variants(set);
        for (int32_t cp : v.joined)
            EXPECT_TRUE(set_contains(set, cp)) << v.member << " " << cp;
        // Code points are counted, not ranges, because neighbours merge: for 0x3C3 the set becomes
        // 0x3A3 alone and 0x3C2 to 0x3C3, two ranges holding three code points, which equals the
        // two joined plus the member itself.
        int64_t size = 0;
        for (code_point_range r : set)
            size += r.last - r.first + 1;
        EXPECT_EQ(size, static_cast<int64_t>(v.joined.size()) + 1)
            << "nothing else joins " << v.member;
    }
    // Folding maps the capital sigma to the small one, and a character without case folds to
    // itself.
    EXPECT_EQ(simple_case_fold(0x3A3), 0x3C3);
    EXPECT_EQ(simple_case_fold('1'), '1');
}

TEST(PosixClasses, EachNameMatchesTheCLibrary) {
    struct posix_name {
        const char *name;
        int (*predicate)(int);
    };
    const posix_name names[] = {
        {"alpha", isalpha}, {"digit", isdigit}, {"alnum", isalnum}, {"upper", isupper},
        {"lower", islower}, {"space", isspace}, {"blank", isblank}, {"punct", ispunct},
        {"print", isprint}, {"graph", isgraph}, {"cntrl", iscntrl}, {"xdigit", isxdigit},
    };
    for (const posix_name &n : names) {
        int32_t posix_class = find_posix_class(n.name);
        // Classes are numbered from 1, and posix_class_members subtracts 1 without a check. Going
        // on with 0 would read before the table, so the test has to stop here.
        ASSERT_NE(posix_class, 0) << n.name;
        const code_point_set &members = posix_class_members(posix_class);
        // The loop starts at 1 because the cntrl class leaves out code 0, for which iscntrl is
        // true. The predicates may return any nonzero value for a member, hence the comparison
        // with 0 before the two sides are compared.
        for (int32_t ch = 1; ch <= 127; ++ch)
            EXPECT_EQ(set_contains(members, ch), n.predicate(ch) != 0) << n.name << " " << ch;
    }
    // Names are compared exactly. Unlike Unicode property names, neither a longer spelling nor
    // another case is accepted.
    EXPECT_EQ(find_posix_class("alphanum"), 0);
    EXPECT_EQ(find_posix_class("ALPHA"), 0);
}

} // namespace
