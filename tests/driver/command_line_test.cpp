// The command line: every option's effect on the flags, the -c clearing rule, the consistency
// checks in their order, the default skeleton, file arguments, and the fatal messages. Each case
// runs process_command_line in the build directory, where the skeletons are.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "driver/driver.h"
#include "scanner/scanner.h"

namespace {

// Runs process_command_line on the given arguments (program name added), then closes and
// removes the action file so that cases do not pile up temporary files. The arguments are kept
// for the whole test run, as a program's argv would be: skeleton_path points into them.
void run_command_line(std::vector<std::string> given) {
    static std::list<std::vector<std::string>> kept; // a list never moves its elements
    kept.push_back(given);
    // The strings in this stored copy are the ones argv will point to, not those of the parameter,
    // which is gone when the function returns.
    std::vector<std::string> &args = kept.back();
    // The program name has to go in before any pointer is taken: inserting at the front moves the
    // strings, and a short string keeps its characters inside the object that moves.
    args.insert(args.begin(), "qarn");
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    // argv ends in a null pointer as in main, but the count passed below is args.size(), which
    // leaves it out.
    argv.push_back(nullptr);
    process_command_line(static_cast<int>(args.size()), argv.data());
    // The file is closed before it is removed, and the pointer is cleared so that a later call
    // cannot close the same stream twice. input_file is not closed here; a test that opens a real
    // input file does that itself.
    if (action_file != nullptr) {
        std::fclose(action_file);
        action_file = nullptr;
        std::remove(action_file_name);
    }
    if (skeleton_file != nullptr) {
        std::fclose(skeleton_file);
        skeleton_file = nullptr;
    }
}

// direct comes last with a default, so only the row that uses -D has to name it.
struct FlagCase {
    std::vector<std::string> args;
    bool full_speed, full_table, ecs, meta_ecs;
    const char *skeleton;
    bool direct = false;
};

// The rows show that order counts. A bare -c switches both kinds of classes off, and later -ce and
// -cm add them back one by one. -cm after -f drops the full table and leaves only meta classes,
// while -f after -cm does the reverse. -F is not dropped by a later -ce: it keeps the full-speed
// table and gains equivalence classes. The skeleton follows the final table form unless -S names
// one.
TEST(CommandLine, OptionLettersSetTheTableFormAndSkeleton) {
    const FlagCase cases[] = {
        {{"-t"}, false, false, true, true, "skel.qrn"},
        {{"-t", "-c"}, false, false, false, false, "skel.qrn"},
        {{"-t", "-cem"}, false, false, true, true, "skel.qrn"},
        {{"-t", "-cEM"}, false, false, true, true, "skel.qrn"},
        {{"-t", "-c", "-ce", "-cm"}, false, false, true, true, "skel.qrn"},
        {{"-t", "-cF"}, true, false, false, false, "fastskel.qrn"},
        {{"-t", "-cf"}, false, true, false, false, "fastskel.qrn"},
        {{"-t", "-f", "-cm"}, false, false, false, true, "skel.qrn"},
        {{"-t", "-cm", "-f"}, false, true, false, false, "fastskel.qrn"},
        {{"-t", "-F", "-ce"}, true, false, true, false, "fastskel.qrn"},
        {{"-t", "-f"}, false, true, false, false, "fastskel.qrn"},
        {{"-tF"}, true, false, false, false, "fastskel.qrn"},
        {{"-t", "-Sskel.qrn", "-f"}, false, true, false, false, "skel.qrn"},
        {{"-tD"}, false, false, true, false, "fastskel.qrn", true},
    };
    // All rows run in one process, so each also checks that the call returns the flags to their
    // defaults: a row with -t alone or -c must not see what an earlier row set.
    for (const FlagCase &c : cases) {
        run_command_line(c.args);
        std::string label = testing::PrintToString(c.args);
        EXPECT_EQ(opt_full_speed, c.full_speed) << label;
        EXPECT_EQ(opt_full_table, c.full_table) << label;
        EXPECT_EQ(opt_use_ecs, c.ecs) << label;
        EXPECT_EQ(opt_use_meta_ecs, c.meta_ecs) << label;
        EXPECT_EQ(opt_direct, c.direct) << label;
        EXPECT_STREQ(skeleton_path, c.skeleton) << label;
        EXPECT_EQ(scanner_output, stdout) << label;
        EXPECT_EQ(input_file_name, nullptr) << label;
    }
}

TEST(CommandLine, SharedLettersAndDefaults) {
    // Letters that take no value can share one argument. L works the other way round from the
    // rest, as it turns the line directives off.
    run_command_line({"-tvdIiLrsT"});
    EXPECT_TRUE(opt_stats && opt_debug && opt_interactive && opt_case_fold && opt_reject);
    EXPECT_TRUE(opt_no_default && opt_trace && opt_to_stdout);
    EXPECT_FALSE(opt_line_directives);
    // opt_stats is cleared by hand, so the check after the next call says nothing about the call
    // resetting it. The other flags checked there were just set to true, and the call itself has
    // to bring them back.
    opt_stats = false;
    run_command_line({"-t"});
    EXPECT_FALSE(opt_stats || opt_debug || opt_interactive || opt_case_fold || opt_reject);
    EXPECT_TRUE(opt_line_directives);
    EXPECT_FALSE(syntax_error_seen);
    EXPECT_EQ(line_number, 1);
    EXPECT_EQ(section_number, 1);
    ASSERT_NE(start_time, nullptr);
    // The time has the form of ctime without its newline, "Www Mmm dd hh:mm:ss yyyy", which is
    // 3+1+3+1+2+1+8+1+4 = 24 characters.
    EXPECT_EQ(std::string(start_time).size(), 24u);
}

TEST(CommandLine, PrefixHeaderAndReentrantOptions) {
    run_command_line({"-t", "-Pcalc_", "-Hdir/calc.h"});
    EXPECT_STREQ(opt_prefix, "calc_");
    EXPECT_STREQ(opt_header_file, "dir/calc.h");
    EXPECT_FALSE(opt_reentrant);
    // The second run names neither a prefix nor a header, so null here shows that values from the
    // first run do not linger.
    run_command_line({"-tR"});
    EXPECT_TRUE(opt_reentrant);
    EXPECT_EQ(opt_prefix, nullptr);
    EXPECT_EQ(opt_header_file, nullptr);
}

TEST(CommandLine, EquivalenceListsFollowTheClassOption) {
    // With equivalence classes on, the symbols start as one linked list: equiv_next leads forward
    // and ends in 0, and equiv_class_of holds the symbol before, 0 for the first and 126 for 127.
    run_command_line({"-t", "-7"});
    EXPECT_EQ(equiv_next[1], 2);
    EXPECT_EQ(equiv_next[127], 0);
    EXPECT_EQ(equiv_class_of[1], 0);
    EXPECT_EQ(equiv_class_of[127], 126);
    // Without equivalence classes a symbol is its own class, so 65 maps to 65 instead of to a
    // neighbour in the list.
    run_command_line({"-t", "-c"});
    EXPECT_EQ(equiv_class_of[65], 65);
    EXPECT_EQ(equiv_next[65], -32767);
    // Without -7 every byte is a character, NUL as code 256 after the others, and one list
    // links them all; -D and -U, which leave NUL out, stop at 255.
    run_command_line({"-t"});
    EXPECT_EQ(charset_size, 256);
    EXPECT_EQ(equiv_next[127], 128);
    EXPECT_EQ(equiv_next[255], 256);
    EXPECT_EQ(equiv_next[256], 0);
    for (const char *form : {"-D", "-U"}) {
        run_command_line({"-t", form});
        EXPECT_EQ(charset_size, 255) << form;
        EXPECT_EQ(equiv_next[255], 0) << form;
    }
}

// A single '-' is taken as an input name rather than as an option without letters, and it leaves
// the file name null just as giving no file does.
TEST(CommandLine, LoneDashIsStandardInput) {
    run_command_line({"-t", "-"});
    EXPECT_EQ(input_file_name, nullptr);
    EXPECT_EQ(input_file, stdin);
}

// Values attached or as the next argument, long options for the valued words and for every
// %option word, and "--" before a file name that begins with '-'.
TEST(CommandLine, ValuesAndLongOptions) {
    // -t is left out because it cannot be combined with -o; writing to /dev/null keeps the run
    // from leaving a generated file behind.
    run_command_line({"-o", "/dev/null", "-P", "calc", "-H", "calc.h", "-S", "fastskel.qrn"});
    EXPECT_STREQ(output_file_name, "/dev/null");
    EXPECT_STREQ(opt_prefix, "calc");
    EXPECT_STREQ(opt_header_file, "calc.h");
    EXPECT_STREQ(skeleton_path, "fastskel.qrn");
    // Both ways to give a long option its value are mixed here, after '=' and as the next
    // argument. --bison-locations also has to switch the bison bridge on, as no option here asks
    // for the bridge by itself.
    run_command_line({"--outfile=/dev/null", "--header-file", "h.h", "--prefix=jq_yy",
                      "--extra-type=struct context *", "--bison-locations", "--noyywrap",
                      "--reentrant", "--nounput", "--never-interactive", "--noline"});
    EXPECT_STREQ(output_file_name, "/dev/null");
    EXPECT_STREQ(opt_header_file, "h.h");
    EXPECT_STREQ(opt_prefix, "jq_yy");
    EXPECT_STREQ(opt_extra_type, "struct context *");
    EXPECT_TRUE(opt_bison_bridge && opt_bison_locations && opt_reentrant);
    EXPECT_FALSE(opt_user_yywrap || opt_interactive || opt_line_directives);
    EXPECT_EQ(routines_left_out, 1u); // unput, the first of LEFT_OUT_ROUTINES
    // The file has to exist before the run, because process_command_line opens its input and stops
    // with a fatal error when it cannot.
    std::FILE *file = std::fopen("-x.l", "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // Without the "--", the leading dash would make "-x.l" a group of option letters.
    run_command_line({"-t", "--always-interactive", "--verbose", "--nowarn", "--", "-x.l"});
    EXPECT_TRUE(opt_interactive && opt_stats && opt_no_warnings);
    EXPECT_STREQ(input_file_name, "-x.l") << "after --, an argument is the file";
    // run_command_line leaves the input open, so it is closed here before the file is removed.
    std::fclose(input_file);
    std::remove("-x.l");
}

// message is a regular expression, not plain text, so parentheses and plus signs in it need a
// backslash. The test adds the "qarn: " prefix and the final newline.
struct FatalCase {
    std::vector<std::string> args;
    const char *message;
};

using CommandLineDeathTest = ::testing::Test;

TEST_F(CommandLineDeathTest, BadCommandLinesStopWithTheirMessage) {
    // Several rows fix which error wins when more than one applies. "-tq" followed by "-x" reports
    // q, the first bad letter, and "-I -r -f" reports the clash with -I, so that check comes
    // before the one for -r. Rows such as "-dS/tmp/sk" show that an option with a value must begin
    // its own argument, and "-g" with an empty string counts as having no file name.
    const FatalCase cases[] = {
        {{"-t", "-q"}, "unknown flag q"},
        {{"-tq", "-x"}, "unknown flag q"},
        {{"-t", "-dS/tmp/sk"}, "-S flag must be given separately"},
        {{"-t", "-dc"}, "-c flag must be given separately"},
        {{"-dogen.c"}, "-o flag must be given separately"},
        {{"-o"}, "-o flag needs a file name"},
        {{"-t", "-g", ""}, "-g flag needs a file name"},
        {{"-t", "--frobnicate"}, "unknown option --frobnicate \\(qarn --help lists the options\\)"},
        {{"-t", "--prefix=9x"}, "-P flag needs a prefix that can begin a C name"},
        {{"-t", "--outfile"}, "--outfile needs a value"},
        {{"-t", "--c++"}, "--c\\+\\+ is not supported by qarn"},
        {{"-t", "-dPzz"}, "-P flag must be given separately"},
        {{"-t", "-P"}, "-P flag needs a prefix that can begin a C name"},
        {{"-t", "-P9x"}, "-P flag needs a prefix that can begin a C name"},
        {{"-t", "-Pa-b"}, "-P flag needs a prefix that can begin a C name"},
        {{"-t", "-dHx.h"}, "-H flag must be given separately"},
        {{"-t", "-H"}, "-H flag needs a file name"},
        {{"-t", "-cex"}, "unknown -c option x"},
        {{"-t", "-cQ"}, "unknown -c option Q"},
        {{"-t", "-F", "-cm"}, "full table and -cm don't make sense together"},
        {{"-t", "-cfm"}, "full table and -cm don't make sense together"},
        {{"-t", "-f", "-I"}, "full table and -I are \\(currently\\) incompatible"},
        {{"-t", "-f", "-r"}, "reject \\(-r\\) cannot be used with -f or -F"},
        {{"-t", "-F", "-r"}, "reject \\(-r\\) cannot be used with -f or -F"},
        {{"-t", "-f", "-F"}, "full table and -F are mutually exclusive"},
        {{"-t", "-I", "-r", "-f"}, "full table and -I are \\(currently\\) incompatible"},
        {{"-t", "-D", "-f"}, "direct code \\(-D\\) and -f, -F or -c are mutually exclusive"},
        {{"-t", "-F", "-D"}, "direct code \\(-D\\) and -f, -F or -c are mutually exclusive"},
        {{"-t", "-D", "-ce"}, "direct code \\(-D\\) and -f, -F or -c are mutually exclusive"},
        {{"-t", "-D", "-I"}, "direct code \\(-D\\) and -I are \\(currently\\) incompatible"},
        {{"-t", "-r", "-D"}, "reject \\(-r\\) cannot be used with -D"},
        {{"-t", "-ogen.c"}, "-o and -t are mutually exclusive"},
        {{"-ono-such-dir/gen.c"}, "could not create no-such-dir/gen.c: No such file or directory"},
        {{"-t", "a.l", "b.l"}, "extraneous argument\\(s\\) given"},
        {{"-t", "no-such-file.l"}, "can't open no-such-file.l"},
        {{"-t", "-Sno-such-skeleton"}, "can't open skeleton file no-such-skeleton"},
    };
    // Each command line runs in a child process that ends with code 1, so flags set by one row
    // never reach the next. The anchors make the message the whole of stderr, with no second error
    // after it.
    for (const FatalCase &c : cases)
        EXPECT_EXIT(run_command_line(c.args), ::testing::ExitedWithCode(1),
                    std::string("^qarn: ") + c.message + "\n$")
            << testing::PrintToString(c.args);
}

// In "-vx" the v is handled before x fails, so the report is already switched on when the program
// exits, but start_time is not yet set and prints as "(null)". This holds only while no earlier
// call in the same process has set start_time; GoogleTest helps by running suites whose names end
// in DeathTest first. The pattern has no closing '$', so further report lines may follow the NFA
// count.
TEST_F(CommandLineDeathTest, ReportAfterAnEarlyFatalErrorHasNoStartTime) {
    EXPECT_EXIT(run_command_line({"-t", "-vx"}), ::testing::ExitedWithCode(1),
                "^qarn: unknown flag x\nqarn usage statistics:\n  started at \\(null\\), "
                "finished at [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-3][0-9] [0-9:]{8} [0-9]{4}\n"
                "  0/0 NFA states\n");
}

} // namespace
