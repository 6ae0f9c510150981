// Compressed and full-speed tables seen from the scanner: rule sets that lean on templates,
// protos and meta classes, on hundreds of single-transition rows and on table growth are run
// through the built qarn in every table form, compiled with the system C compiler and run on an
// input whose expected output a few lines of test code compute. The -v report is checked against
// the tables that were written.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace {

using test_support::read_file;
using test_support::table_numbers;

const std::string qarn_dir = QARN_BINARY_DIR;

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh directory per test: qarn writes lexyy.c into the current directory.
std::string make_work_dir() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/qarn_compress_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const char *made = mkdtemp(name.data());
    return made != nullptr ? made : "";
}

int run(const std::string &command) {
    return std::system(command.c_str());
}

struct Scanner {
    bool built = false;
    std::string output, report, generated;
};

// Generates the scanner for rules with the given qarn options (and -v), compiles it without a
// single warning, and runs it on input.
Scanner build_and_run(const std::string &dir, const std::string &rules, const std::string &flags,
                      const std::string &input) {
    Scanner result;
    write_file(dir + "/rules.l", rules);
    write_file(dir + "/input", input);
    std::string cd = "cd '" + dir + "' && ";
    if (run(cd + "QARNPATH='" + qarn_dir + "' '" + qarn_dir + "/qarn' -v " + flags +
            " rules.l 2>report") != 0) {
        ADD_FAILURE() << "qarn " << flags << ":\n" << read_file(dir + "/report");
        return result;
    }
    result.report = read_file(dir + "/report");
    result.generated = read_file(dir + "/lexyy.c");
    if (run(cd + "cc -std=c99 -Wall -Wextra -Werror -o scanner lexyy.c 2>cc_errors") != 0) {
        ADD_FAILURE() << "cc for " << flags << ":\n" << read_file(dir + "/cc_errors");
        return result;
    }
    if (run(cd + "./scanner <input >output") != 0) {
        ADD_FAILURE() << "scanner for " << flags << " failed";
        return result;
    }
    result.output = read_file(dir + "/output");
    result.built = true;
    return result;
}

// From the report line that holds `label`: the number that starts it, or with second set the
// one after its "/" (the line's capacity).
long report_number(const std::string &report, const std::string &label, bool second = false) {
    size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    size_t line = report.rfind('\n', at) + 1;
    long first = -1, other = -1;
    char separator = 0;
    std::istringstream in(report.substr(line, at - line));
    in >> first >> separator >> other;
    return second ? other : first;
}

// The number that follows `label` in the report.
long report_number_after(const std::string &report, const std::string &label) {
    size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    long value = -1;
    std::istringstream in(report.substr(at + label.size()));
    in >> value;
    return value;
}

const std::vector<std::string> keywords = {
    "auto",   "break",  "case",     "char",   "const",    "continue", "default",  "do",
    "double", "else",   "enum",     "extern", "float",    "for",      "goto",     "if",
    "int",    "long",   "register", "return", "short",    "signed",   "sizeof",   "static",
    "struct", "switch", "typedef",  "union",  "unsigned", "void",     "volatile", "while"};

// Keywords before an identifier rule: most keyword states go on to the identifier state on
// almost every letter, which is what templates and protos are for.
std::string keyword_rules() {
    std::string rules = "%%\n";
    for (const std::string &word : keywords)
        rules += word + "\tprintf(\"K\");\n";
    rules += "[a-z]+\tprintf(\"I\");\n[ \\n]\tECHO;\n%%\n"
             "int main(void) { yylex(); return 0; }\n";
    return rules;
}

// Keywords, their prefixes and extensions, and other words, in lower case unless fold is set.
std::string keyword_input(bool fold) {
    std::string input;
    int32_t n = 0;
    for (const std::string &word : keywords) {
        std::string mixed = word;
        if (fold)
            mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
        input += mixed + " " + word.substr(0, word.size() - 1) + " " + word + "s" +
                 (++n % 4 == 0 ? "\n" : " ");
    }
    input += "x zz qwerty dou doubl\n";
    return input;
}

// Longest match, the keyword rules winning ties: every word is K or I.
std::string keyword_expected(const std::string &input) {
    std::set<std::string> words(keywords.begin(), keywords.end());
    std::string expected, word;
    for (char ch : input) {
        if (ch == ' ' || ch == '\n') {
            if (!word.empty())
                expected += words.count(word) != 0 ? "K" : "I";
            word.clear();
            expected += ch;
        } else {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    return expected;
}

class ScannerBehaviour : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = make_work_dir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { run("rm -rf '" + dir + "'"); }
    std::string dir;
};

TEST_F(ScannerBehaviour, KeywordsAndIdentifiersAgreeInEveryTableForm) {
    struct Case {
        const char *flags;
        bool fold;
    };
    const Case cases[] = {{"", false},     {"-c", false},   {"-ce", false}, {"-cm", false},
                          {"-cem", false}, {"-r", false},   {"-f", false},  {"-cfe", false},
                          {"-F", false},   {"-cFe", false}, {"-i", true},   {"-i -cFe", true}};
    for (const Case &c : cases) {
        std::string input = keyword_input(c.fold);
        Scanner scanner = build_and_run(dir, keyword_rules(), c.flags, input);
        if (scanner.built) {
            EXPECT_EQ(scanner.output, keyword_expected(input)) << "flags: " << c.flags;
        }
    }
}

TEST_F(ScannerBehaviour, ReportCountsMatchTheTablesWritten) {
    std::string input = keyword_input(false);
    Scanner scanner = build_and_run(dir, keyword_rules(), "", input);
    ASSERT_TRUE(scanner.built);
    const std::string &text = scanner.generated, &report = scanner.report;
    long states = report_number(report, " DFA states");
    long state_entries = report_number(report, " base/def entries created");
    long cells = report_number(report, " (peak ");
    long templates = report_number(report, " templates created");
    long uses = report_number_after(report, " templates created, ");
    long empty = report_number(report, " empty table entries");
    long metas = report_number(report, " meta-equivalence classes created");
    long protos = report_number(report, " protos created");

    std::vector<int64_t> b = table_numbers(text, "int b["), d = table_numbers(text, "int d[");
    std::vector<int64_t> c = table_numbers(text, "int c["), m = table_numbers(text, "char m[");
    ASSERT_FALSE(b.empty());
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(static_cast<long>(b.size()) - 1, state_entries);
    EXPECT_EQ(states + templates, state_entries);
    EXPECT_EQ(static_cast<long>(c.size()) - 1, cells);
    long zeros = 0, template_defaults = 0, highest_meta = 0;
    for (size_t p = 1; p < c.size(); ++p)
        zeros += c[p] == 0 ? 1 : 0;
    for (long i = 1; i <= states; ++i)
        template_defaults += d[static_cast<size_t>(i)] >= states + 2 ? 1 : 0;
    for (size_t i = 1; i < m.size(); ++i)
        highest_meta = m[i] > highest_meta ? m[i] : highest_meta;
    EXPECT_EQ(zeros, empty);
    EXPECT_EQ(template_defaults, uses);
    EXPECT_EQ(highest_meta, metas);
    // The rule set is meant to need both: the jam state counts as one template.
    EXPECT_GE(templates, 2);
    EXPECT_GE(protos, 1);
    EXPECT_NE(text.find("#define YY_TEMPLATE " + std::to_string(states + 2) + "\n"),
              std::string::npos);
}

TEST_F(ScannerBehaviour, LongLiteralNeedsHundredsOfSingleTransitionRowsAndGrowsTheTable) {
    // 2400 states with one transition each: 500 are deferred, the rest entered at once, and
    // the cells pass 2000. A cut-short copy backs up to single letters.
    std::string rules = "%%\nx(ab){1200}y\tprintf(\"LONG\");\n[a-z]\tprintf(\".\");\n"
                        "\\n\tECHO;\n%%\nint main(void) { yylex(); return 0; }\n";
    std::string pairs;
    for (int32_t i = 0; i < 1200; ++i)
        pairs += "ab";
    std::string input = "x" + pairs + "y\nx" + pairs.substr(0, 7) + "q\n";
    std::string expected = "LONG\n" + std::string(9, '.') + "\n";
    for (const char *flags : {"", "-cem", "-F"}) {
        Scanner scanner = build_and_run(dir, rules, flags, input);
        if (!scanner.built)
            continue;
        EXPECT_EQ(scanner.output, expected) << "flags: " << flags;
        EXPECT_GT(report_number(scanner.report, " (peak ", true), 2000) << "flags: " << flags;
    }
}

TEST_F(ScannerBehaviour, NoRulesGiveOneClassAndTheDefaultActionInEveryForm) {
    // With only the default rule every character is in one class; the full-speed table must
    // still hold its pseudo-state entries.
    std::string rules = "%%\n%%\nint main(void) { yylex(); return 0; }\n";
    std::string input = "any text\nat all\n";
    for (const char *flags : {"", "-f", "-cfe", "-F", "-cFe"}) {
        Scanner scanner = build_and_run(dir, rules, flags, input);
        if (scanner.built) {
            EXPECT_EQ(scanner.output, input) << "flags: " << flags;
        }
    }
}

} // namespace
