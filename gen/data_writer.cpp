// Output to the generated file and the table data writer. Every write to scanner_output goes
// through the output routines here, which count its lines, so that a directive can send the
// compiler back to the generated file's own next line after specification text. Every numeric
// table goes through the data writer, so that all tables share one layout (ten "%5d" numbers to
// an indented line, an empty line after every tenth line), plus the five-to-a-line entries of the
// full-speed transition table. Owns output_line_count, data_line_items and data_line_count, and
// the line directives. Entry points: output_*, write_table_number, finish_table_line, end_table,
// write_transition_pair, write_line_directive, write_return_directive.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"

int32_t data_line_items, data_line_count;
int64_t output_line_count;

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

// Appends value right-aligned in width characters (wider when it needs more), as "%*d" would:
// the tables are the bulk of the generated file, and this is their one hot path.
char *append_number(char *out, int32_t value, int32_t width) {
    char digits[12];
    int32_t count = 0;
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (value < 0)
        digits[count++] = '-';
    for (int32_t pad = width - count; pad > 0; --pad)
        *out++ = ' ';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

} // namespace

void reset_gen() {
    data_line_items = data_line_count = 0;
    output_line_count = 0;
    template_uses = 0;
    direct_moves = 0;
    output_capture = nullptr;
    reset_return_points();
    reset_skeleton();
}

std::string *output_capture;

void output_bytes(const char *text, size_t length) {
    if (output_capture != nullptr) {
        output_capture->append(text, length);
        return;
    }
    for (const char *p = text, *end = text + length;
         (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) !=
         nullptr;
         ++p)
        ++output_line_count;
    std::fwrite(text, 1, length, scanner_output);
}

void output_text(const char *text) {
    output_bytes(text, std::strlen(text));
}

void output_char(char ch) {
    output_bytes(&ch, 1);
}

void output_format(const char *format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof text) {
        output_bytes(text, static_cast<size_t>(length));
        return;
    }
    std::string longer(static_cast<size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(longer.data(), longer.size(), format, arguments);
    va_end(arguments);
    output_bytes(longer.data(), static_cast<size_t>(length));
}

void write_table_number(int32_t value) {
    if (data_line_items >= NUMBERS_PER_LINE) {
        output_char(',');
        finish_table_line();
    }
    char text[20];
    char *end = text;
    if (data_line_items == 0) {
        std::memcpy(end, "    ", 4);
        end += 4;
    } else {
        *end++ = ',';
    }
    ++data_line_items;
    end = append_number(end, value, 5);
    output_bytes(text, static_cast<size_t>(end - text));
}

void finish_table_line() {
    output_char('\n');
    if (++data_line_count >= LINES_PER_BLOCK) {
        output_char('\n');
        data_line_count = 0;
    }
    data_line_items = 0;
}

void end_table() {
    if (data_line_items > 0)
        finish_table_line();
    output_text("    } ;\n\n");
    data_line_count = 0;
}

void write_transition_pair(int32_t verify, int32_t offset) {
    char text[32];
    char *end = append_number(text, verify, 7);
    *end++ = ',';
    *end++ = ' ';
    end = append_number(end, offset, 5);
    *end++ = ',';
    output_bytes(text, static_cast<size_t>(end - text));
    data_line_items += PAIR_WIDTH;
    if (data_line_items >= PAIR_LINE_WIDTH) {
        output_char('\n');
        if (++data_line_count % LINES_PER_BLOCK == 0)
            output_char('\n');
        data_line_items = 0;
    }
}

bool line_directives_written() {
    return opt_line_directives && input_file_name != nullptr;
}

// Ties the C text that follows to the specification line being read, so that compiler messages
// about an action point at the rules file. Nothing without a file name (standard input) or -L.
void write_line_directive(FILE *stream) {
    if (!line_directives_written())
        return;
    std::fprintf(stream, "# line %d ", line_number);
    write_quoted_file_name(stream, input_file_name);
    std::fputc('\n', stream);
    if (stream == scanner_output)
        ++output_line_count; // the quoted name holds no newline
}

// Back to the generated file after specification text: the line after the directive is line
// output_line_count + 2 of the generated file, as it is named ("<stdout>" under -t).
void write_return_directive() {
    if (!line_directives_written())
        return;
    std::fprintf(scanner_output, "# line %lld ", static_cast<long long>(output_line_count + 2));
    write_quoted_file_name(scanner_output, opt_to_stdout ? "<stdout>" : output_file_name);
    std::fputc('\n', scanner_output);
    ++output_line_count;
}
