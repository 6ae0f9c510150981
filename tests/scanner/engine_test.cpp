// The specification scanner's engine, driven through scan_token on temporary input files: the
// first token at the start of a line, the end of the input with and without a final newline,
// refills that keep every byte, tokens and push-backs that grow the buffer, the
// raw copy of section 3, the engine's own fatal errors, and a character without a rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "driver/driver.h"
#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "tests/common/test_support.h"

namespace {

using test_support::read_stream;

class ScanEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        scanner_ready = false;
        line_number = section_number = 1;
        input_file_name = nullptr; // no line directives
        opt_line_directives = true;
        scanner_output = std::tmpfile();
        action_file = std::tmpfile();
    }
    void TearDown() override {
        for (FILE *f : {input_file, scanner_output, action_file})
            if (f != nullptr)
                std::fclose(f);
        input_file = scanner_output = action_file = nullptr;
    }
    static void use_input(const std::string &text) {
        input_file = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), input_file);
        std::fflush(input_file);
        std::rewind(input_file);
    }
    static void push_back_text(const std::string &text) {
        for (size_t i = text.size(); i-- > 0;)
            push_back_char(static_cast<unsigned char>(text[i]));
    }
};

TEST_F(ScanEngine, FirstTokenIsAtLineStartAndTheLastNeedsNoNewline) {
    // "%x" is a declaration only at the start of a line, and the input starts one.
    use_input("%x A");
    EXPECT_EQ(scan_token(), XSCDECL);
    EXPECT_EQ(scan_token(), WHITESPACE);
    EXPECT_EQ(scan_token(), NAME);
    EXPECT_STREQ(name_buffer, "A");
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(scan_token(), 0);
}

TEST_F(ScanEngine, EmptyInputEndsAtOnceAndForGood) {
    use_input("");
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(scan_token(), 0);
}

TEST_F(ScanEngine, RefillsAcrossManyBlocksKeepEveryByte) {
    // Indented section-1 lines are copied as they are, so the output shows any byte lost or
    // doubled where a token crosses the end of a read.
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += " line " + std::to_string(i) + (i % 7 == 0 ? std::string(300, 'x') : "") + "\n";
    use_input(text);
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(read_stream(scanner_output), text);
    EXPECT_EQ(line_number, 1501);
}

TEST_F(ScanEngine, PushedBackTextIsReadNextInOrder) {
    use_input("%s A\n");
    ASSERT_EQ(scan_token(), SCDECL);
    push_back_text(" B C");
    std::vector<std::string> names;
    for (int32_t token = scan_token(); token != 0; token = scan_token())
        if (token == NAME)
            names.push_back(name_buffer);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(ScanEngine, PushBackMovesTheBufferToTheTopOnce) {
    // "%s" ends at position 2: two characters fit in front of it, the move to the top makes
    // room for 1018 more. Every pushed newline is an empty line; the rest of the input follows.
    use_input("%s A\n");
    ASSERT_EQ(scan_token(), SCDECL);
    push_back_text(std::string(1020, '\n'));
    EXPECT_EQ(buffer_end, scan_capacity - 1);
    EXPECT_EQ(scan_pos, 0);
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(line_number, 1022);
    EXPECT_EQ(read_stream(scanner_output), " A\n");
}

TEST_F(ScanEngine, WholeTokenGivenBackAtTheFrontOfTheBuffer) {
    // The newline that ends the pattern is the last byte of the first read: a refill moves it to
    // position 0, and the action gives all of it back, so the next token starts before the
    // buffer's first position.
    use_input("%%\n" + std::string(508, 'a') + "\nb\n");
    EXPECT_EQ(scan_token(), SECTEND);
    for (int i = 0; i < 508; ++i)
        ASSERT_EQ(scan_token(), CHAR);
    EXPECT_EQ(scan_token(), '\n');
    EXPECT_EQ(scan_token(), CHAR);
    EXPECT_EQ(token_value, 'b');
    EXPECT_EQ(scan_token(), '\n');
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(read_stream(action_file), "\n%% end of prolog\n\n\tYY_BREAK\n\n\tYY_BREAK\n");
}

TEST_F(ScanEngine, ClassTextSeenBeforeComesBackAsItsNumber) {
    // The first reading installs the text under the number the parser's next class gets.
    use_input("%%\n[qzx]\n[qzx]\n");
    num_classes = 4;
    int32_t reused = num_reused_classes;
    std::vector<int32_t> tokens;
    for (int32_t token = scan_token(); token != 0; token = scan_token())
        tokens.push_back(token);
    EXPECT_EQ(tokens,
              (std::vector<int32_t>{SECTEND, '[', CHAR, CHAR, CHAR, ']', '\n', PREVCCL, '\n'}));
    EXPECT_EQ(token_value, 5);
    EXPECT_EQ(lookup_class_text("[qzx]"), 5);
    EXPECT_EQ(num_reused_classes, reused + 1);
    num_classes = 0;
}

TEST_F(ScanEngine, SectionThreeIsCopiedRawNulIncluded) {
    std::string section_3("ab\0cd\n", 6);
    section_3 += std::string(3000, 'z') + "\n";
    use_input("%%\n%% x\n" + section_3);
    EXPECT_EQ(scan_token(), SECTEND);
    EXPECT_EQ(scan_token(), -1);
    EXPECT_EQ(section_number, 3);
    EXPECT_EQ(scan_token(), -1);
    EXPECT_EQ(read_stream(scanner_output), " x\n" + section_3);
    EXPECT_EQ(read_stream(action_file), "\n%% end of prolog\n");
}

using ScanEngineDeathTest = ScanEngine;

TEST_F(ScanEngine, PushBackBeyondTheTopGrowsTheBuffer) {
    use_input("%s A\n");
    ASSERT_EQ(scan_token(), SCDECL);
    push_back_text(std::string(5000, '\n'));
    EXPECT_GE(scan_capacity, 5000);
    EXPECT_EQ(scan_token(), 0);
    EXPECT_EQ(line_number, 5002);
    EXPECT_EQ(read_stream(scanner_output), " A\n");
}

TEST_F(ScanEngine, TokenLongerThanTheBufferIsReadWhole) {
    // An indented section-1 line is one token; 100 KB of it must reach the output unchanged.
    std::string line = " " + std::string(100000, 'x') + "\n";
    use_input(line + "%%\n");
    EXPECT_EQ(scan_token(), SECTEND);
    EXPECT_EQ(read_stream(scanner_output), line);
}

TEST_F(ScanEngineDeathTest, FailedReadIsFatal) {
    input_file = std::fopen("/dev/null", "w"); // reading a write-only descriptor fails
    ASSERT_NE(input_file, nullptr);
    EXPECT_EXIT(scan_token(), ::testing::ExitedWithCode(1),
                "^read\\(\\) in qarn scanner failed\n$");
}

TEST_F(ScanEngineDeathTest, NulWithoutAMatchingPrefixIsFatal) {
    use_input(std::string("%s A\0\n", 6));
    ASSERT_EQ(scan_token(), SCDECL);
    ASSERT_EQ(scan_token(), WHITESPACE);
    ASSERT_EQ(scan_token(), NAME);
    EXPECT_EXIT(scan_token(), ::testing::ExitedWithCode(1),
                "^no match in qarn scanner - possible NULL in input\n$");
}

// A character that no rule of the start condition covers (here after a start-condition list's
// ">^", where only the '^' is expected) is a syntax error that names it, as C writes it.
TEST_F(ScanEngineDeathTest, CharacterWithoutARuleIsAnErrorThatNamesIt) {
    for (const auto &[character, shown] : {std::pair{"x", "'x'"}, std::pair{"\x01", "'\\\\x01'"}}) {
        use_input(std::string("%x A\n") + character);
        ASSERT_EQ(scan_token(), XSCDECL);
        ASSERT_EQ(scan_token(), WHITESPACE);
        ASSERT_EQ(scan_token(), NAME);
        ASSERT_EQ(scan_token(), '\n');
        begin_condition(CARET_AFTER_LIST);
        EXPECT_EXIT(scan_token(), ::testing::ExitedWithCode(1),
                    std::string("^Syntax error at line 2:  unexpected character ") + shown + "\n$");
        TearDown();
        SetUp();
    }
}

} // namespace
