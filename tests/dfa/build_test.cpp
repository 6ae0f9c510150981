// The construction driver: start-state numbering, the end-of-buffer state and the full-table text
// under -f, the -T dump, the transition counters, the most common target handed to compression,
// case folding without equivalence classes, and a check of every transition of whole DFAs (in
// each table form, read back from the generated rows or the packed store) against the NFA.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "driver/driver.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/support.h"
#include "tests/common/test_support.h"

namespace {

struct Mode {
    const char *name;
    bool full_table, full_speed, ecs, meta_ecs, case_fold;
};

void reset_world(const Mode &mode, int32_t conditions) {
    opt_full_table = mode.full_table;
    opt_full_speed = mode.full_speed;
    opt_use_ecs = mode.ecs;
    opt_use_meta_ecs = mode.meta_ecs;
    opt_case_fold = mode.case_fold;
    opt_trace = opt_reject = opt_stats = false;
    test_support::reset_front_end_stores();
    test_support::reset_table_stores();
    sc_count = conditions;
    for (int32_t k = 1; k <= conditions; ++k) {
        sc_start[k] = nfa_new_state(NFA_EPSILON);
        sc_bol_start[k] = nfa_new_state(NFA_EPSILON);
        sc_exclusive[k] = 0;
    }
    if (scanner_output != nullptr && scanner_output != stdout)
        std::fclose(scanner_output);
    scanner_output = std::tmpfile();
}

// Machines made the way the parser makes them.
int32_t chars(const char *text) {
    int32_t m = 0;
    for (const char *p = text; *p != '\0'; ++p)
        m = nfa_concat(m, nfa_new_state(static_cast<unsigned char>(*p)));
    return m;
}

// The operands are made in order, first then second, as the parser makes them: a machine's
// states must be numbered consecutively for nfa_copy.
int32_t alternate_chars(const char *first, const char *second) {
    int32_t m = chars(first);
    return nfa_alternate(m, chars(second));
}

int32_t then_chars(int32_t machine, const char *text) {
    return nfa_concat(machine, chars(text));
}

int32_t char_class(std::string members, bool negated = false) {
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    int32_t c = new_char_class();
    for (char ch : members)
        add_char_to_class(c, static_cast<unsigned char>(ch));
    if (negated)
        negate_char_class(c);
    if (opt_use_ecs)
        equiv_split_by_class(class_chars + class_start[c], class_len[c], equiv_next, equiv_class_of,
                             CHARSET_SIZE);
    return nfa_new_state(-c);
}

// Completes a rule as the parser and rule completion do, and files it under condition k.
void add_rule(int32_t machine, int32_t k = 1, bool bol = false) {
    int32_t m = nfa_concat(machine, nfa_new_state(NFA_EPSILON));
    ++rule_count;
    nfa_accept[nfa_final[m]] = rule_count;
    int32_t &entry = bol ? sc_bol_start[k] : sc_start[k];
    entry = nfa_fork(entry, m);
}

void finish_classes() {
    if (opt_use_ecs) {
        num_equiv_classes = equiv_number_classes(equiv_next, equiv_class_of, CHARSET_SIZE);
        convert_classes_to_equiv();
    } else {
        num_equiv_classes = CHARSET_SIZE;
    }
}

std::string scanner_text() {
    return test_support::read_stream(scanner_output);
}

// The numbers of the full table, row by row (row 0 first).
std::vector<std::vector<int32_t>> full_table_rows() {
    std::string text = scanner_text();
    size_t open = text.find("    {\n");
    size_t close = text.find("    } ;");
    EXPECT_NE(open, std::string::npos);
    EXPECT_NE(close, std::string::npos);
    std::vector<int32_t> values;
    const char *p = text.c_str() + open + 6;
    const char *end = text.c_str() + close;
    while (p < end) {
        char *after = nullptr;
        long v = std::strtol(p, &after, 10);
        if (after == p) {
            ++p;
            continue;
        }
        values.push_back(static_cast<int32_t>(v));
        p = after;
    }
    std::vector<std::vector<int32_t>> rows;
    size_t width = static_cast<size_t>(num_equiv_classes) + 1;
    EXPECT_EQ(values.size() % width, 0u);
    for (size_t i = 0; i + width <= values.size(); i += width)
        rows.emplace_back(values.begin() + static_cast<long>(i),
                          values.begin() + static_cast<long>(i + width));
    return rows;
}

// A transition read back through base/def/nxt/chk as the compressed scanner reads it; templates
// (states after the jam state) are indexed by meta-equivalence class.
int32_t packed_next(int32_t state, int32_t symbol) {
    for (int32_t hops = 0; hops < 1000; ++hops) {
        bool is_template = state > dfa_count + 1;
        int32_t c = is_template && opt_use_meta_ecs ? std::abs(meta_prev[symbol]) : symbol;
        int32_t b = base[state];
        if (b != JAM_MARKER && b + c < table_capacity && chk[b + c] == state)
            return nxt[b + c];
        if (def[state] == JAM_MARKER)
            return 0;
        state = def[state] < 0 ? dfa_count - def[state] + 1 : def[state];
    }
    ADD_FAILURE() << "default chain does not end";
    return -1;
}

// Full-speed blocks hold each transition at base + symbol, verified by the symbol itself.
int32_t full_speed_next(int32_t state, int32_t symbol) {
    int32_t cell = base[state] + symbol;
    return chk[cell] == symbol ? nxt[cell] : 0;
}

// The reference semantics: the NFA states that matter (accepting or labelled) reached from a
// set through any number of epsilon transitions.
std::set<int32_t> significant_closure(const std::vector<int32_t> &given) {
    std::set<int32_t> seen, result;
    std::vector<int32_t> work(given);
    while (!work.empty()) {
        int32_t s = work.back();
        work.pop_back();
        if (!seen.insert(s).second)
            continue;
        if (nfa_accept[s] != 0 || nfa_sym[s] != NFA_EPSILON)
            result.insert(s);
        if (nfa_sym[s] == NFA_EPSILON && nfa_out1[s] != 0) {
            work.push_back(nfa_out1[s]);
            if (nfa_out2[s] != 0)
                work.push_back(nfa_out2[s]);
        }
    }
    return result;
}

bool label_matches(int32_t label, int32_t symbol) {
    if (label > 0)
        return equiv_class_of[label] == symbol;
    if (label == NFA_EPSILON)
        return false;
    int32_t c = -label;
    bool member = false;
    for (int32_t k = 0; k < class_len[c]; ++k)
        member = member || class_chars[class_start[c] + k] == symbol;
    return member != (class_negated[c] != 0);
}

std::vector<int32_t> reference_follow(const std::set<int32_t> &states, int32_t symbol) {
    if (opt_case_fold && !opt_use_ecs && symbol >= 'A' && symbol <= 'Z')
        symbol = symbol - 'A' + 'a';
    std::vector<int32_t> targets;
    for (int32_t s : states)
        if (label_matches(nfa_sym[s], symbol))
            targets.push_back(nfa_out1[s]);
    return targets;
}

std::set<int32_t> significant_members(int32_t state) {
    return significant_closure(
        std::vector<int32_t>(dfa_nfa_set[state] + 1, dfa_nfa_set[state] + 1 + dfa_set_size[state]));
}

int32_t lowest_rule(const std::set<int32_t> &states) {
    int32_t lowest = 0;
    for (int32_t s : states)
        if (nfa_accept[s] != 0 && (lowest == 0 || nfa_accept[s] < lowest))
            lowest = nfa_accept[s];
    return lowest;
}

// Runs the construction and checks every start state and every transition of the DFA, read back
// from the table form of the mode, against the NFA.
void build_and_check(const Mode &mode) {
    int32_t conditions = sc_count;
    std::vector<int32_t> starts(sc_start, sc_start + conditions + 1);
    std::vector<int32_t> bol_starts(sc_bol_start, sc_bol_start + conditions + 1);
    build_dfa();
    std::vector<std::vector<int32_t>> rows;
    if (mode.full_table) {
        rows = full_table_rows();
        ASSERT_EQ(static_cast<int32_t>(rows.size()), dfa_count + 1);
        ASSERT_EQ(end_of_buffer_state, 2 * conditions + 1);
    }
    for (int32_t k = 1; k <= conditions; ++k) {
        EXPECT_EQ(significant_members(2 * k - 1), significant_closure({starts[k]}));
        EXPECT_EQ(significant_members(2 * k), significant_closure({bol_starts[k], starts[k]}));
    }
    for (int32_t s = 1; s <= dfa_count; ++s) {
        if (s == end_of_buffer_state)
            continue;
        std::set<int32_t> members = significant_members(s);
        EXPECT_EQ(dfa_accepting[s], lowest_rule(members)) << mode.name << " state " << s;
        if (mode.full_table) {
            EXPECT_EQ(rows[static_cast<size_t>(s)][0], end_of_buffer_state);
        }
        for (int32_t y = 1; y <= num_equiv_classes; ++y) {
            std::vector<int32_t> follow = reference_follow(members, y);
            int32_t t = mode.full_table   ? rows[static_cast<size_t>(s)][static_cast<size_t>(y)]
                        : mode.full_speed ? full_speed_next(s, y)
                                          : packed_next(s, y);
            if (follow.empty()) {
                EXPECT_EQ(t, 0) << mode.name << " state " << s << " symbol " << y;
                continue;
            }
            ASSERT_GT(t, 0) << mode.name << " state " << s << " symbol " << y;
            ASSERT_LE(t, dfa_count);
            EXPECT_EQ(significant_members(t), significant_closure(follow))
                << mode.name << " state " << s << " symbol " << y;
        }
    }
}

constexpr Mode FULL_TABLE{"-f", true, false, true, false, false};
constexpr Mode COMPRESSED{"compressed", false, false, true, true, false};
constexpr Mode MODES[] = {
    FULL_TABLE,
    {"-f without classes", true, false, false, false, false},
    COMPRESSED,
    {"compressed without meta classes", false, false, true, false, false},
    {"compressed without classes", false, false, false, false, false},
    {"-F", false, true, true, false, false},
    {"-i without classes", false, false, false, true, true},
    {"-f -i without classes", true, false, false, false, true},
};

// Each rule set is built into a fresh NFA by number, so that every mode gets the same rules.
void build_rule_set(int32_t which, const Mode &mode) {
    switch (which) {
    case 0: { // a scanner for a small language
        reset_world(mode, 1);
        add_rule(chars("if"));
        add_rule(chars("int"));
        int32_t letter = char_class("abcdefghijklmnopqrstuvwxyz");
        add_rule(nfa_concat(letter, nfa_star(char_class("abcdefghijklmnopqrstuvwxyz0123456789"))));
        add_rule(nfa_plus(char_class("0123456789")));
        add_rule(nfa_plus(char_class(" \t\n")));
        add_rule(char_class("\n", true));
        break;
    }
    case 1: { // alternation, nesting, negation and optional parts
        reset_world(mode, 1);
        int32_t a = chars("a");
        int32_t loop = nfa_star(alternate_chars("b", "cd"));
        add_rule(then_chars(nfa_concat(a, loop), "e"));
        add_rule(then_chars(char_class("ab", true), "x"));
        add_rule(nfa_plus(alternate_chars("a", "b")));
        a = chars("a");
        add_rule(nfa_concat(a, nfa_optional(chars("b"))));
        add_rule(nfa_repeat(alternate_chars("z", "yx"), 2, 4));
        break;
    }
    default: // three start conditions with rules at the beginning of a line
        reset_world(mode, 3);
        add_rule(chars("x"), 1);
        add_rule(chars("y"), 1, true);
        add_rule(nfa_plus(char_class("xy")), 2);
        add_rule(chars("z"), 2, true);
        add_rule(chars("q"), 3);
        int32_t xq = chars("xq");
        add_rule(nfa_concat(xq, nfa_star(chars("q"))), 3);
        break;
    }
    finish_classes();
}

TEST(BuildDfa, EveryTransitionAgreesWithTheNfaInEveryTableForm) {
    for (const Mode &mode : MODES) {
        for (int32_t which = 0; which < 3; ++which) {
            SCOPED_TRACE(std::string(mode.name) + ", rule set " + std::to_string(which));
            build_rule_set(which, mode);
            build_and_check(mode);
        }
    }
}

// One rule 'a' with equivalence classes: class 1 is every other character, class 2 is 'a'.
void build_single_rule(const Mode &mode) {
    reset_world(mode, 1);
    add_rule(chars("a"));
    finish_classes();
}

// Every row, the last one included, ends with both writer counters at 10, so an empty line
// follows each row.
TEST(BuildDfa, FullTableHasItsHeaderAZeroRowAndOneRowPerStateInOrder) {
    build_single_rule(FULL_TABLE);
    build_dfa();
    EXPECT_EQ(dfa_count, 4);
    EXPECT_EQ(end_of_buffer_state, 3);
    EXPECT_EQ(scanner_text(), "static short int n[][3] =\n"
                              "    {\n"
                              "        0,    0,    0,\n"
                              "\n"
                              "        3,    0,    4,\n"
                              "\n"
                              "        3,    0,    4,\n"
                              "\n"
                              "        0,    0,    0,\n"
                              "\n"
                              "        3,    0,    0\n"
                              "\n"
                              "    } ;\n"
                              "\n");
    EXPECT_EQ(dfa_set_size[3], 0);
}

TEST(BuildDfa, TraceShowsTheNfaThenEveryStateWithItsTransitions) {
    build_single_rule(COMPRESSED);
    opt_trace = true;
    int32_t start = sc_start[1];
    ::testing::internal::CaptureStderr();
    build_dfa();
    std::string trace = ::testing::internal::GetCapturedStderr();
    std::string heading =
        "\n\n********** beginning dump of nfa with start state " + std::to_string(start) + "\n";
    EXPECT_EQ(trace.find(heading), 0u);
    const std::string middle = "********** end of dump\n\n\nDFA Dump:\n\n";
    size_t dump = trace.find(middle);
    ASSERT_NE(dump, std::string::npos);
    EXPECT_EQ(trace.substr(dump + middle.size()), "state # 1:\n\t2\t3\n"
                                                  "state # 2:\n\t2\t3\n"
                                                  "state # 3:\n");
}

TEST(BuildDfa, StartStatesComeFirstTwoPerConditionAndAllAreNew) {
    reset_world(FULL_TABLE, 3);
    add_rule(chars("a"), 1);
    add_rule(chars("b"), 2, true);
    add_rule(chars("a"), 3);
    finish_classes();
    std::vector<int32_t> starts(sc_start, sc_start + 4);
    build_dfa();
    for (int32_t k = 1; k <= 3; ++k) {
        // State 2k - 1 holds the condition's own start state; 2k the fork made for it.
        const int32_t *odd = dfa_nfa_set[2 * k - 1];
        EXPECT_TRUE(std::find(odd + 1, odd + 1 + dfa_set_size[2 * k - 1], starts[k]) !=
                    odd + 1 + dfa_set_size[2 * k - 1]);
        EXPECT_EQ(nfa_out1[dfa_nfa_set[2 * k][dfa_set_size[2 * k]]], sc_bol_start[k]);
    }
    EXPECT_EQ(end_of_buffer_state, 7);
    std::vector<std::vector<int32_t>> rows = full_table_rows();
    EXPECT_EQ(rows[7], std::vector<int32_t>(static_cast<size_t>(num_equiv_classes) + 1, 0));
}

TEST(BuildDfa, DuplicateSymbolsCopyTheTransitionAndFeedTheMostCommonTarget) {
    // The rules a and b of start condition 2 give a, b and c classes of their own; in INITIAL
    // [abc] still treats the three alike, so they are duplicates and go to one state.
    reset_world(COMPRESSED, 2);
    add_rule(char_class("abc"), 1);
    add_rule(chars("d"), 1);
    add_rule(chars("a"), 2);
    add_rule(chars("b"), 2);
    finish_classes();
    ASSERT_EQ(num_equiv_classes, 5);
    build_dfa();
    // States 1 and 2 each: symbols 2, 3, 4 (a, b, c) copy one transition, 5 (d) has its own.
    int32_t target = packed_next(1, 2);
    EXPECT_EQ(packed_next(1, 3), target);
    EXPECT_EQ(packed_next(1, 4), target);
    EXPECT_NE(packed_next(1, 5), target);
    // The two start states of condition 2: a and b unique, nothing copied.
    EXPECT_EQ(unique_transitions, 2 + 2 + 2 + 2);
    EXPECT_EQ(duplicate_transitions, 2 + 2);
    EXPECT_EQ(transitions_created, 4 + 4 + 2 + 2);
    // Three of four symbols to one target make the row a template of that target.
    ASSERT_GE(template_count, 2); // the jam state counts as one
    bool found = false;
    for (int32_t t = 1; t < template_count; ++t)
        found = found || template_rows[t * num_equiv_classes + 2] == target;
    EXPECT_TRUE(found);
}

TEST(BuildDfa, CountersOfSetsAndAcceptingEntries) {
    build_single_rule(FULL_TABLE);
    build_dfa();
    // The sets: two start states of two NFA states each, the empty end-of-buffer state, and
    // the accepting state of one.
    EXPECT_EQ(dfa_set_words, 2 + 2 + 0 + 1);
    EXPECT_EQ(accepting_entries, 1);
    EXPECT_EQ(dfas_equal, 1); // state 2 reaches state 4 again on 'a'
    EXPECT_EQ(unique_transitions, 2);
    EXPECT_EQ(duplicate_transitions, 0);
}

TEST(BuildDfa, CaseFoldingWithoutClassesCopiesLowerCaseTransitions) {
    reset_world({"-i", false, true, false, false, true}, 1);
    add_rule(chars("b"));
    finish_classes();
    build_dfa();
    // Start state 1 moves on 'b' only; folding hands 'B' to the table stage as well.
    EXPECT_NE(full_speed_next(1, 'b'), 0);
    EXPECT_EQ(full_speed_next(1, 'B'), full_speed_next(1, 'b'));
    EXPECT_EQ(full_speed_next(1, 'c'), 0);
    EXPECT_EQ(full_speed_next(1, 'C'), 0);
    EXPECT_EQ(transitions_created, 2); // the copies are not counted as made
}

TEST(BuildDfa, FullSpeedStillPlacesStateZeroAndTheJamState) {
    build_single_rule({"-F", false, true, true, false, false});
    build_dfa();
    EXPECT_EQ(base[0], 1);
    EXPECT_EQ(jam_state, dfa_count + 1);
    EXPECT_EQ(template_count, 1);
}

} // namespace

// (a|b)* a (a|b){14}: the DFA must remember the last 15 characters, which takes more than 32767
// states.
void build_large_dfa_rules(const Mode &mode) {
    reset_world(mode, 1);
    int32_t any = nfa_star(alternate_chars("a", "b"));
    int32_t a = then_chars(any, "a");
    add_rule(nfa_concat(a, nfa_repeat(alternate_chars("a", "b"), 14, 14)));
    finish_classes();
}

TEST(BuildDfa, StateNumbersPastSixteenBitsStayExactInTheCompressedTables) {
    build_large_dfa_rules(COMPRESSED);
    build_dfa();
    ASSERT_GT(dfa_count, 32767);
    EXPECT_EQ(dfa_capacity, (dfa_count / 1000 + 1) * 1000);
    // Every transition, read back through the packed store, leads to the state whose NFA set
    // is what the NFA reaches, on both sides of 32767.
    int32_t highest_target = 0;
    for (int32_t s = 1; s <= dfa_count; ++s) {
        std::set<int32_t> members = significant_members(s);
        for (int32_t y = 1; y <= num_equiv_classes; ++y) {
            std::vector<int32_t> follow = reference_follow(members, y);
            int32_t t = packed_next(s, y);
            if (follow.empty()) {
                ASSERT_EQ(t, 0) << "state " << s << " symbol " << y;
                continue;
            }
            ASSERT_GT(t, 0) << "state " << s << " symbol " << y;
            ASSERT_LE(t, dfa_count);
            ASSERT_EQ(significant_members(t), significant_closure(follow))
                << "state " << s << " symbol " << y;
            highest_target = std::max(highest_target, t);
        }
    }
    EXPECT_EQ(highest_target, dfa_count);
}

TEST(BuildDfa, FullTablePastSixteenBitsIsDeclaredWithIntEntries) {
    build_large_dfa_rules(FULL_TABLE);
    build_dfa();
    ASSERT_GT(dfa_count, 32767);
    std::string text = test_support::read_stream(scanner_output);
    EXPECT_EQ(text.find("static short int"), std::string::npos);
    ASSERT_EQ(text.find("static int n[][4] =\n    {\n"), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find(std::to_string(dfa_count) + ","), std::string::npos);
}

TEST(BuildDfa, RejectKeepsEveryRuleThatAStateAccepts) {
    reset_world(COMPRESSED, 1);
    opt_reject = true;
    add_rule(char_class("ab"));
    add_rule(chars("a"));
    add_rule(chars("b"));
    finish_classes();
    build_dfa();
    int32_t on_a = packed_next(1, equiv_class_of[static_cast<int>('a')]);
    int32_t on_b = packed_next(1, equiv_class_of[static_cast<int>('b')]);
    ASSERT_EQ(dfa_accepting_size[on_a], 2);
    EXPECT_EQ(dfa_accepting_list[on_a][1], 1);
    EXPECT_EQ(dfa_accepting_list[on_a][2], 2);
    ASSERT_EQ(dfa_accepting_size[on_b], 2);
    EXPECT_EQ(dfa_accepting_list[on_b][2], 3);
    EXPECT_EQ(dfa_accepting_size[1], 0);
    EXPECT_EQ(accepting_entries, 4);
}
