// The skeleton as the assembly reads it: the whole file, read once, divided into named sections
// by its "%%" lines, and copied section by section with its conditionals on qarn's own macros
// resolved.
//
// A marker line "%% name ..." begins the section of that name, which runs to the next marker
// line or to the end of the file; the first blank, tab or ';' after the name ends it, and the
// rest of the line is a comment. Text before the first marker is the skeleton's own note and is
// never copied. Every section qarn needs must be there, once, and no other, and the #if, #ifdef
// and #ifndef lines must pair up with their #endif over the sections in the order they are
// copied: a skeleton that breaks this ends the run naming the file and the section or line,
// before anything of it is copied.
//
// The macros that qarn writes at the top of the generated file are its decisions
// (write_option_macro). As a section is copied, each conditional whose value those decisions
// fix is resolved: only the lines of the branch it takes are written, without the directives.
// A conditional that also depends on a macro qarn has not decided (a compiler's, or a hook the
// user's code may define) is kept as it stands, and so is everything in a skeleton that tests
// none of qarn's macros. Reads skeleton_file and skeleton_path (support/); owns the loaded text
// and the decided macros. Entry points: write_option_macro, load_skeleton,
// copy_skeleton_section, reset_skeleton.
#include <cstdio>
#include <string>
#include <vector>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// The names of the sections, in the order of skeleton_section.
constexpr const char *SECTION_NAMES[] = {"interface", "tables",   "routines",
                                         "matcher",   "dispatch", "closing"};
constexpr int32_t SECTION_COUNT = sizeof SECTION_NAMES / sizeof SECTION_NAMES[0];
static_assert(SECTION_COUNT == static_cast<int32_t>(skeleton_section::closing) + 1);

// The loaded skeleton, and where each section's text begins and ends in it (begin -1: absent).
std::string skeleton_text;
int64_t section_begin[SECTION_COUNT];
int64_t section_end[SECTION_COUNT];
int64_t section_first_line[SECTION_COUNT]; // the line number of each section's first line

// Reads the whole file; a NUL in it is a byte like any other.
std::string read_whole_file(FILE *stream) {
    std::string text;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        text.append(block, got);
    return text;
}

[[noreturn]] void skeleton_error(int64_t line, const char *what, const std::string &name) {
    std::string message = "skeleton " + std::string(skeleton_path != nullptr ? skeleton_path : "");
    message += line > 0 ? ", line " + std::to_string(line) + ": " : std::string(" ");
    message += what;
    if (!name.empty())
        message += " \"" + name + "\"";
    fatal_error(message.c_str());
}

// The section a marker line names, from the text after its "%%"; -1 for a name qarn does not use.
int32_t section_named(const std::string &name) {
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        if (name == SECTION_NAMES[k])
            return k;
    return -1;
}

// What a conditional's test is known to be, from the macros decided so far.
enum class truth { no, yes, unknown };

truth truth_of(bool value) {
    return value ? truth::yes : truth::no;
}

// The decided macros: each name with whether it is defined.
std::vector<std::string> decided_names;
std::vector<bool> decided_defined;

truth is_defined(const std::string &name) {
    for (size_t k = 0; k < decided_names.size(); ++k)
        if (decided_names[k] == name)
            return truth_of(decided_defined[k]);
    return truth::unknown;
}

// The conditional directives, told apart by their keyword.
enum class directive { none, if_expr, ifdef, ifndef, elif, else_, endif };

bool is_name_char(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '_';
}

// The directive of a line ('#', blanks and the keyword at its start, blanks allowed before
// either), and in rest the text after the keyword.
directive directive_of(const std::string &line, std::string &rest) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return directive::none;
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos)
        return directive::none;
    size_t end = at;
    while (end < line.size() && is_name_char(line[end]))
        ++end;
    std::string keyword = line.substr(at, end - at);
    rest = line.substr(end);
    if (keyword == "if")
        return directive::if_expr;
    if (keyword == "ifdef")
        return directive::ifdef;
    if (keyword == "ifndef")
        return directive::ifndef;
    if (keyword == "elif")
        return directive::elif;
    if (keyword == "else")
        return directive::else_;
    if (keyword == "endif")
        return directive::endif;
    return directive::none;
}

// The tokens of a directive's test, comments dropped: names, numbers and operators.
std::vector<std::string> tokens_of(const std::string &text) {
    std::vector<std::string> tokens;
    for (size_t at = 0; at < text.size();) {
        char ch = text[at];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\\') {
            ++at;
        } else if (text.compare(at, 2, "/*") == 0) {
            size_t end = text.find("*/", at + 2);
            at = end == std::string::npos ? text.size() : end + 2;
        } else if (text.compare(at, 2, "//") == 0) {
            break;
        } else if (is_name_char(ch)) {
            size_t end = at;
            while (end < text.size() && is_name_char(text[end]))
                ++end;
            tokens.push_back(text.substr(at, end - at));
            at = end;
        } else if (text.compare(at, 2, "&&") == 0 || text.compare(at, 2, "||") == 0 ||
                   text.compare(at, 2, "==") == 0 || text.compare(at, 2, "!=") == 0) {
            tokens.push_back(text.substr(at, 2));
            at += 2;
        } else {
            tokens.push_back(std::string(1, ch));
            ++at;
        }
    }
    return tokens;
}

// What a test, or a part of one, comes to: its value, and while that is unknown, the part
// with the parts whose value is known taken out (what the compiler is left to decide).
struct test_value {
    truth value;
    std::string rest;
};

// Evaluates an #if test over the decided macros in three values: "defined NAME",
// "defined(NAME)", "!", "&&", "||", parentheses and the numbers 0 and 1. Anything else, or a
// test it cannot read, is unknown as a whole and kept as it stands.
class test_reader {
  public:
    explicit test_reader(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

    // A test that names none of the decided macros (such as "#if 0") is the skeleton's own
    // affair; rest is empty when the test is to be kept as it stands.
    test_value value() {
        test_value result = disjunction();
        if (failed_ || at_ != tokens_.size() || !names_decided_)
            return {truth::unknown, ""};
        return result;
    }

  private:
    std::vector<std::string> tokens_;
    size_t at_ = 0;
    bool failed_ = false;
    bool names_decided_ = false;

    bool take(const char *token) {
        if (at_ < tokens_.size() && tokens_[at_] == token) {
            ++at_;
            return true;
        }
        return false;
    }

    // a || b, and a && b: a side whose value decides the whole decides it; a side that cannot
    // change it drops out.
    static test_value combine(const test_value &a, const test_value &b, truth decisive,
                              const char *op) {
        if (a.value == decisive || b.value == decisive)
            return {decisive, ""};
        if (a.value != truth::unknown)
            return b;
        if (b.value != truth::unknown)
            return a;
        return {truth::unknown, a.rest + " " + op + " " + b.rest};
    }

    test_value disjunction() {
        test_value result = conjunction();
        while (take("||"))
            result = combine(result, conjunction(), truth::yes, "||");
        return result;
    }

    test_value conjunction() {
        test_value result = negation();
        while (take("&&"))
            result = combine(result, negation(), truth::no, "&&");
        return result;
    }

    test_value negation() {
        if (!take("!"))
            return primary();
        test_value operand = negation();
        if (operand.value == truth::unknown)
            return {truth::unknown, "!" + operand.rest};
        return {truth_of(operand.value == truth::no), ""};
    }

    test_value primary() {
        if (take("(")) {
            test_value result = disjunction();
            if (!take(")"))
                failed_ = true;
            if (result.value == truth::unknown)
                result.rest = "(" + result.rest + ")";
            return result;
        }
        if (take("defined")) {
            bool parenthesised = take("(");
            if (at_ >= tokens_.size() || !is_name_char(tokens_[at_][0])) {
                failed_ = true;
                return {truth::unknown, ""};
            }
            const std::string &name = tokens_[at_++];
            truth result = is_defined(name);
            names_decided_ = names_decided_ || result != truth::unknown;
            if (parenthesised && !take(")"))
                failed_ = true;
            return {result, "defined(" + name + ")"};
        }
        if (take("0"))
            return {truth::no, ""};
        if (take("1"))
            return {truth::yes, ""};
        failed_ = true; // a macro's value, a comparison: left to the compiler
        return {truth::unknown, ""};
    }
};

// The first name in text (the macro of #ifdef and #ifndef).
std::string first_name(const std::string &text) {
    size_t at = text.find_first_not_of(" \t");
    size_t end = at;
    while (end < text.size() && is_name_char(text[end]))
        ++end;
    return at == std::string::npos ? std::string() : text.substr(at, end - at);
}

// The value of a conditional's test; for #ifdef and #ifndef, of its macro. For an #if or #elif
// whose value is unknown, rest is the test left for the compiler, or empty to keep the line.
test_value test_of(directive kind, const std::string &text) {
    if (kind == directive::ifdef)
        return {is_defined(first_name(text)), ""};
    if (kind == directive::ifndef) {
        truth defined = is_defined(first_name(text));
        return {defined == truth::unknown ? truth::unknown : truth_of(defined == truth::no), ""};
    }
    return test_reader(tokens_of(text)).value();
}

// The line of a kept #if or #elif, as keyword (which stands in for the one of the line) and the
// test left for the compiler, with the line's comment; line as it is when nothing was taken out.
std::string kept_line(const std::string &line, const char *keyword, const test_value &test) {
    size_t hash = line.find('#');
    std::string indent = line.substr(0, hash);
    std::string directive_end = line.substr(hash + 1);
    size_t word = directive_end.find_first_not_of(" \t");
    size_t word_end = word;
    while (word_end < directive_end.size() && is_name_char(directive_end[word_end]))
        ++word_end;
    std::string after = directive_end.substr(word_end);
    if (test.rest.empty())
        return indent + "#" + directive_end.substr(0, word) + keyword + after;
    // A comment that ends the line stays with it.
    size_t comment = after.rfind("/*");
    size_t comment_end = comment == std::string::npos ? comment : after.find("*/", comment);
    bool ends_line = comment_end != std::string::npos &&
                     after.find_first_not_of(" \t\r\n", comment_end + 2) == std::string::npos;
    std::string tail;
    if (ends_line) {
        tail = " ";
        tail.append(after, comment, comment_end + 2 - comment);
    }
    tail += '\n';
    return indent + "#" + keyword + " " + test.rest + tail;
}

// One open conditional while a section is copied. live_around: the text around it is written.
// kept: one of its directives was written, so it stays a conditional in the generated file.
// taken: a branch whose test is known true has been reached; the branches after it are dropped.
// live: the lines of the current branch are written.
struct open_conditional {
    bool live_around;
    bool kept;
    bool taken;
    bool live;
};

// Whether the next line of text from at is a directive line continued by a backslash.
size_t logical_line_end(const std::string &text, size_t at, size_t end) {
    for (;;) {
        size_t line_end = text.find('\n', at);
        if (line_end == std::string::npos || line_end >= end)
            return end;
        size_t last = line_end;
        if (last > at && text[last - 1] == '\r')
            --last;
        if (last == at || text[last - 1] != '\\')
            return line_end + 1;
        at = line_end + 1;
    }
}

// The conditionals open at the end of the text copied so far, with the line of each #if: the
// sections are one text in the order they are copied, so a conditional may span two (as the
// matching loop of -D does around the direct code).
struct conditional_stack {
    std::vector<open_conditional> open;
    std::vector<int64_t> open_lines;
};
conditional_stack copy_stack;

// Copies text[begin, end) with its conditionals resolved (see the top of this file), going on
// from the conditionals left open in stack; with check_only, writes nothing. unbalanced_line
// becomes the line of a directive that has no #if before it (0 when there is none).
void resolve_conditionals(size_t begin, size_t end, bool check_only, int64_t first_line,
                          conditional_stack &stack, int64_t &unbalanced_line) {
    const std::string &text = skeleton_text;
    std::vector<open_conditional> &open = stack.open;
    std::vector<int64_t> &open_lines = stack.open_lines;
    unbalanced_line = 0;
    int64_t line_number = first_line;
    size_t run_start = begin; // the start of the lines not yet written
    auto live = [&open]() { return open.empty() || open.back().live; };
    auto write_upto = [&](size_t upto) {
        if (!check_only && upto > run_start)
            output_bytes(text.data() + run_start, upto - run_start);
    };
    for (size_t at = begin; at < end;) {
        size_t next = logical_line_end(text, at, end);
        int64_t lines_here = 0;
        for (size_t k = at; k < next; ++k)
            lines_here += text[k] == '\n';
        std::string rest;
        directive kind = directive_of(text.substr(at, next - at), rest);
        if (kind == directive::none) {
            if (!live()) {
                write_upto(at);
                run_start = next;
            }
            at = next;
            line_number += lines_here;
            continue;
        }
        // A directive: the lines before it are written if they were live, and it is written
        // (as it stands, or as written_form) only if its conditional stays one.
        write_upto(at);
        run_start = next;
        std::string line = text.substr(at, next - at);
        std::string written_form;
        bool write_line = false;
        if (kind == directive::if_expr || kind == directive::ifdef || kind == directive::ifndef) {
            bool around = live();
            test_value test = around ? test_of(kind, rest) : test_value{truth::no, ""};
            open_conditional c{around, false, test.value == truth::yes, false};
            c.live = around && test.value != truth::no;
            c.kept = around && test.value == truth::unknown;
            if (c.kept && !test.rest.empty())
                written_form = kept_line(line, "if", test);
            write_line = c.kept;
            open.push_back(c);
            open_lines.push_back(line_number);
        } else if (open.empty()) {
            if (unbalanced_line == 0)
                unbalanced_line = line_number;
        } else {
            open_conditional &c = open.back();
            if (kind == directive::endif) {
                write_line = c.kept;
                open.pop_back();
                open_lines.pop_back();
            } else if (!c.live_around || c.taken) {
                c.live = false;
            } else {
                test_value test = kind == directive::else_ ? test_value{truth::yes, ""}
                                                           : test_of(kind, rest);
                c.live = test.value != truth::no;
                if (test.value == truth::yes) {
                    c.taken = true;
                    // After kept branches the known-true one is their #else.
                    if (c.kept && kind == directive::elif)
                        written_form = line.substr(0, line.find('#')) + "#else\n";
                    write_line = c.kept;
                } else if (test.value == truth::unknown) {
                    // The first kept branch of a conditional opens it.
                    if (!c.kept || !test.rest.empty())
                        written_form = kept_line(line, c.kept ? "elif" : "if", test);
                    c.kept = true;
                    write_line = true;
                }
            }
        }
        if (write_line && !check_only) {
            const std::string &written = written_form.empty() ? line : written_form;
            output_bytes(written.data(), written.size());
        }
        at = next;
        line_number += lines_here;
    }
    if (!live())
        run_start = end;
    write_upto(end);
}

} // namespace

void write_option_macro(const char *name, bool set, const char *value, macro_owner owner) {
    if (set) {
        output_text("#define ");
        output_text(name);
        if (*value != '\0') {
            output_char(' ');
            output_text(value);
        }
        output_char('\n');
    }
    if (!set && owner == macro_owner::user_too)
        return;
    decided_names.emplace_back(name);
    decided_defined.push_back(set);
}

void reset_skeleton() {
    decided_names.clear();
    decided_defined.clear();
    copy_stack = conditional_stack();
    skeleton_text.clear();
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        section_begin[k] = section_end[k] = -1;
}

void load_skeleton() {
    reset_skeleton();
    skeleton_text = read_whole_file(skeleton_file);
    const std::string &text = skeleton_text;
    int32_t open_section = -1;
    int64_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t line_end = text.find('\n', at);
        size_t next = line_end == std::string::npos ? text.size() : line_end + 1;
        ++line;
        if (text.compare(at, 2, "%%") == 0) {
            size_t name_start = text.find_first_not_of(" \t", at + 2);
            size_t name_end = text.find_first_of(" \t;\r\n", name_start);
            if (name_end == std::string::npos)
                name_end = text.size();
            std::string name = name_start == std::string::npos || name_start >= name_end
                                   ? std::string()
                                   : text.substr(name_start, name_end - name_start);
            if (name.empty())
                skeleton_error(line, "a \"%%\" line that names no section", "");
            int32_t section = section_named(name);
            if (section < 0)
                skeleton_error(line, "unknown section", name);
            if (section_begin[section] >= 0)
                skeleton_error(line, "second section", name);
            if (open_section >= 0)
                section_end[open_section] = static_cast<int64_t>(at);
            section_begin[section] = static_cast<int64_t>(next);
            section_first_line[section] = line + 1;
            open_section = section;
        }
        at = next;
    }
    if (open_section >= 0)
        section_end[open_section] = static_cast<int64_t>(text.size());
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        if (section_begin[k] < 0)
            skeleton_error(0, "has no section", SECTION_NAMES[k]);
    // The conditionals must pair up over the sections in the order they are copied.
    conditional_stack check_stack;
    for (int32_t k = 0; k < SECTION_COUNT; ++k) {
        int64_t unbalanced_line;
        resolve_conditionals(static_cast<size_t>(section_begin[k]),
                             static_cast<size_t>(section_end[k]), true, section_first_line[k],
                             check_stack, unbalanced_line);
        if (unbalanced_line > 0)
            skeleton_error(unbalanced_line, "#elif, #else or #endif without #if in section",
                           SECTION_NAMES[k]);
    }
    if (!check_stack.open_lines.empty())
        skeleton_error(check_stack.open_lines.back(), "#if without #endif", "");
}

void copy_skeleton_section(skeleton_section section) {
    auto k = static_cast<int32_t>(section);
    if (section_begin[k] < 0)
        internal_error("skeleton section copied before the skeleton was loaded");
    int64_t unbalanced_line;
    resolve_conditionals(static_cast<size_t>(section_begin[k]), static_cast<size_t>(section_end[k]),
                         false, section_first_line[k], copy_stack, unbalanced_line);
}
