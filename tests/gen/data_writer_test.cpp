// Table data writer: the exact layout of number tables (line breaks, commas, the empty line after
// every tenth line, the close) and of full-speed transition entries, and when line directives
// are written.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/driver.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "scanner/scanner.h"
#include "tests/common/test_support.h"

namespace {

// Points scanner_output at a fresh temporary stream and gives back what was written to it.
class DataWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        scanner_output = std::tmpfile();
        ASSERT_NE(scanner_output, nullptr);
        reset_gen();
    }
    void TearDown() override { std::fclose(scanner_output); }
    static std::string written() { return test_support::read_stream(scanner_output); }
};

std::string number_line(int32_t first, int32_t count) {
    std::string line = "    ";
    char field[16];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(field, sizeof field, "%5d", first + i);
        if (i > 0)
            line += ',';
        line += field;
    }
    return line;
}

TEST_F(DataWriter, ShortTableIsOneLineThenTheClose) {
    write_table_number(1);
    write_table_number(22);
    write_table_number(333);
    end_table();
    EXPECT_EQ(written(), "        1,   22,  333\n    } ;\n\n");
}

TEST_F(DataWriter, EmptyTableIsJustTheClose) {
    end_table();
    EXPECT_EQ(written(), "    } ;\n\n");
}

TEST_F(DataWriter, LineBreaksCommasAndEmptyLinesFollowTheCounts) {
    struct Case {
        int32_t count;
        std::string expected;
    } cases[] = {
        {10, number_line(1, 10) + "\n    } ;\n\n"},
        {11, number_line(1, 10) + ",\n" + number_line(11, 1) + "\n    } ;\n\n"},
    };
    for (const Case &c : cases) {
        std::fclose(scanner_output);
        scanner_output = std::tmpfile();
        ASSERT_NE(scanner_output, nullptr);
        reset_gen();
        for (int32_t i = 1; i <= c.count; ++i)
            write_table_number(i);
        end_table();
        EXPECT_EQ(written(), c.expected) << c.count << " numbers";
    }
}

TEST_F(DataWriter, TenthFullLineIsFollowedByAnEmptyLine) {
    for (int32_t i = 1; i <= 101; ++i)
        write_table_number(i);
    end_table();
    std::string expected;
    for (int32_t line = 0; line < 10; ++line)
        expected += number_line(line * 10 + 1, 10) + ",\n";
    expected += '\n';
    expected += number_line(101, 1) + "\n    } ;\n\n";
    EXPECT_EQ(written(), expected);
}

TEST_F(DataWriter, CountersCarryIntoTheNextTableOnlyThroughTheLineCount) {
    // A table of 95 numbers ends on a partial tenth line, which still counts as a tenth line and
    // gets its empty line; the next table starts its own count of ten.
    for (int32_t i = 1; i <= 95; ++i)
        write_table_number(i);
    end_table();
    std::string first = written();
    EXPECT_EQ(first.substr(first.size() - 16), "   95\n\n    } ;\n\n");
    EXPECT_EQ(data_line_items, 0);
    EXPECT_EQ(data_line_count, 0);
    for (int32_t i = 1; i <= 11; ++i)
        write_table_number(i);
    end_table();
    std::string second = written().substr(first.size());
    EXPECT_EQ(second, number_line(1, 10) + ",\n" + number_line(11, 1) + "\n    } ;\n\n");
}

TEST_F(DataWriter, WideValuesAreWrittenWhole) {
    write_table_number(-32767);
    write_table_number(123456);
    end_table();
    EXPECT_EQ(written(), "    -32767,123456\n    } ;\n\n");
}

TEST_F(DataWriter, FullRowRestartsAfterBothCountersAreSetToTen) {
    write_table_number(7);
    data_line_items = data_line_count = 10;
    write_table_number(8);
    end_table();
    EXPECT_EQ(written(), "        7,\n\n        8\n    } ;\n\n");
}

TEST_F(DataWriter, TransitionEntriesFiveToALineWithAnEmptyLineAfterTen) {
    for (int32_t i = 1; i <= 51; ++i)
        write_transition_pair(i, -i);
    std::string expected;
    char entry[32];
    for (int32_t i = 1; i <= 51; ++i) {
        std::snprintf(entry, sizeof entry, "%7d, %5d,", i, -i);
        expected += entry;
        if (i % 5 == 0)
            expected += "\n";
        if (i == 50)
            expected += "\n";
    }
    EXPECT_EQ(written(), expected);
    EXPECT_EQ(data_line_items, 15);
    EXPECT_EQ(data_line_count, 10);
}

TEST(LineDirective, WrittenOnlyWithAFileNameAndWithoutDashL) {
    // A quote, a backslash or a control character in the name is escaped, so that the name
    // stays one valid C string on one line.
    struct Case {
        bool directives;
        const char *name;
        std::string expected;
    } cases[] = {
        {true, "spec.l", "# line 12 \"spec.l\"\n"},
        {false, "spec.l", ""},
        {true, nullptr, ""},
        {true, "we\"ird.l", "# line 12 \"we\\\"ird.l\"\n"},
        {true, "back\\slash.l", "# line 12 \"back\\\\slash.l\"\n"},
        {true, "two\nlines\t.l", "# line 12 \"two\\012lines\\011.l\"\n"},
        {true, "dir/caf\xc3\xa9 x.l", "# line 12 \"dir/caf\xc3\xa9 x.l\"\n"},
    };
    line_number = 12;
    for (const Case &c : cases) {
        FILE *stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        opt_line_directives = c.directives;
        input_file_name = c.name;
        write_line_directive(stream);
        EXPECT_EQ(test_support::read_stream(stream), c.expected);
        std::fclose(stream);
    }
    opt_line_directives = true;
    input_file_name = nullptr;
}

} // namespace
