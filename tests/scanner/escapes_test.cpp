// Escapes and numbers: the value of every kind of escape text the scanner delivers, the refused
// ones (null, above 127) with their report and the value 1, the warning for a letter or digit
// that stands for itself, and the decimal and octal readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "driver/driver.h"
#include "scanner/scanner.h"

namespace {

struct EscapeCase {
    const char *text;
    int32_t value;
    const char *report;       // the syntax error expected, or null
    const char *warning = ""; // the warning expected, whole
};

TEST(Escapes, EachEscapeTextHasItsValue) {
    const EscapeCase cases[] = {
        {"\\n", 10, nullptr},
        {"\\t", 9, nullptr},
        {"\\b", 8, nullptr},
        {"\\f", 12, nullptr},
        {"\\r", 13, nullptr},
        {"\\a", 7, nullptr},
        {"\\v", 11, nullptr},
        {"\\N", 'N', nullptr, "Warning at line 7:  \\N is the letter N\n"},
        {"\\8", '8', nullptr, "Warning at line 7:  \\8 is the digit 8\n"},
        // One to three octal digits without a leading zero.
        {"\\1", 1, nullptr},
        {"\\12", 10, nullptr},
        {"\\101", 'A', nullptr},
        {"\\177", 127, nullptr},
        {"\\200", 1, "escape sequence above 127 not allowed"}, // 7-bit here
        {"\\400", 1, "escape sequence above 127 not allowed"},
        {"\\\\", '\\', nullptr},
        {"\\\"", '"', nullptr},
        {"\\]", ']', nullptr},
        {"\\0101", 'A', nullptr},
        {"\\01", 1, nullptr},
        {"\\0177", 127, nullptr},
        {"\\018", 1, nullptr}, // the octal run stops at the 8
        {"\\0", 1, "escape sequence for null not allowed"},
        {"\\00", 1, "escape sequence for null not allowed"},
        {"\\0400", 1, "escape sequence for null not allowed"}, // low eight bits are 0
        {"\\08", 1, "escape sequence for null not allowed"},   // no octal digit at all
        {"\\0200", 1, "escape sequence above 127 not allowed"},
        {"\\0501", 1, "escape sequence above 127 not allowed"}, // would wrap to 'A'
    };
    line_number = 7;
    for (const EscapeCase &c : cases) {
        std::string text = c.text;
        syntax_error_seen = false;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(escape_value(text.data()), c.value) << c.text;
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string expected =
            c.report ? std::string("Syntax error at line 7:  ") + c.report + "\n" : c.warning;
        EXPECT_EQ(err, expected) << c.text;
        EXPECT_EQ(syntax_error_seen, c.report != nullptr) << c.text;
        EXPECT_EQ(text, c.text) << "the text is left unchanged";
    }
    syntax_error_seen = false;
}

TEST(Escapes, DecimalAndOctalReadLeadingDigits) {
    EXPECT_EQ(decimal_value("12"), 12);
    EXPECT_EQ(decimal_value("007"), 7);
    EXPECT_EQ(decimal_value(""), 0);
    EXPECT_EQ(decimal_value("32768"), 32768); // the caller refuses it; nothing wraps here
    EXPECT_EQ(decimal_value("99999999999999999999"), INT32_MAX);
    EXPECT_EQ(octal_value("101"), 65);
    EXPECT_EQ(octal_value("18"), 1);
    EXPECT_EQ(octal_value("9"), 0);
    EXPECT_EQ(octal_value("777"), 511);
}

} // namespace
