// Support services: dynamic arrays, string copies, lower-casing, the C type ranges of the
// generated tables, and the diagnostic routines through which every other subsystem reports.
// Keeps no state of its own; a fatal report ends the run through terminate_run (declared in
// run_state.h, defined by the driver).
#pragma once

#include <cstddef>
#include <cstdint>

// The ranges of the C types that the generated tables are declared with: char taken as signed
// (all that C promises) and short int as 16 bits. A value outside its table's type would wrap in
// the generated scanner, so every limit that keeps a table in its type is derived from these.
constexpr int32_t C_CHAR_MIN = -128, C_CHAR_MAX = 127;
constexpr int32_t C_SHORT_MIN = -32768, C_SHORT_MAX = 32767;

// The diagnostic routines format into a buffer of this many characters, NUL included; a longer
// message is cut short rather than written past the end.
constexpr int32_t MESSAGE_BUFFER_SIZE = 512;

// A block of count * element_size bytes with undefined contents. A byte count that is not
// positive or that overflows ends the run with an internal error, never a shorter block.
void *allocate_array(int64_t count, int64_t element_size);

// The same block grown (or shrunk) to count elements, old contents kept up to the smaller size.
void *resize_array(void *array, int64_t count, int64_t element_size);

// Typed forms of the two allocation routines.
template <typename T> T *allocate_typed(int64_t count) {
    return static_cast<T *>(allocate_array(count, static_cast<int64_t>(sizeof(T))));
}
template <typename T> void resize_typed(T *&array, int64_t count) {
    array = static_cast<T *>(resize_array(array, count, static_cast<int64_t>(sizeof(T))));
}

char *copy_string(const char *text);
int32_t lowercase(int32_t ch);

// Under --messages=gnu the fatal reports read "qarn: error: TEXT", the syntax errors
// "FILE:LINE: error: TEXT" and the warnings "FILE:LINE: warning: TEXT", FILE being the
// specification as the command line names it ("<stdin>" for standard input).
[[noreturn]] void fatal_error(const char *message);
[[noreturn]] void fatal_error_int(const char *format, int32_t value);
[[noreturn]] void fatal_error_str(const char *format, const char *text);
// "WHAT FILE: REASON", the reason being the system's text for errno (for a file that could not
// be made or opened).
[[noreturn]] void fatal_file_error(const char *what, const char *file_name);
[[noreturn]] void internal_error(const char *message);
void syntax_error(const char *message);
// A syntax error about a name: under --messages=gnu the name follows the message.
void syntax_error_about(const char *message, const char *name);
// "Warning at line %d:  %s\n" on standard error, unless -w turned the warnings off; the run goes
// on as if nothing was said (and fails at its end under --fatal-warnings).
void warning_at_line(int32_t line, const char *message);

// The specification's name in messages.
const char *message_file_name();
// For the warnings that are written in a form of their own: false under -w, when the warning is
// not written; otherwise counts it, so that --fatal-warnings fails the run.
bool count_warning();
// "FILE:LINE: warning: TEXT", or "FILE: warning: TEXT" for line 0 (a warning about the whole
// specification), for a warning already counted.
void write_gnu_warning(int32_t line, const char *message);

// A message about a line of the specification, whole (with its newline), to standard error: at
// once, or, while messages are held, kept and written by write_held_messages in the order of
// their lines (those of one line in the order they came). qarn holds the messages of the read of
// the specification, whose read ahead of %option lines and whose {name} expansions report lines
// out of their order; every fatal message writes the held ones first.
void write_message(int32_t line, const char *text);
void hold_messages();
void write_held_messages();

// While the text of a definition is read (pushed back for a {name}), the definition's line:
// syntax errors and warnings at the line being read name it instead, and each message is
// reported once for the definition however many rules use it. 0 otherwise.
extern int32_t definition_line;
