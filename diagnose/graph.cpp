// The -g picture: the DFA as a Graphviz dot graph. One node per state, labelled with its number
// and what it accepts (the rule and its line), the start states of each condition named after it
// ('^' before the name for the line-start state); one edge per pair of states, labelled with the
// characters that lead along it. The jam state and the end-of-buffer state are left out, so the
// picture is the same in every table form but for the state numbers; so are the line-start
// states when no rule begins with '^', and under --graph-condition=NAME every state that NAME's
// start states do not reach. Reads the kept rows, the
// registry (dfa/) and the rule lines (grammar/); writes only the named file.
// Entry point: write_dfa_graph.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "dfa/dfa.h"
#include "diagnose/diagnose_internal.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// Inside a dot string only the quote and the backslash are special.
std::string dot_escaped(const std::string &text) {
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string rule_text(int32_t rule) {
    char text[64];
    if (rule == rule_count)
        std::snprintf(text, sizeof text, "rule %d (default)", static_cast<int>(rule));
    else
        std::snprintf(text, sizeof text, "rule %d (line %d)", static_cast<int>(rule),
                      static_cast<int>(rule_line[rule]));
    return text;
}

// Lines of the node label after the number; dot's "\n" breaks them.
void write_node(FILE *out, int32_t state) {
    std::string label = std::to_string(state);
    const char *shape = "circle";
    if (is_start_state(state)) {
        label += "\\n";
        label += state % 2 == 0 ? "^" : "";
        label += dot_escaped(condition_name((state + 1) / 2));
        shape = "box";
    } else if (opt_reject && dfa_accepting_size[state] > 0) {
        for (int32_t k = 1; k <= dfa_accepting_size[state]; ++k)
            label += "\\n" + rule_text(dfa_accepting_list[state][k]);
        shape = "doublecircle";
    } else if (dfa_accepting[state] > 0) {
        label += "\\n" + rule_text(dfa_accepting[state]);
        shape = "doublecircle";
    }
    std::fprintf(out, "    %d [label=\"%s\", shape=%s];\n", static_cast<int>(state), label.c_str(),
                 shape);
}

// Targets in the order of their first character, so that the edges come out in a fixed order.
void write_edges(FILE *out, int32_t state) {
    int32_t last = last_input_char();
    std::vector<int32_t> char_target(static_cast<size_t>(last) + 1, 0);
    std::vector<int32_t> targets;
    for (int32_t ch = 1; ch <= last; ++ch) {
        int32_t t = row_target(state, symbol_of_char(ch));
        char_target[static_cast<size_t>(ch)] = t;
        if (t != 0 && is_real_state(t) &&
            std::find(targets.begin(), targets.end(), t) == targets.end())
            targets.push_back(t);
    }
    for (int32_t t : targets) {
        std::vector<bool> members(static_cast<size_t>(last) + 1, false);
        for (int32_t ch = 1; ch <= last; ++ch)
            members[static_cast<size_t>(ch)] = char_target[static_cast<size_t>(ch)] == t;
        std::fprintf(out, "    %d -> %d [label=\"%s\"];\n", static_cast<int>(state),
                     static_cast<int>(t), dot_escaped(char_set_text(members)).c_str());
    }
}

// The states drawn: every state a scanner can run through, but the line-start states of a
// specification without '^' rules (which lead where the other start states lead), and under
// --graph-condition only what that condition's start states reach.
std::vector<bool> states_drawn() {
    std::vector<bool> drawn(static_cast<size_t>(dfa_count) + 1, false);
    auto unused_line_start = [](int32_t s) {
        return is_start_state(s) && s % 2 == 0 && !anchored_rule_seen;
    };
    if (graph_condition_name == nullptr) {
        for (int32_t s = 1; s <= dfa_count; ++s)
            drawn[static_cast<size_t>(s)] = is_real_state(s) && !unused_line_start(s);
        return drawn;
    }
    int32_t condition = lookup_start_condition(graph_condition_name);
    if (condition == 0)
        fatal_error_str("--graph-condition names no start condition of the specification: %s",
                        graph_condition_name);
    std::vector<int32_t> pending;
    for (int32_t s = 2 * condition - 1; s <= 2 * condition && s <= dfa_count; ++s) {
        if (unused_line_start(s))
            continue;
        drawn[static_cast<size_t>(s)] = true;
        pending.push_back(s);
    }
    while (!pending.empty()) {
        int32_t s = pending.back();
        pending.pop_back();
        for (int32_t y = 1; y <= num_equiv_classes; ++y) {
            int32_t t = row_target(s, y);
            if (t == 0 || !is_real_state(t) || drawn[static_cast<size_t>(t)])
                continue;
            drawn[static_cast<size_t>(t)] = true;
            pending.push_back(t);
        }
    }
    return drawn;
}

} // namespace

void write_dfa_graph(const char *file_name) {
    std::vector<bool> drawn = states_drawn();
    FILE *out = std::fopen(file_name, "w");
    if (out == nullptr)
        fatal_file_error("could not create", file_name);
    std::fputs("/* The automaton of the scanner, written by qarn -g. Boxes are the start states "
               "of the start\n   conditions ('^': at the start of a line), double circles the "
               "states that end a token. */\n",
               out);
    std::fputs("digraph qarn {\n    rankdir=LR;\n", out);
    for (int32_t s = 1; s <= dfa_count; ++s) {
        if (drawn[static_cast<size_t>(s)])
            write_node(out, s);
    }
    for (int32_t s = 1; s <= dfa_count; ++s) {
        if (drawn[static_cast<size_t>(s)])
            write_edges(out, s);
    }
    std::fputs("}\n", out);
    if (std::ferror(out) != 0 || std::fclose(out) != 0)
        fatal_error_str("could not write %s", file_name);
}
