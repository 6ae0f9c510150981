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
#include <algorithm>
#include <string>
#include <vector>
#include <unistd.h>

#include "driver/driver.h"
#include "driver/driver_internal.h"
#include "gen/gen.h"
#include "support/support.h"

const char *option_output_file_name;

namespace {

// The line number of the first line of the rules section, once the read ahead has found it.
int32_t line_of_section_2;

// What an option word sets. The no- form of a word that allows one sets the opposite.
enum class option_effect { CASE_FOLD, FULL_TABLE, FULL_SPEED, REJECT, INTERACTIVE, NO_DEFAULT,
                           DEBUG, LINE_DIRECTIVES, YYLINENO, USER_YYWRAP, STACK, EIGHT_BIT,
                           UTF8, REENTRANT, DIRECT, YYMORE, VERBOSE, WARN, BACKUP, TRACE, ECS,
                           META_ECS, BISON_BRIDGE, BISON_LOCATIONS, YYALLOC, YYREALLOC, YYFREE,
                           STDINIT, MAIN, NO_EFFECT };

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
    {"always-interactive", option_effect::INTERACTIVE, true, false},
    {"never-interactive", option_effect::INTERACTIVE, false, false},
    {"batch", option_effect::INTERACTIVE, false, false},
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
    {"verbose", option_effect::VERBOSE, true, true},
    {"warn", option_effect::WARN, true, true},
    {"backup", option_effect::BACKUP, true, true},
    {"trace", option_effect::TRACE, true, true},
    {"ecs", option_effect::ECS, true, true},
    {"meta-ecs", option_effect::META_ECS, true, true},
    {"bison-bridge", option_effect::BISON_BRIDGE, true, true},
    {"bison-locations", option_effect::BISON_LOCATIONS, true, true},
    {"yyalloc", option_effect::YYALLOC, true, true},
    {"yyrealloc", option_effect::YYREALLOC, true, true},
    {"yyfree", option_effect::YYFREE, true, true},
    {"stdinit", option_effect::STDINIT, true, true},
    {"main", option_effect::MAIN, true, true},
    // Words of other scanner generators that change nothing in a qarn scanner: it has no
    // <unistd.h> to leave out, its tables are aligned as their types are, its definitions are
    // those of ISO C, and it keeps no performance report.
    {"unistd", option_effect::NO_EFFECT, true, true},
    {"align", option_effect::NO_EFFECT, true, true},
    {"ansi-definitions", option_effect::NO_EFFECT, true, false},
    {"ansi-prototypes", option_effect::NO_EFFECT, true, false},
    {"perf-report", option_effect::NO_EFFECT, true, true},
    // yytext is always a pointer into the buffer, which is what "pointer" asks for.
    {"pointer", option_effect::NO_EFFECT, true, false},
};

// Words that name options qarn knows and does not have: an error says so by name.
constexpr const char *UNSUPPORTED_WORDS[] = {"c++", "yyclass", "lex-compat", "posix-compat",
                                             "tables-file", "tables-verify", "read",
                                             "array"};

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
    case option_effect::USER_YYWRAP:
        opt_user_yywrap = value;
        yywrap_option_given = true;
        break;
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
    case option_effect::VERBOSE: opt_stats = value; break;         // as -v
    case option_effect::WARN: opt_no_warnings = !value; break;     // nowarn as -w
    case option_effect::BACKUP: opt_backing_up_report = value; break; // as -b
    case option_effect::TRACE: opt_trace = value; break;           // as -T
    case option_effect::ECS: opt_use_ecs = value; break;           // as the e of -c
    case option_effect::META_ECS: opt_use_meta_ecs = value; break; // as the m of -c
    case option_effect::BISON_BRIDGE: opt_bison_bridge = value; break;
    case option_effect::BISON_LOCATIONS: // the locations come with the bridge
        opt_bison_locations = value;
        opt_bison_bridge = opt_bison_bridge || value;
        break;
    case option_effect::YYALLOC: opt_no_yyalloc = !value; break;
    case option_effect::YYREALLOC: opt_no_yyrealloc = !value; break;
    case option_effect::YYFREE: opt_no_yyfree = !value; break;
    case option_effect::STDINIT: opt_no_stdinit = !value; break;
    case option_effect::MAIN: // the scanner's main() needs no yywrap() of the program's
        opt_main = value;
        if (value) {
            opt_user_yywrap = false;
            yywrap_option_given = true;
        }
        break;
    case option_effect::NO_EFFECT: break;
    }
}

// The bit of routines_left_out that "no" + name sets, or -1 when name is none of those routines.
int32_t left_out_routine(const std::string &name) {
    for (int32_t i = 0; LEFT_OUT_ROUTINES[i] != nullptr; ++i)
        if (name == LEFT_OUT_ROUTINES[i])
            return i;
    return -1;
}

// A word with a value, name=value or name="value": outfile, prefix, header-file or extra-type.
// False when the name is none of these or the value is empty. The command line's values win;
// its -o is weighed by the driver, which knows whether one was given.
bool take_option_value(const std::string &name, std::string value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.empty())
        return false;
    if (name == "outfile") {
        // "lex.yy.c" is the output name that lex-family generators write by default, and a
        // specification that states it means the default: qarn's own, lexyy.c, which build
        // rules that learn the default name from the generator (automake's) then find.
        if (value != "lex.yy.c")
            option_output_file_name = copy_string(value.c_str());
    } else if (name == "prefix") {
        if (!is_identifier(value.c_str()))
            fatal_error("-P flag needs a prefix that can begin a C name");
        if (opt_prefix == nullptr)
            opt_prefix = copy_string(value.c_str());
    } else if (name == "header-file") {
        if (opt_header_file == nullptr)
            opt_header_file = copy_string(value.c_str());
    } else if (name == "extra-type") {
        if (opt_extra_type == nullptr)
            opt_extra_type = copy_string(value.c_str());
    } else {
        return false;
    }
    return true;
}

} // namespace

bool yywrap_option_given;

option_word_result take_option_word(const std::string &word) {
    size_t equals = word.find('=');
    if (equals != std::string::npos) {
        std::string name = word.substr(0, equals);
        for (const char *unsupported : UNSUPPORTED_WORDS)
            if (name == unsupported)
                return option_word_result::UNSUPPORTED;
        return take_option_value(name, word.substr(equals + 1)) ? option_word_result::TAKEN
                                                               : option_word_result::UNKNOWN;
    }
    for (const option_word &option : OPTION_WORDS) {
        if (word == option.name) {
            apply_option(option.effect, option.value);
            return option_word_result::TAKEN;
        }
        if (option.allow_no && word.size() > 2 && word.compare(0, 2, "no") == 0 &&
            word.compare(2, std::string::npos, option.name) == 0) {
            apply_option(option.effect, !option.value);
            return option_word_result::TAKEN;
        }
    }
    if (word.size() > 2 && word.compare(0, 2, "no") == 0) {
        int32_t bit = left_out_routine(word.substr(2));
        if (bit >= 0) {
            routines_left_out |= uint32_t{1} << bit;
            return option_word_result::TAKEN;
        }
    }
    for (const char *unsupported : UNSUPPORTED_WORDS)
        if (word == unsupported || word == std::string("no") + unsupported)
            return option_word_result::UNSUPPORTED;
    return option_word_result::UNKNOWN;
}

namespace {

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
        option_word_result result = take_option_word(word);
        if (result != option_word_result::TAKEN) {
            int32_t saved_line = line_number;
            line_number = line;
            std::string message = result == option_word_result::UNSUPPORTED
                                      ? "%option " + word + " is not supported by qarn"
                                      : "unrecognized %option: " + word;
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

// Where text names the C name word, from position from on (npos for nowhere).
size_t find_name(const std::string &text, const std::string &word, size_t from = 0) {
    for (size_t at = text.find(word, from); at != std::string::npos; at = text.find(word, at + 1)) {
        bool starts = at == 0 || !is_name_char(text[at - 1]);
        bool ends = at + word.size() == text.size() || !is_name_char(text[at + word.size()]);
        if (starts && ends)
            return at;
    }
    return std::string::npos;
}

// Whether the specification names yymore anywhere, as a C name: only then does the scanner keep
// what yymore() needs on every token. Code that the specification includes from other files is
// not seen; %option yymore states it for them.
bool names_yymore(const std::string &text) {
    return find_name(text, "yymore") != std::string::npos;
}

// Whether the specification's code defines or declares the routine yywrap (under its prefixed
// name too): "int" before the name and "(" after it, as in "int yywrap(void);" or "int\nyywrap ()".
bool defines_yywrap(const std::string &text) {
    std::string names[] = {"yywrap", opt_prefix != nullptr ? std::string(opt_prefix) + "wrap" : ""};
    for (const std::string &name : names) {
        if (name.empty())
            continue;
        for (size_t at = find_name(text, name); at != std::string::npos;
             at = find_name(text, name, at + 1)) {
            size_t after = text.find_first_not_of(" \t\r\n", at + name.size());
            size_t before = text.find_last_not_of(" \t\r\n", at == 0 ? 0 : at - 1);
            bool typed = at > 0 && before != std::string::npos && before >= 2 &&
                         text.compare(before - 2, 3, "int") == 0 &&
                         (before == 2 || !is_name_char(text[before - 3]));
            if (typed && after != std::string::npos && text[after] == '(')
                return true;
        }
    }
    return false;
}

// The rule whose action names REJECT, as "line N (pattern)": the last line before the one that
// names it, or that line itself, that begins a rule (a character other than a blank at its start).
std::string rule_at(const std::vector<std::string> &lines, size_t index) {
    for (size_t i = index + 1; i-- > 0;) {
        const std::string &line = lines[i];
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\r') {
            size_t end = line.find_first_of(" \t\r");
            return "line " + std::to_string(line_of_section_2 + static_cast<int32_t>(i)) + " (" +
                   line.substr(0, end) + ")";
        }
    }
    return "line " + std::to_string(line_of_section_2 + static_cast<int32_t>(index));
}

// The rules section's actions name REJECT: the compressed forms then keep what it needs as -r
// does; the full tables and the direct code cannot reject, which is an error naming the rule.
void look_for_reject(const std::string &text, size_t rules_start) {
    size_t rules_end = text.find("\n%%", rules_start);
    std::string rules = text.substr(rules_start, rules_end == std::string::npos
                                                     ? std::string::npos
                                                     : rules_end - rules_start);
    size_t at = find_name(rules, "REJECT");
    if (at == std::string::npos)
        return;
    if (!opt_full_table && !opt_full_speed && !opt_direct) {
        opt_reject = true;
        return;
    }
    std::vector<std::string> lines;
    for (size_t pos = 0; pos <= rules.size();) {
        size_t end = rules.find('\n', pos);
        lines.push_back(rules.substr(pos, end == std::string::npos ? end : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    size_t index = static_cast<size_t>(std::count(rules.begin(), rules.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
    std::string message = "REJECT in the rule at " + rule_at(lines, index) +
                          " needs the compressed tables: -f, -F and -D cannot reject";
    fatal_error(message.c_str());
}

// A "#define YY_DECL" line of the first section, with its continuation lines, for the header.
void keep_yy_decl(const std::string &text, size_t line_start) {
    size_t end = line_start;
    for (;;) {
        size_t newline = text.find('\n', end);
        if (newline == std::string::npos) {
            end = text.size();
            break;
        }
        size_t last = newline > line_start && text[newline - 1] == '\r' ? newline - 2 : newline - 1;
        end = newline;
        if (newline == line_start || text[last] != '\\')
            break;
        end = newline + 1;
    }
    specification_yy_decl = copy_string(text.substr(line_start, end - line_start).c_str());
}

// Where the %top block that starts after text[pos] ends: the position of the '}' that closes
// its "{", counting braces outside C strings, character constants and comments; npos when the
// text ends first.
size_t top_block_close(const std::string &text, size_t pos) {
    int32_t depth = 0;
    for (size_t i = pos; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                if (text[i] == '\\')
                    ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos)
                return i;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return std::string::npos;
}

// Whether the line opens a %top block: "%top", blanks, "{", and nothing but blanks after it.
bool opens_top_block(const std::string &line) {
    if (!starts_with(line, "%top"))
        return false;
    size_t brace = line.find_first_not_of(" \t", 4);
    return brace != std::string::npos && line[brace] == '{' &&
           line.find_first_not_of(" \t\r", brace + 1) == std::string::npos;
}

// The %top block whose "%top{" line is line and whose text starts at text[pos]: its text, up to
// the line of its closing '}' (and the part of that line before the '}'), goes to gen/'s store.
// Returns the position after the block's last line, and that line's number in line.
size_t take_top_block(const std::string &text, size_t pos, int32_t &line) {
    int32_t first_line = line;
    size_t close = top_block_close(text, pos);
    size_t end = close == std::string::npos ? text.size() : close;
    size_t line_start = text.rfind('\n', end == 0 ? 0 : end - 1);
    line_start = line_start == std::string::npos || line_start < pos ? pos : line_start + 1;
    // The closing line's text before the '}' belongs to the block only when there is some.
    std::string block = text.substr(pos, line_start - pos);
    if (text.find_first_not_of(" \t", line_start) != end)
        block += text.substr(line_start, end - line_start) + "\n";
    ++line; // the block's first line
    for (size_t i = pos; i < end; ++i)
        line += text[i] == '\n' ? 1 : 0;
    if (close == std::string::npos) {
        int32_t saved_line = line_number;
        line_number = first_line;
        syntax_error("unterminated %top block");
        line_number = saved_line;
    }
    add_top_block(block.data(), block.size(), first_line, line);
    size_t next = text.find('\n', end);
    return next == std::string::npos ? text.size() : next + 1;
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
    clear_top_blocks();

    // Lines in a %{ ... %} block or a comment are code, where "%option" means nothing.
    bool in_code_block = false, in_comment = false;
    int32_t line = 0;
    size_t rules_start = std::string::npos;
    for (size_t pos = 0; pos < text.size();) {
        size_t line_start = pos;
        size_t end = text.find('\n', pos);
        std::string current = text.substr(pos, end == std::string::npos ? end : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++line;
        std::string code = current.substr(std::min(current.find_first_not_of(" \t"), current.size()));
        if (starts_with(code, "#define YY_DECL") || starts_with(code, "# define YY_DECL"))
            keep_yy_decl(text, line_start);
        if (in_code_block) {
            in_code_block = !starts_with(current, "%}");
        } else if (in_comment) {
            in_comment = current.find("*/") == std::string::npos;
        } else if (starts_with(current, "%%")) {
            rules_start = pos;
            line_of_section_2 = line + 1;
            break;
        } else if (starts_with(current, "%{")) {
            in_code_block = true;
        } else if (starts_with(current, "/*")) {
            in_comment = current.find("*/", 2) == std::string::npos;
        } else if (starts_with(current, "%option") &&
                   (current.size() == 7 || current[7] == ' ' || current[7] == '\t')) {
            take_option_line(current.substr(7), line);
        } else if (opens_top_block(current) && end != std::string::npos) {
            pos = take_top_block(text, pos, line);
        }
    }
    if (!yywrap_option_given && defines_yywrap(text))
        opt_user_yywrap = true;
    if (rules_start != std::string::npos)
        look_for_reject(text, rules_start);
}
