// %option lines: the options that a specification states in its first section. They are read
// before anything is written, since most of them decide the prolog and the skeleton: the
// specification is read once ahead of the specification scanner, which then passes over the
// same lines, and each option sets its flag as its command-line letter does. An unknown option
// is a syntax error at its line. The words with a value (outfile="name", prefix="name",
// header-file="name") stand for -o, -P and -H; a value given on the command line wins. Standard
// input that cannot be read twice (a pipe) is first copied to an unnamed temporary file. The
// read ahead also tells whether the specification names yymore. Entry point: read_option_lines.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "driver/driver.h"
#include "driver/driver_internal.h"
#include "support/support.h"

const char *option_output_file_name;

namespace {

// What an option word sets. The no- form of a word that allows one sets the opposite.
enum class option_effect { CASE_FOLD, FULL_TABLE, FULL_SPEED, REJECT, INTERACTIVE, NO_DEFAULT,
                           DEBUG, LINE_DIRECTIVES, YYLINENO, USER_YYWRAP, STACK, EIGHT_BIT,
                           UTF8, REENTRANT, DIRECT, YYMORE };

struct option_word {
    const char *name;
    option_effect effect;
    bool value;    // the flag's value for the word as written
    bool allow_no; // "no" + name is accepted and sets !value
};

constexpr option_word OPTION_WORDS[] = {
    {"case-insensitive", option_effect::CASE_FOLD, true, false},
    {"caseless", option_effect::CASE_FOLD, true, false},
    {"case-sensitive", option_effect::CASE_FOLD, false, false},
    {"full", option_effect::FULL_TABLE, true, false},
    {"fast", option_effect::FULL_SPEED, true, false},
    {"direct", option_effect::DIRECT, true, false},
    {"reject", option_effect::REJECT, true, true},
    {"interactive", option_effect::INTERACTIVE, true, true},
    {"default", option_effect::NO_DEFAULT, false, true},
    {"debug", option_effect::DEBUG, true, true},
    {"line", option_effect::LINE_DIRECTIVES, true, true},
    {"yylineno", option_effect::YYLINENO, true, true},
    {"yywrap", option_effect::USER_YYWRAP, true, true},
    {"stack", option_effect::STACK, true, true},
    {"8bit", option_effect::EIGHT_BIT, true, false},
    {"7bit", option_effect::EIGHT_BIT, false, false},
    {"utf8", option_effect::UTF8, true, true},
    {"reentrant", option_effect::REENTRANT, true, true},
    {"yymore", option_effect::YYMORE, true, true},
};

void apply_option(option_effect effect, bool value) {
    switch (effect) {
    case option_effect::CASE_FOLD: opt_case_fold = value; break;
    case option_effect::FULL_TABLE: // as -f
        opt_full_table = true;
        opt_use_ecs = opt_use_meta_ecs = false;
        break;
    case option_effect::FULL_SPEED: // as -F
        opt_full_speed = true;
        opt_use_ecs = opt_use_meta_ecs = false;
        break;
    case option_effect::REJECT: opt_reject = value; break;
    case option_effect::INTERACTIVE: opt_interactive = value; break;
    case option_effect::NO_DEFAULT: opt_no_default = value; break;
    case option_effect::DEBUG: opt_debug = value; break;
    case option_effect::LINE_DIRECTIVES: opt_line_directives = value; break;
    case option_effect::YYLINENO: opt_yylineno = value; break;
    case option_effect::USER_YYWRAP: opt_user_yywrap = value; break;
    case option_effect::STACK: break; // every scanner has the start-condition stack
    case option_effect::EIGHT_BIT: // 8bit as -8; 7bit undoes -8 and -U
        opt_eight_bit = value;
        opt_utf8 = opt_utf8 && value;
        break;
    case option_effect::UTF8: // as -U, which makes the scanner 8-bit too
        opt_utf8 = value;
        opt_eight_bit = opt_eight_bit || value;
        break;
    case option_effect::REENTRANT: opt_reentrant = value; break;
    case option_effect::DIRECT: set_direct_code(); break; // as -D
    case option_effect::YYMORE: opt_yymore = value; break;
    }
}

// A word with a value, name=value or name="value": outfile, prefix or header-file. False when
// the name is none of these or the value is empty. The command line's -P and -H win; its -o is
// weighed by the driver, which knows whether one was given.
bool take_option_value(const std::string &name, std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty())
        return false;
    if (name == "outfile") {
        option_output_file_name = copy_string(value.c_str());
    } else if (name == "prefix") {
        if (!is_identifier(value.c_str()))
            fatal_error("-P flag needs a prefix that can begin a C name");
        if (opt_prefix == nullptr)
            opt_prefix = copy_string(value.c_str());
    } else if (name == "header-file") {
        if (opt_header_file == nullptr)
            opt_header_file = copy_string(value.c_str());
    } else {
        return false;
    }
    return true;
}

// Looks one word up, with or without its "no"; false when it names no option.
bool take_option_word(const std::string &word) {
    size_t equals = word.find('=');
    if (equals != std::string::npos)
        return take_option_value(word.substr(0, equals), word.substr(equals + 1));
    for (const option_word &option : OPTION_WORDS) {
        if (word == option.name) {
            apply_option(option.effect, option.value);
            return true;
        }
        if (option.allow_no && word.size() > 2 && word.compare(0, 2, "no") == 0 &&
            word.compare(2, std::string::npos, option.name) == 0) {
            apply_option(option.effect, !option.value);
            return true;
        }
    }
    return false;
}

// The words of one %option line after "%option", separated by blanks and tabs.
void take_option_line(const std::string &rest, int32_t line) {
    size_t pos = 0;
    while (pos < rest.size()) {
        pos = rest.find_first_not_of(" \t\r", pos);
        if (pos == std::string::npos)
            break;
        // A quoted value may hold blanks: the word then ends after its closing quote.
        size_t quote = rest.find("=\"", pos);
        size_t end = rest.find_first_of(" \t\r", pos);
        if (quote != std::string::npos && (end == std::string::npos || quote < end)) {
            size_t closing = rest.find('"', quote + 2);
            end = closing == std::string::npos ? std::string::npos : closing + 1;
        }
        std::string word = rest.substr(pos, end == std::string::npos ? end : end - pos);
        pos = end == std::string::npos ? rest.size() : end;
        if (!take_option_word(word)) {
            int32_t saved_line = line_number;
            line_number = line;
            std::string message = "unrecognized %option: " + word;
            syntax_error(message.c_str());
            line_number = saved_line;
        }
    }
}

bool starts_with(const std::string &line, const char *prefix) {
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// Copies everything left on the descriptor to a temporary file that is unlinked at once, so
// that it vanishes however the run ends, and returns that file's descriptor at its start.
int copy_to_unnamed_file(int descriptor) {
    const char *directories[] = {std::getenv("TMPDIR"), P_tmpdir, "."};
    for (const char *directory : directories) {
        if (directory == nullptr || *directory == '\0')
            continue;
        int copy = make_unnamed_temporary_file(directory);
        if (copy < 0)
            continue;
        char block[8192];
        ssize_t got;
        bool written_all = true;
        while ((got = read(descriptor, block, sizeof block)) > 0)
            written_all = written_all && write(copy, block, static_cast<size_t>(got)) == got;
        if (written_all && lseek(copy, 0, SEEK_SET) == 0)
            return copy;
        close(copy);
    }
    fatal_error("can't keep a copy of the specification from standard input");
}

// The specification from the descriptor's position to its end.
std::string read_specification(int descriptor) {
    std::string text;
    char block[8192];
    ssize_t got;
    while ((got = read(descriptor, block, sizeof block)) > 0)
        text.append(block, static_cast<size_t>(got));
    return text;
}

// Whether the specification names yymore anywhere, as a C name: only then does the scanner keep
// what yymore() needs on every token. Code that the specification includes from other files is
// not seen; %option yymore states it for them.
bool names_yymore(const std::string &text) {
    constexpr size_t NAME_LENGTH = 6;
    for (size_t at = text.find("yymore"); at != std::string::npos; at = text.find("yymore", at + 1)) {
        bool starts = at == 0 || !is_name_char(text[at - 1]);
        bool ends = at + NAME_LENGTH == text.size() || !is_name_char(text[at + NAME_LENGTH]);
        if (starts && ends)
            return true;
    }
    return false;
}

} // namespace

void read_option_lines() {
    int descriptor = fileno(input_file);
    off_t start = lseek(descriptor, 0, SEEK_CUR);
    if (start < 0) {
        int copy = copy_to_unnamed_file(descriptor);
        input_file = fdopen(copy, "r");
        if (input_file == nullptr)
            fatal_error("can't keep a copy of the specification from standard input");
        descriptor = copy;
        start = 0;
    }
    std::string text = read_specification(descriptor);
    lseek(descriptor, start, SEEK_SET);
    opt_yymore = names_yymore(text);

    // Lines in a %{ ... %} block or a comment are code, where "%option" means nothing.
    bool in_code_block = false, in_comment = false;
    int32_t line = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        std::string current = text.substr(pos, end == std::string::npos ? end : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++line;
        if (in_code_block) {
            in_code_block = !starts_with(current, "%}");
        } else if (in_comment) {
            in_comment = current.find("*/") == std::string::npos;
        } else if (starts_with(current, "%%")) {
            break;
        } else if (starts_with(current, "%{")) {
            in_code_block = true;
        } else if (starts_with(current, "/*")) {
            in_comment = current.find("*/", 2) == std::string::npos;
        } else if (starts_with(current, "%option") &&
                   (current.size() == 7 || current[7] == ' ' || current[7] == '\t')) {
            take_option_line(current.substr(7), line);
        }
    }
}
