// Test support for the parser: a fresh front end (NFA, classes, equivalence classes, start
// conditions, symbol tables, rule count) for every test, the generated and action files on
// temporary streams, and token sequences written the way the specification scanner delivers them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "driver/driver.h"
#include "grammar/grammar.h"
#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "tests/common/test_support.h"

namespace front_end_test {

using test_support::read_stream;

// Builds a token feed. Patterns are written in the rules-file notation and turned into the
// tokens the scanner returns for them (classes read character by character, counts as NUMBER,
// quoted strings as CHARs, a final '$' as the '$' token), each rule ended by its newline token.
class token_list {
  public:
    token_list &token(int32_t code, int32_t value = 0) {
        tokens.push_back({code, value, nullptr, next_line});
        name_of.push_back(-1);
        next_line = 0;
        return *this;
    }
    token_list &name(const std::string &text) {
        token(NAME);
        name_of.back() = static_cast<int32_t>(names.size());
        names.push_back(text);
        return *this;
    }
    // The next token is reported at this line (and the ones after it, until another line).
    token_list &line(int32_t number) {
        next_line = number;
        return *this;
    }
    // A section-1 declaration such as "%s A B" or "%x X".
    token_list &declaration(const std::string &text) {
        token(text[1] == 'x' ? XSCDECL : SCDECL);
        size_t pos = 2;
        while (pos < text.size()) {
            token(WHITESPACE);
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            size_t end = text.find(' ', pos);
            if (end == std::string::npos)
                end = text.size();
            name(text.substr(pos, end - pos));
            pos = end;
        }
        return token('\n');
    }
    token_list &section_end() { return token(SECTEND); }
    token_list &rule(const std::string &pattern) {
        pattern_tokens(pattern);
        return token('\n');
    }
    token_list &pattern_tokens(const std::string &p) {
        size_t i = 0;
        if (i < p.size() && p[i] == '<') {
            token('<');
            size_t close = p.find('>');
            std::string list = p.substr(1, close - 1);
            size_t start = 0;
            for (size_t comma; (comma = list.find(',', start)) != std::string::npos;) {
                name(list.substr(start, comma - start));
                token(',');
                start = comma + 1;
            }
            name(list.substr(start));
            token('>');
            i = close + 1;
        }
        if (i < p.size() && p[i] == '^')
            token('^'), ++i;
        while (i < p.size()) {
            char c = p[i++];
            if (c == '[') {
                token('[');
                if (p[i] == '^')
                    token('^'), ++i;
                while (p[i] != ']') {
                    char_token(p[i++]);
                    if (p[i] == '-' && p[i + 1] != ']')
                        token('-'), ++i;
                }
                token(']'), ++i;
            } else if (c == '{') {
                token('{');
                while (p[i] != '}') {
                    if (p[i] == ',') {
                        token(','), ++i;
                        continue;
                    }
                    size_t digits = p.find_first_not_of("0123456789", i);
                    token(NUMBER, std::stoi(p.substr(i, digits - i)));
                    i = digits;
                }
                token('}'), ++i;
            } else if (c == '"') {
                token('"');
                while (p[i] != '"')
                    char_token(p[i++]);
                token('"'), ++i;
            } else if (c == '$' && i == p.size()) {
                token('$');
            } else if (c == '\\') {
                token(CHAR, p[i] == '0' ? 0 : p[i]), ++i;
            } else if (std::string("/|*+?.()").find(c) != std::string::npos) {
                token(c);
            } else {
                char_token(c);
            }
        }
        return *this;
    }
    // The end of the input (0), or the "%%" line that ends section 2 (-1).
    // The names are pointed at only here, so that a list can be copied and moved before use.
    const fed_token *finish(int32_t end = 0) {
        token(end);
        token(0);
        for (size_t i = 0; i < tokens.size(); ++i)
            if (name_of[i] >= 0)
                tokens[i].name = names[name_of[i]].c_str();
        return tokens.data();
    }

  private:
    void char_token(char c) { token(CHAR, static_cast<unsigned char>(c)); }
    std::vector<fed_token> tokens;
    std::vector<int32_t> name_of; // per token: its index in names, or -1
    std::vector<std::string> names;
    int32_t next_line = 0;
};

class FrontEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        opt_use_ecs = true;
        opt_case_fold = opt_full_table = opt_full_speed = opt_trace = false;
        opt_line_directives = true;
        input_file_name = nullptr;
        syntax_error_seen = false;
        num_reallocations = 0;
        rule_count = 0;
        line_number = section_number = 1;
        input_ended = trace_at_line_start = false;
        test_support::reset_front_end_stores();
        scanner_output = std::tmpfile();
        action_file = std::tmpfile();
        ASSERT_NE(scanner_output, nullptr);
        ASSERT_NE(action_file, nullptr);
    }
    void TearDown() override {
        token_feed = nullptr;
        std::fclose(scanner_output);
        std::fclose(action_file);
        action_file = nullptr;
    }

    // Parses the fed tokens; returns the parser's result and keeps what went to standard error.
    int32_t parse(token_list &tokens, int32_t end = 0) {
        token_feed = tokens.finish(end);
        ::testing::internal::CaptureStderr();
        int32_t result = parse_specification();
        messages = ::testing::internal::GetCapturedStderr();
        return result;
    }
    static std::string actions() { return read_stream(action_file); }

    // The rules filed under an NFA start state: the accepting numbers of everything it reaches.
    static std::set<int32_t> rules_reached(int32_t start) {
        std::set<int32_t> rules;
        std::vector<int32_t> stack = {start};
        std::vector<bool> seen(nfa_state_count + 1, false);
        while (!stack.empty()) {
            int32_t s = stack.back();
            stack.pop_back();
            if (s == 0 || seen[s])
                continue;
            seen[s] = true;
            if (nfa_accept[s] != 0)
                rules.insert(nfa_accept[s]);
            stack.push_back(nfa_out1[s]);
            stack.push_back(nfa_out2[s]);
        }
        return rules;
    }
    // A class's characters as text, in stored order.
    static std::string class_text(int32_t c) {
        return std::string(class_chars + class_start[c],
                           class_chars + class_start[c] + class_len[c]);
    }

    std::string messages;
};

inline std::string error_at(int32_t line, const std::string &message) {
    return "Syntax error at line " + std::to_string(line) + ":  " + message + "\n";
}

} // namespace front_end_test
