// Table data writer: every numeric table of the generated scanner goes through here, so that all
// tables share one layout (ten "%5d" numbers to an indented line, an empty line after every tenth
// line), plus the five-to-a-line entries of the full-speed transition table. Owns the counters
// data_line_items and data_line_count; writes to scanner_output. Also owns write_line_directive.
// Entry points: write_table_number, finish_table_line, end_table, write_transition_pair,
// write_line_directive.
#include <cstdio>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"

int32_t data_line_items, data_line_count;

namespace {
constexpr int32_t NUMBERS_PER_LINE = 10;
constexpr int32_t LINES_PER_BLOCK = 10; // lines between two empty lines
// A transition pair is counted as 15 characters of line width; five of them fill a line.
constexpr int32_t PAIR_WIDTH = 15;
constexpr int32_t PAIR_LINE_WIDTH = 75;

// The file name is a C string literal in the directive: a quote or a backslash in it would end
// the literal early or start an escape, a '?' could begin a trigraph ("??/" is a backslash to a
// strict C99 compiler), and a control character could break the line, so each is written as an
// escape. Any other name comes out as it is.
void write_quoted_file_name(FILE *stream, const char *name) {
    std::fputc('"', stream);
    for (const char *p = name; *p != '\0'; ++p) {
        auto ch = static_cast<unsigned char>(*p);
        if (ch == '"' || ch == '\\' || ch == '?')
            std::fprintf(stream, "\\%c", ch);
        else if (ch < ' ' || ch == 127)
            std::fprintf(stream, "\\%03o", ch);
        else
            std::fputc(ch, stream);
    }
    std::fputc('"', stream);
}

} // namespace

void reset_gen() {
    data_line_items = data_line_count = 0;
    template_uses = 0;
}

void write_table_number(int32_t value) {
    if (data_line_items >= NUMBERS_PER_LINE) {
        std::fputc(',', scanner_output);
        finish_table_line();
    }
    if (data_line_items == 0)
        std::fputs("    ", scanner_output);
    else
        std::fputc(',', scanner_output);
    ++data_line_items;
    std::fprintf(scanner_output, "%5d", value);
}

void finish_table_line() {
    std::fputc('\n', scanner_output);
    if (++data_line_count >= LINES_PER_BLOCK) {
        std::fputc('\n', scanner_output);
        data_line_count = 0;
    }
    data_line_items = 0;
}

void end_table() {
    if (data_line_items > 0)
        finish_table_line();
    std::fputs("    } ;\n\n", scanner_output);
    data_line_count = 0;
}

void write_transition_pair(int32_t verify, int32_t offset) {
    std::fprintf(scanner_output, "%7d, %5d,", verify, offset);
    data_line_items += PAIR_WIDTH;
    if (data_line_items >= PAIR_LINE_WIDTH) {
        std::fputc('\n', scanner_output);
        if (++data_line_count % LINES_PER_BLOCK == 0)
            std::fputc('\n', scanner_output);
        data_line_items = 0;
    }
}

// Ties the C text that follows to the specification line being read, so that compiler messages
// about an action point at the rules file. Nothing without a file name (standard input) or -L.
void write_line_directive(FILE *stream) {
    if (!opt_line_directives || input_file_name == nullptr)
        return;
    std::fprintf(stream, "# line %d ", line_number);
    write_quoted_file_name(stream, input_file_name);
    std::fputc('\n', stream);
}
