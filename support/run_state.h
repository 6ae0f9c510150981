// Run state: the option flags, the files and streams of a run, and the size of the character
// set, which every phase reads. The command line (driver/) sets them once; they are declared
// here, at the bottom, so that no folder below the driver includes it. terminate_run, through
// which every run ends, is declared here for the diagnostic routines and defined by the driver.
#pragma once

#include <cstdint>
#include <cstdio>

// Option flags, set once by process_command_line and read everywhere after.
extern bool opt_full_speed;      // -F, -cF: full-speed transition table
extern bool opt_full_table;      // -f, -cf: uncompressed table rows
extern bool opt_direct;          // -D: the automaton as C code instead of tables
extern bool opt_use_ecs;         // -ce: equivalence classes (default on)
extern bool opt_use_meta_ecs;    // -cm: meta-equivalence classes (default on)
extern bool opt_interactive;     // -I
extern bool opt_case_fold;       // -i
extern bool opt_debug;           // -d
extern bool opt_trace;           // -T: traces on standard error
extern bool opt_stats;           // -v: statistics report at the end
extern bool opt_no_default;      // -s: the default rule is a fatal error
extern bool opt_line_directives; // cleared by -L
extern bool opt_reject;          // -r: full accepting lists per DFA state
extern bool opt_to_stdout;       // -t: generated scanner on standard output
extern bool opt_eight_bit;       // -8: every byte 1 to 255 is a character
extern bool opt_utf8;            // -U: patterns are UTF-8 (sets opt_eight_bit too)
extern bool opt_no_warnings;     // -w: no warnings on standard error
extern bool opt_backing_up_report; // -b: the backing-up report on standard error
extern const char *graph_file_name; // -g<file>: the DFA as a dot graph in file; null without -g
extern bool opt_reentrant;       // -R: all scanner state in a yyscan_t object
extern const char *opt_prefix;   // -P: the scanner's names begin with it instead of "yy"; or null
extern const char *opt_header_file; // -H: the header file to write, or null
extern bool opt_yylineno;        // -l, %option yylineno: the scanner counts lines in yylineno
extern bool opt_yymore;          // the specification names yymore, or %option yymore
extern bool opt_user_yywrap;     // %option yywrap, or the specification defines yywrap()
extern bool opt_gnu_messages;    // --messages=gnu: "FILE:LINE: error: TEXT" for tools and editors
extern bool opt_fatal_warnings;  // --fatal-warnings: a run that warned fails as one with an error
// --graph-condition=NAME: -g draws only the states that start condition NAME reaches; or null
extern const char *graph_condition_name;

// The scanner interface for parsers and programs (%option words and their long options).
extern bool opt_bison_bridge;    // bison-bridge: yylex takes YYSTYPE *yylval_param first
extern bool opt_bison_locations; // bison-locations: and YYLTYPE *yylloc_param after it
extern const char *opt_extra_type; // extra-type: the type of yyextra, or null for void *
// noyyalloc, noyyrealloc, noyyfree: the program defines that allocator, the scanner only declares it
extern bool opt_no_yyalloc, opt_no_yyrealloc, opt_no_yyfree;
extern bool opt_no_stdinit;      // nostdinit: yyin and yyout stay null until the program sets them
extern bool opt_yytext_array;    // %array: yytext is an array of YYLMAX characters
extern bool opt_main;            // %option main: the scanner has a main() that calls yylex()
// The routines that noNAME words leave out (nounput, noinput, noyy_push_state, ...), one bit each
// in the order of LEFT_OUT_ROUTINES (driver/option_lines.cpp); each becomes a YY_NO_ macro.
extern uint32_t routines_left_out;
inline constexpr const char *LEFT_OUT_ROUTINES[] = {
    "unput", "input", "yy_push_state", "yy_pop_state", "yy_top_state", "yy_scan_buffer",
    "yy_scan_bytes", "yy_scan_string", "yyget_text", "yyget_leng", "yyget_in", "yyset_in",
    "yyget_out", "yyset_out", "yyget_lineno", "yyset_lineno", "yyget_column", "yyset_column",
    "yyget_extra", "yyset_extra", "yyget_lval", "yyset_lval", "yyget_lloc", "yyset_lloc",
    "yyget_debug", "yyset_debug", nullptr};
static_assert(sizeof LEFT_OUT_ROUTINES / sizeof LEFT_OUT_ROUTINES[0] <= 33,
              "one bit of routines_left_out for each routine");
// The #define YY_DECL of the specification's first section, as written (continuation lines
// included), for the -H header; or null.
extern const char *specification_yy_decl;

// Character codes that patterns may use: 1 to charset_size; code 0 is an error in a pattern.
// CHARSET_SIZE is the 7-bit set of -7; every array indexed by a character code has
// CHARSET_CAPACITY entries, so that a wider set chosen at run time fits them all, while loops and
// the sizes written to the generated file follow charset_size. Where NUL is an input character
// (nul_is_character), code NUL_CODE stands for it: the byte 0 itself keeps class 0, which
// marks the end of the buffered text, and the scanner takes NUL's own class where a 0 byte is
// not that end.
constexpr int32_t CHARSET_SIZE = 127;
constexpr int32_t CHARSET_CAPACITY = 257;
constexpr int32_t EIGHT_BIT_CHARSET_SIZE = 255; // -U, and the forms without NUL: every byte but NUL
constexpr int32_t NUL_CODE = 256;
constexpr int32_t NUL_CHARSET_SIZE = NUL_CODE; // every byte, NUL as NUL_CODE
static_assert(NUL_CHARSET_SIZE < CHARSET_CAPACITY, "character codes index arrays of the capacity");
extern int32_t charset_size; // CHARSET_SIZE unless an option widens it, always below the capacity
// Whether NUL is an input character that patterns name: 8-bit scanners but -U, in the table
// forms (compressed, -f, -F), whose loops tell a NUL of the input from the end of the buffer.
bool nul_is_character();
// The size of the character set that the options give.
int32_t chosen_charset_size();

// Run streams. input_file_name is null when the specification comes from standard input;
// input_file is the stream the specification scanner reads (by its descriptor).
extern const char *skeleton_path;
// The generated file: "lexyy.c", or the name given with -o. Both its creation and the line
// directives that name the generated file read it; with -t it is not written.
extern const char *output_file_name;
extern const char *input_file_name;
extern FILE *input_file;
extern FILE *scanner_output;
extern FILE *skeleton_file;
extern FILE *action_file;
extern char action_file_name[4096];
extern bool syntax_error_seen;
extern bool warning_seen; // some warning was written (--fatal-warnings fails the run then)
// The specification line being read and its section (1, 2, 3); both start at 1. The scanner
// counts them; the diagnostics and the line directives read them.
extern int32_t line_number, section_number;
extern char *start_time; // null until taken

// Closes the skeleton, removes the action file, gives the generated file its name when the
// status is 0 (else removes it), prints the report under -v, exits.
[[noreturn]] void terminate_run(int32_t status);
