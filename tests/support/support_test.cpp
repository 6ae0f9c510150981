// Support services: lower-casing, growth that keeps contents, and the
// exact text and status of every diagnostic routine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/driver.h"
#include "scanner/scanner.h"
#include "support/support.h"

namespace {

TEST(Lowercase, OnlyUpperCaseLettersChange) {
    // '@' and '[' are the direct neighbours of 'A' and 'Z' in ASCII, so a range test that is off
    // by one at either end fails here.
    struct Case {
        int32_t in, out;
    } cases[] = {{'Z', 'z'}, {'A', 'a'}, {'a', 'a'}, {'[', '['}, {'0', '0'}, {'@', '@'}};
    for (const Case &c : cases)
        EXPECT_EQ(lowercase(c.in), c.out) << static_cast<char>(c.in);
}

TEST(ResizeArray, EnlargingKeepsEveryElement) {
    // The values run from -5 to 76 and none is zero, so a block that came back zeroed instead of
    // copied could not pass. The array is read through the same variable after resizing, since the
    // block may have moved.
    int32_t *array = allocate_typed<int32_t>(10);
    for (int32_t i = 0; i < 10; ++i)
        array[i] = i * i - 5;
    resize_typed(array, 100000);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(array[i], i * i - 5);
}

TEST(CopyString, MakesAnEqualNewString) {
    const char *text = "skel.qrn";
    char *copy = copy_string(text);
    EXPECT_NE(copy, text);
    EXPECT_STREQ(copy, text);
}

using SupportDeathTest = ::testing::Test;

TEST_F(SupportDeathTest, AllocationRefusesSizesThatAreNotPositiveOrOverflow) {
    // The pattern is anchored at both ends, so this line must be all that the child process writes
    // to standard error. The parentheses are escaped because it is a regular expression.
    const std::string message = "^qarn: fatal internal error memory allocation failed in "
                                "allocate_array\\(\\)\n$";
    EXPECT_EXIT(allocate_array(0, 4), ::testing::ExitedWithCode(1), message);
    EXPECT_EXIT(allocate_array(-1, 4), ::testing::ExitedWithCode(1), message);
    // The count is 2^62 - 1, and four times that is beyond INT64_MAX, so the product cannot be
    // used to judge the size unless overflow is ruled out first.
    EXPECT_EXIT(allocate_array(INT64_MAX / 2, 4), ::testing::ExitedWithCode(1), message);
    int32_t *array = allocate_typed<int32_t>(4);
    EXPECT_EXIT(resize_array(array, -5, 4), ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error attempt to increase array size failed\n$");
}

TEST_F(SupportDeathTest, FatalRoutinesPrintOneLineAndExitWithOne) {
    EXPECT_EXIT(fatal_error("could not create lexyy.c"), ::testing::ExitedWithCode(1),
                "^qarn: could not create lexyy.c\n$");
    // The integer is passed to the format as it is, so the same routine serves %c, where 'q'
    // prints as a letter, and %d.
    EXPECT_EXIT(fatal_error_int("unknown flag %c", 'q'), ::testing::ExitedWithCode(1),
                "^qarn: unknown flag q\n$");
    EXPECT_EXIT(fatal_error_int("fatal parse error at line %d", 42), ::testing::ExitedWithCode(1),
                "^qarn: fatal parse error at line 42\n$");
    EXPECT_EXIT(fatal_error_str("can't open %s", "missing.l"), ::testing::ExitedWithCode(1),
                "^qarn: can't open missing.l\n$");
    EXPECT_EXIT(internal_error("found too many transitions in mkxtion()"),
                ::testing::ExitedWithCode(1),
                "^qarn: fatal internal error found too many transitions in mkxtion\\(\\)\n$");
}

TEST_F(SupportDeathTest, LongMessageIsCutAtTheBufferEnd) {
    // The name has to be longer than the buffer for the cut to happen. "can't open " takes 11
    // characters, so MESSAGE_BUFFER_SIZE - 12 of the x's fit and one place is left for the
    // terminating null. The "qarn: " prefix and the newline are not counted in the buffer and
    // still appear.
    std::string name(3000, 'x');
    // The whole line may hold at most the prefix and MESSAGE_BUFFER_SIZE - 1 characters.
    std::string expected =
        "^qarn: can't open " + std::string(MESSAGE_BUFFER_SIZE - 12, 'x') + "\n$";
    EXPECT_EXIT(fatal_error_str("can't open %s", name.c_str()), ::testing::ExitedWithCode(1),
                expected);
}

TEST(SyntaxError, ReportsTheLineAndLetsTheRunGoOn) {
    syntax_error_seen = false;
    line_number = 17;
    testing::internal::CaptureStderr();
    // Both calls must return, and each adds its own line to the output. The flag stays set
    // afterwards, which is how later code can tell that an error occurred.
    syntax_error("unrecognized rule");
    syntax_error("bad character class");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Syntax error at line 17:  unrecognized rule\n"
                   "Syntax error at line 17:  bad character class\n");
    EXPECT_TRUE(syntax_error_seen);
}

} // namespace
