// Driver internals shared by its files: the --help and --version texts (usage.cpp), the
// skeleton places of qarn's own installation (skeleton_places.cpp) and the %option lines
// (option_lines.cpp).
#pragma once

#include <cstdio>
#include <string>

// Prints the usage text, one line per option, to standard output and exits with status 0
// (1 when standard output cannot be written).
[[noreturn]] void exit_with_usage();

// Prints "qarn <version>" to standard output and exits like exit_with_usage.
[[noreturn]] void exit_with_version();

// Opens skeleton_name in the skeleton directories of qarn's installation, in their order, and
// returns the stream, or null when it is in none of them; in that case it has written the
// places it tried, separated by ", ", into places (cut to places_size).
FILE *open_installed_skeleton(const char *skeleton_name, char *places, size_t places_size);

// Reads the %option lines of the specification's first section and sets the option flags they
// name; reports an unknown option as a syntax error at its line. Leaves the specification to be
// read again from its start (a pipe is first copied to an unnamed temporary file).
void read_option_lines();
// One option word as %option and the long options take it: "word", "noword" or "name=value".
// UNSUPPORTED: a word of other scanner generators that qarn does not have (c++, for instance).
enum class option_word_result { TAKEN, UNKNOWN, UNSUPPORTED };
option_word_result take_option_word(const std::string &word);
// Set by %option yywrap, noyywrap or main: then the specification's own code does not decide
// whether the scanner calls a yywrap() of the program's.
extern bool yywrap_option_given;

// The file that %option outfile="name" names, or null.
extern const char *option_output_file_name;

// Whether text can begin a C name, as a prefix (-P, %option prefix) must, since it stands in the
// names of the generated C.
bool is_name_char(char c); // a letter, a digit or '_'
bool is_identifier(const char *text);

// -D and %option direct: the direct-coded form, whose DFA is built over equivalence classes
// (fewer symbols to follow) though its code switches on bytes.
void set_direct_code();
// The skeleton of the table form the flags name: fastskel.qrn for -f, -F and -D.
const char *default_skeleton();
