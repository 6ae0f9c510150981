// The --help and --version texts. Every option of the command line has its line in the usage
// text; the version comes from the project version in CMakeLists.txt, through build_config.h.
#include <cstdio>
#include <cstdlib>

#include "driver/build_config.h"
#include "driver/driver_internal.h"

namespace {

// One string literal built from adjacent pieces, so each line of the text carries its own \n and a
// piece without one would run into the next. The text holds a bare percent sign, in "%option
// word", so it has to be written as plain text: as a printf format, the "%o" there would be read
// as a conversion with no argument behind it.
constexpr const char *USAGE_TEXT =
    "usage: qarn [options] [file]\n"
    "Writes lexyy.c, a table-driven C scanner for the specification in file\n"
    "(standard input when no file is given, or when it is -).\n"
    "The value of -o, -P, -H, -S and -g follows the letter or is the next argument.\n"
    "\n"
    "  -c[efmF]    table compression: -c alone packs rows with no classes; e adds\n"
    "              equivalence classes, m meta-equivalence classes (the default is\n"
    "              -cem); f and F are -f and -F\n"
    "  -f          full transition table (fast, large)\n"
    "  -F          full-speed tables (fast, larger)\n"
    "  -D          direct-coded scanner: the automaton as C code, no tables (fast,\n"
    "              the largest code)\n"
    "  -i          case-insensitive scanner\n"
    "  -7          7-bit scanner: only the codes 1 to 127 are characters\n"
    "  -8          8-bit scanner (the default): every byte from 1 to 255 is a character\n"
    "  -U          UTF-8 patterns: characters are code points, matched as UTF-8\n"
    "  -l          the scanner counts lines in yylineno\n"
    "  -r          enable REJECT (compressed tables only)\n"
    "  -I          interactive scanner (compressed tables only)\n"
    "  -s          no default rule: unmatched input stops the scanner\n"
    "  -d          debug scanner: reports every rule matched on standard error\n"
    "  -t          write the scanner to standard output\n"
    "  -o<file>    write the scanner to file instead of lexyy.c\n"
    "  -L          no # line directives\n"
    "  -P<prefix>  the scanner's external names begin with prefix instead of yy\n"
    "  -H<file>    also write a header with the scanner's declarations to file\n"
    "  -R          reentrant scanner: all its state in a yyscan_t object\n"
    "  -S<path>    skeleton file to use\n"
    "  -v          table statistics on standard error\n"
    "  -w          no warnings about the specification\n"
    "  -b          backing-up report: the states the scanner may back up from\n"
    "  -g<file>    the automaton as a Graphviz dot graph in file\n"
    "  -T          traces of tokens, NFA, DFA and class maps on standard error\n"
    "  --graph-condition=NAME\n"
    "              with -g: only the states that start condition NAME reaches\n"
    "  --messages=gnu\n"
    "              messages as FILE:LINE: error: TEXT, the form compilers use\n"
    "  --fatal-warnings\n"
    "              a run that warns fails as one with an error does\n"
    "  --word, --noword  any %option word: --reentrant, --bison-bridge, --nounput, ...\n"
    "  --outfile=<file>, --header-file=<file>, --prefix=<prefix>, --skel=<path>\n"
    "              the same as -o, -H, -P and -S\n"
    "  --extra-type=<type>  the type of yyextra in a reentrant scanner\n"
    "  --help      this text\n"
    "  --version   qarn's name and version\n"
    "\n"
    "The skeletons are looked for in the current directory, then in $QARNPATH (or\n"
    "$INIT when that is unset); when neither is set, in qarn's own installation.\n";

// A help text that could not be written (a full disk, a closed pipe) is a failure.
[[noreturn]] void exit_after_writing() {
    // The flush comes first because text still in the buffer has not met the disk or pipe yet: on
    // a full disk the earlier write may seem to succeed and only fflush fails, which gives status
    // 1. ferror covers the other case, a write that failed earlier and left the stream's error
    // flag set although the last flush had nothing more to report.
    bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
    // Ends the process directly rather than through terminate_run, so this path itself neither
    // commits or discards a generated file nor prints the statistics.
    std::exit(written ? 0 : 1);
}

} // namespace

// Does not return to its caller, since exit_after_writing ends the process with status 0 or 1.
void exit_with_usage() {
    // The result is not tested here: a failed write sets the error flag of stdout, which
    // exit_after_writing reads.
    std::fputs(USAGE_TEXT, stdout);
    exit_after_writing();
}

// Ends the process in the same way as exit_with_usage, with the same check that the line was
// really written.
void exit_with_version() {
    std::printf("qarn %s\n", QARN_VERSION);
    exit_after_writing();
}
