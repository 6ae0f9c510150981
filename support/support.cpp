// Support services: allocation with checked sizes, string copies, lower-casing and the diagnostic
// routines. Every fatal path ends in terminate_run.
#include "support/support.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/run_state.h"

int32_t definition_line;

namespace {

// The held messages, with their lines, in the order they came; and the messages already reported
// about a definition's line, which its other uses do not repeat.
bool holding_messages;
std::vector<std::pair<int32_t, std::string>> held_messages;
std::vector<std::pair<int32_t, std::string>> definition_messages;

// The line a message about the line being read names; false when it is a repeat of a message
// about the same definition.
bool message_line(int32_t &line, const char *text) {
    if (definition_line <= 0 || line != line_number)
        return true;
    line = definition_line;
    for (const auto &[seen_line, seen_text] : definition_messages)
        if (seen_line == line && seen_text == text)
            return false;
    definition_messages.emplace_back(line, text);
    return true;
}

// The byte size of count elements, or -1 when it is not positive or does not fit a size_t.
int64_t checked_byte_count(int64_t count, int64_t element_size) {
    if (count <= 0 || element_size <= 0)
        return -1;
    if (count > INT64_MAX / element_size)
        return -1;
    int64_t bytes = count * element_size;
    if (static_cast<uint64_t>(bytes) > SIZE_MAX)
        return -1;
    return bytes;
}

// With -t, the rest of the generated text goes nowhere once an error is reported, so that
// standard output gets nothing after the point of failure (the run's status is 1 already).
void stop_output_after_error() {
    if (!opt_to_stdout || scanner_output != stdout)
        return;
    std::fflush(stdout);
    FILE *sink = std::fopen("/dev/null", "w");
    if (sink != nullptr)
        scanner_output = sink;
}

} // namespace

void *allocate_array(int64_t count, int64_t element_size) {
    int64_t bytes = checked_byte_count(count, element_size);
    void *block = bytes < 0 ? nullptr : std::malloc(static_cast<size_t>(bytes));
    if (block == nullptr)
        internal_error("memory allocation failed in allocate_array()");
    return block;
}

void *resize_array(void *array, int64_t count, int64_t element_size) {
    int64_t bytes = checked_byte_count(count, element_size);
    void *block = bytes < 0 ? nullptr : std::realloc(array, static_cast<size_t>(bytes));
    if (block == nullptr)
        internal_error("attempt to increase array size failed");
    return block;
}

char *copy_string(const char *text) {
    size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy == nullptr)
        internal_error("dynamic memory failure in copy_string()");
    std::memcpy(copy, text, length + 1);
    return copy;
}

int32_t lowercase(int32_t ch) {
    return ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
}

void fatal_error(const char *message) {
    write_held_messages();
    std::fprintf(stderr, opt_gnu_messages ? "qarn: error: %s\n" : "qarn: %s\n", message);
    terminate_run(1);
}

void fatal_error_int(const char *format, int32_t value) {
    char message[MESSAGE_BUFFER_SIZE];
    std::snprintf(message, sizeof message, format, static_cast<int>(value));
    fatal_error(message);
}

void fatal_error_str(const char *format, const char *text) {
    char message[MESSAGE_BUFFER_SIZE];
    std::snprintf(message, sizeof message, format, text);
    fatal_error(message);
}

void fatal_file_error(const char *what, const char *file_name) {
    const char *reason = std::strerror(errno);
    char message[MESSAGE_BUFFER_SIZE];
    std::snprintf(message, sizeof message, "%s %s: %s", what, file_name, reason);
    fatal_error(message);
}

void internal_error(const char *message) {
    write_held_messages();
    std::fprintf(stderr,
                 opt_gnu_messages ? "qarn: error: fatal internal error %s\n"
                                  : "qarn: fatal internal error %s\n",
                 message);
    terminate_run(1);
}

const char *message_file_name() {
    return input_file_name != nullptr ? input_file_name : "<stdin>";
}

void syntax_error(const char *message) {
    syntax_error_seen = true;
    stop_output_after_error();
    int32_t line = line_number;
    if (!message_line(line, message))
        return;
    std::string text = opt_gnu_messages ? std::string(message_file_name()) + ":" +
                                              std::to_string(line) + ": error: " + message
                                        : "Syntax error at line " + std::to_string(line) +
                                              ":  " + message;
    write_message(line, (text + "\n").c_str());
}

void syntax_error_about(const char *message, const char *name) {
    if (!opt_gnu_messages) {
        syntax_error(message);
        return;
    }
    char text[MESSAGE_BUFFER_SIZE];
    std::snprintf(text, sizeof text, "%s %s", message, name);
    syntax_error(text);
}

bool count_warning() {
    if (opt_no_warnings)
        return false;
    warning_seen = true;
    if (opt_fatal_warnings)
        stop_output_after_error();
    return true;
}

void write_gnu_warning(int32_t line, const char *message) {
    std::string text = message_file_name();
    if (line > 0)
        text += ":" + std::to_string(line);
    write_message(line, (text + ": warning: " + message + "\n").c_str());
}

void warning_at_line(int32_t line, const char *message) {
    if (!message_line(line, message) || !count_warning())
        return;
    if (opt_gnu_messages)
        write_gnu_warning(line, message);
    else
        write_message(line, ("Warning at line " + std::to_string(line) + ":  " + message + "\n")
                                .c_str());
}

void write_message(int32_t line, const char *text) {
    if (holding_messages)
        held_messages.emplace_back(line, text);
    else
        std::fputs(text, stderr);
}

void hold_messages() {
    holding_messages = true;
    held_messages.clear();
    definition_messages.clear();
}

void write_held_messages() {
    holding_messages = false;
    std::stable_sort(held_messages.begin(), held_messages.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[line, text] : held_messages)
        std::fputs(text.c_str(), stderr);
    held_messages.clear();
}
