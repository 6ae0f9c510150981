// Driver: the command line and the four files of a run. process_command_line sets the option
// flags, checks their combinations, opens the output file, the specification, the skeleton and
// the temporary action file, gives every counter its starting value and allocates the first
// generation of every store. The program entry (main.cpp) then runs the phases in order.
#include "driver/driver.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver_internal.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/support.h"

namespace {

// Set by any -c argument, which -D does not combine with.
bool compression_letters_given;

void set_default_options() {
    opt_full_speed = opt_full_table = opt_direct = false;
    compression_letters_given = false;
    opt_use_ecs = opt_use_meta_ecs = true;
    opt_interactive = opt_case_fold = opt_debug = opt_trace = opt_stats = false;
    opt_no_default = opt_reject = opt_to_stdout = opt_no_warnings = false;
    opt_yylineno = opt_user_yywrap = opt_yymore = false;
    // Every byte is a character unless -7 or %option 7bit says otherwise.
    opt_eight_bit = true;
    opt_utf8 = false;
    opt_backing_up_report = false;
    graph_file_name = graph_condition_name = nullptr;
    opt_gnu_messages = opt_fatal_warnings = false;
    warning_seen = false;
    opt_line_directives = true;
    charset_size = CHARSET_SIZE;
    syntax_error_seen = false;
    skeleton_path = nullptr;
    output_file_name = nullptr;
    opt_reentrant = false;
    opt_prefix = opt_header_file = nullptr;
    opt_bison_bridge = opt_bison_locations = false;
    opt_extra_type = nullptr;
    opt_no_yyalloc = opt_no_yyrealloc = opt_no_yyfree = false;
    opt_no_stdinit = opt_yytext_array = opt_main = false;
    routines_left_out = 0;
    specification_yy_decl = nullptr;
    yywrap_option_given = false;
    option_output_file_name = nullptr;
}

// The letters of one -c argument after the "c". The first -c of a command line starts from no
// classes and compressed tables; later ones only add.
void take_compression_letters(const char *letters, bool &c_seen) {
    if (!c_seen) {
        opt_use_ecs = opt_use_meta_ecs = opt_full_table = false;
        c_seen = true;
    }
    compression_letters_given = true;
    for (const char *p = letters; *p != '\0'; ++p) {
        if (*p == 'F') {
            opt_full_speed = true;
            continue;
        }
        switch (lowercase(static_cast<unsigned char>(*p))) {
        case 'e': opt_use_ecs = true; break;
        case 'f': opt_full_table = true; break;
        case 'm': opt_use_meta_ecs = true; break;
        default: fatal_error_int("unknown -c option %c", static_cast<unsigned char>(*p));
        }
    }
}

// The value of an option letter: the rest of its argument, or else the next argument, which
// next then steps over. The letter must open its argument; null when there is no value.
const char *letter_value(int argc, char **argv, int &next, const char *p) {
    const char *argument = argv[next];
    if (p != argument + 1)
        fatal_error_int("-%c flag must be given separately", static_cast<unsigned char>(*p));
    if (p[1] != '\0')
        return p + 1;
    if (next + 1 < argc)
        return argv[++next];
    return nullptr;
}

// The value of the long option --name at argv[next], written as --name=VALUE or --name VALUE
// (next steps over it); null when the argument is another option, "" when the value is missing.
const char *long_option_value(int argc, char **argv, int &next, const char *name) {
    const char *argument = argv[next];
    size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0)
        return nullptr;
    if (argument[length] == '=')
        return argument + length + 1;
    if (argument[length] != '\0')
        return nullptr;
    return next + 1 < argc ? argv[++next] : "";
}

// The long options of the messages and of the graph; false for any other argument.
bool take_message_option(int argc, char **argv, int &next) {
    if (std::strcmp(argv[next], "--fatal-warnings") == 0) {
        opt_fatal_warnings = true;
        return true;
    }
    if (const char *style = long_option_value(argc, argv, next, "--messages")) {
        if (std::strcmp(style, "gnu") != 0)
            fatal_error_str("--messages takes gnu, not \"%s\"", style);
        opt_gnu_messages = true;
        return true;
    }
    if (const char *name = long_option_value(argc, argv, next, "--graph-condition")) {
        if (!is_identifier(name))
            fatal_error("--graph-condition needs the name of a start condition");
        graph_condition_name = name;
        return true;
    }
    return false;
}

// A file name for an option letter, which may not be empty.
const char *file_name_value(int argc, char **argv, int &next, const char *p) {
    const char *value = letter_value(argc, argv, next, p);
    if (value == nullptr || *value == '\0')
        fatal_error_int("-%c flag needs a file name", static_cast<unsigned char>(*p));
    return value;
}

const char *prefix_value(const char *value) {
    if (value == nullptr || !is_identifier(value))
        fatal_error("-P flag needs a prefix that can begin a C name");
    return value;
}

[[noreturn]] void unknown_option(const char *argument) {
    std::string message = std::string("unknown option ") + argument +
                          " (qarn --help lists the options)";
    fatal_error(message.c_str());
}

// A long option: --help, --version, a valued one as --name=VALUE or --name VALUE (next steps
// over the value), or an %option word as --word or --noword.
void take_long_option(int argc, char **argv, int &next) {
    const char *argument = argv[next];
    if (std::strcmp(argument, "--help") == 0)
        exit_with_usage();
    if (std::strcmp(argument, "--version") == 0)
        exit_with_version();
    if (take_message_option(argc, argv, next))
        return;
    std::string word = argument + 2;
    size_t equals = word.find('=');
    std::string name = word.substr(0, equals);
    struct valued_option {
        const char *name;
        const char **target;
    };
    const valued_option valued[] = {
        {"outfile", &output_file_name},   {"header-file", &opt_header_file},
        {"prefix", &opt_prefix},          {"skel", &skeleton_path},
        {"extra-type", &opt_extra_type},  {"graph", &graph_file_name},
    };
    for (const valued_option &option : valued) {
        if (name != option.name)
            continue;
        const char *value = nullptr;
        if (equals != std::string::npos)
            value = argument + 2 + equals + 1;
        else if (next + 1 < argc)
            value = argv[++next];
        if (value == nullptr || (*value == '\0' && option.target != &skeleton_path)) {
            std::string message = "--" + name + " needs a value";
            fatal_error(message.c_str());
        }
        *option.target = option.target == &opt_prefix ? prefix_value(value) : value;
        return;
    }
    if (equals == std::string::npos) {
        switch (take_option_word(word)) {
        case option_word_result::TAKEN: return;
        case option_word_result::UNSUPPORTED: {
            std::string message = "--" + word + " is not supported by qarn";
            fatal_error(message.c_str());
        }
        case option_word_result::UNKNOWN: break;
        }
    }
    unknown_option(argument);
}

// The letters of one option argument, or a long option; returns when the argument (and the
// value that may follow it) is used up.
void take_option_letters(int argc, char **argv, int &next, bool &c_seen) {
    const char *argument = argv[next];
    if (argument[1] == '-') {
        take_long_option(argc, argv, next);
        return;
    }
    for (const char *p = argument + 1; *p != '\0'; ++p) {
        switch (*p) {
        case 'F':
            opt_full_speed = true;
            opt_use_ecs = opt_use_meta_ecs = false;
            break;
        case 'D': set_direct_code(); break;
        case '7': opt_eight_bit = opt_utf8 = false; break;
        case '8': opt_eight_bit = true; break;
        case 'U': opt_utf8 = opt_eight_bit = true; break;
        case 'I': opt_interactive = true; break;
        case 'R': opt_reentrant = true; break;
        case 'L': opt_line_directives = false; break;
        case 'T': opt_trace = true; break;
        case 'd': opt_debug = true; break;
        case 'i': opt_case_fold = true; break;
        case 'l': opt_yylineno = true; break;
        case 'r': opt_reject = true; break;
        case 's': opt_no_default = true; break;
        case 't': opt_to_stdout = true; break;
        case 'v': opt_stats = true; break;
        case 'w': opt_no_warnings = true; break;
        case 'b': opt_backing_up_report = true; break;
        case 'f':
            opt_full_table = true;
            opt_use_ecs = opt_use_meta_ecs = false;
            break;
        case 'S': {
            if (p != argument + 1)
                fatal_error("-S flag must be given separately");
            // An empty path stays empty at the end of the command line (see open_skeleton).
            const char *value = letter_value(argc, argv, next, p);
            skeleton_path = value != nullptr ? value : "";
            return;
        }
        case 'o': output_file_name = file_name_value(argc, argv, next, p); return;
        case 'g': graph_file_name = file_name_value(argc, argv, next, p); return;
        case 'H': opt_header_file = file_name_value(argc, argv, next, p); return;
        case 'P':
            if (p != argument + 1)
                fatal_error("-P flag must be given separately");
            opt_prefix = prefix_value(letter_value(argc, argv, next, p));
            return;
        case 'c':
            if (p != argument + 1)
                fatal_error("-c flag must be given separately");
            take_compression_letters(p + 1, c_seen);
            return;
        default: fatal_error_int("unknown flag %c", static_cast<unsigned char>(*p));
        }
    }
}

// The combinations of table options that do not fit; %option lines are held to them as well.
// -D is a form of its own beside -f and -F, and like them has no REJECT and no -I.
void check_table_options() {
    if (opt_direct && (opt_full_table || opt_full_speed || compression_letters_given))
        fatal_error("direct code (-D) and -f, -F or -c are mutually exclusive");
    if (opt_direct && opt_interactive)
        fatal_error("direct code (-D) and -I are (currently) incompatible");
    if (opt_direct && opt_reject)
        fatal_error("reject (-r) cannot be used with -D");
    bool full = opt_full_table || opt_full_speed;
    if (full && opt_use_meta_ecs)
        fatal_error("full table and -cm don't make sense together");
    if (full && opt_interactive)
        fatal_error("full table and -I are (currently) incompatible");
    if (full && opt_reject)
        fatal_error("reject (-r) cannot be used with -f or -F");
    if (opt_full_table && opt_full_speed)
        fatal_error("full table and -F are mutually exclusive");
}

void check_option_consistency() {
    check_table_options();
    if (opt_to_stdout && output_file_name != nullptr)
        fatal_error("-o and -t are mutually exclusive");
    if (graph_condition_name != nullptr && graph_file_name == nullptr)
        fatal_error("--graph-condition needs -g<file>");
}

// The end of a run without its skeleton: the message names the places qarn looked in (after
// the current directory), on a line of its own, or after the message under --messages=gnu.
[[noreturn]] void skeleton_not_found(const char *places) {
    if (opt_gnu_messages)
        std::fprintf(stderr,
                     "qarn: error: can't open skeleton file %s; looked in the current directory "
                     "and in %s\n",
                     skeleton_path, places);
    else
        std::fprintf(stderr,
                     "qarn: can't open skeleton file %s\nqarn: looked in the current directory "
                     "and in %s\n",
                     skeleton_path, places);
    terminate_run(1);
}

// The skeleton under its own name, else in the directory named by QARNPATH, or by INIT only
// when QARNPATH is not set; when neither is set, qarn's own skeleton in its installation (a
// skeleton named by -S is the user's own, and is not looked for there).
void open_skeleton(bool skeleton_given) {
    skeleton_file = std::fopen(skeleton_path, "r");
    if (skeleton_file != nullptr)
        return;
    const char *variable = "QARNPATH";
    const char *directory = std::getenv(variable);
    if (directory == nullptr) {
        variable = "INIT";
        directory = std::getenv(variable);
    }
    if (directory != nullptr) {
        size_t length = std::strlen(directory) + std::strlen(skeleton_path) + 2;
        char *joined = static_cast<char *>(allocate_array(static_cast<int64_t>(length), 1));
        std::snprintf(joined, length, "%s/%s", directory, skeleton_path);
        skeleton_file = std::fopen(joined, "r");
        std::free(joined);
        if (skeleton_file == nullptr) {
            char places[4096];
            std::snprintf(places, sizeof places, "%s (%s)", directory, variable);
            skeleton_not_found(places);
        }
    } else if (!skeleton_given) {
        char places[4096];
        skeleton_file = open_installed_skeleton(skeleton_path, places, sizeof places);
        if (skeleton_file == nullptr)
            skeleton_not_found(places);
    }
    if (skeleton_file == nullptr)
        fatal_error_str("can't open skeleton file %s", skeleton_path);
}

// The action file is made by mkstemp, so that its name is unique and no other process can have
// made it first; TMPDIR is used when set, then the platform's temporary directory, then ".".
// Its name is removed at once and the open stream is written and read back, so that no run,
// not even one killed by a signal that cannot be caught, leaves the file behind, unless that
// signal falls in the instant between making the file and removing its name.
void open_action_file() {
    const char *directories[] = {std::getenv("TMPDIR"), P_tmpdir, "."};
    for (const char *directory : directories) {
        if (directory == nullptr || *directory == '\0')
            continue;
        char prefix[sizeof action_file_name];
        std::snprintf(prefix, sizeof prefix, "%s/", directory);
        action_file =
            make_temporary_file(action_file_name, sizeof action_file_name, prefix, "qarn", "w+");
        if (action_file != nullptr) {
            remove_action_file_name();
            return;
        }
    }
    fatal_error_str("can't open temporary action file %s", "qarnXXXXXX");
}

// Each folder gives its own stores their starting values; the classes read opt_use_ecs.
void set_starting_values() {
    reset_scanner();
    reset_grammar();
    reset_classes();
    reset_dfa();
    reset_compress();
    reset_gen();
}

} // namespace

void set_direct_code() {
    opt_direct = true;
    opt_use_ecs = true;
    opt_use_meta_ecs = false;
}

const char *default_skeleton() {
    return opt_full_speed || opt_full_table || opt_direct ? "fastskel.qrn" : "skel.qrn";
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_identifier(const char *text) {
    if (*text == '\0' || (*text >= '0' && *text <= '9'))
        return false;
    for (const char *p = text; *p != '\0'; ++p)
        if (!is_name_char(*p))
            return false;
    return true;
}

void process_command_line(int argc, char **argv) {
    catch_fatal_signals();
    set_default_options();
    bool c_seen = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0'; ++arg) {
        if (std::strcmp(argv[arg], "--") == 0) { // the end of the options
            ++arg;
            break;
        }
        take_option_letters(argc, argv, arg, c_seen);
    }
    check_option_consistency();
    bool skeleton_given = skeleton_path != nullptr;
    if (skeleton_path == nullptr)
        skeleton_path = default_skeleton();
    bool output_named = output_file_name != nullptr;
    if (output_file_name == nullptr)
        output_file_name = "lexyy.c";

    open_output();

    int file_count = argc - arg;
    if (file_count > 1)
        fatal_error("extraneous argument(s) given");
    if (file_count == 1 && std::strcmp(argv[arg], "-") != 0) {
        input_file_name = argv[arg];
        input_file = std::fopen(input_file_name, "r");
        if (input_file == nullptr)
            fatal_error_str("can't open %s", input_file_name);
    } else {
        input_file_name = nullptr;
        input_file = stdin;
    }

    // The size of the character set follows from the options, every one of them known by now.
    charset_size = chosen_charset_size();
    set_starting_values();
    start_time = make_time_stamp();
    open_skeleton(skeleton_given);
    open_action_file();
    // %option lines may change the flags: they are checked again, and may change the skeleton.
    // They are read once the temporary files exist, so that a signal while qarn waits for its
    // specification on a pipe finds the files to remove.
    // The messages of the read of the specification come in the order of their lines (the read
    // ahead of %option lines reports first); under -T they go with the trace as they come.
    if (!opt_trace)
        hold_messages();
    read_option_lines();
    check_table_options();
    charset_size = chosen_charset_size();
    // %option outfile: nothing is written yet, so the temporary output moves beside the file it
    // names. A -o of the command line wins; with -t the two do not fit, as on the command line.
    if (option_output_file_name != nullptr && !output_named) {
        if (opt_to_stdout)
            fatal_error("-o and -t are mutually exclusive");
        discard_output();
        output_file_name = option_output_file_name;
        open_output();
    }
    const char *chosen_skeleton = default_skeleton();
    if (!skeleton_given && std::strcmp(chosen_skeleton, skeleton_path) != 0) {
        std::fclose(skeleton_file);
        skeleton_path = chosen_skeleton;
        open_skeleton(false);
    }
    // The starting values follow the flags (the equivalence-class lists, the character set).
    set_starting_values();
    allocate_initial_arrays();
}

void allocate_initial_arrays() {
    allocate_nfa_store();
    allocate_sc_store();
    allocate_class_store();
    allocate_table_store();
    allocate_template_store();
    allocate_dfa_store();
}
