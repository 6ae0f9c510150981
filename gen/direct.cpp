// Direct code (-D): the automaton as C code inside yylex(), in place of transition tables.
// Each state is a block of code entered by a jump: it steps the cursor, reads the byte there
// into the register yy_c and jumps to the state that the byte leads to. Its moves are grouped by
// target into byte ranges, tested by comparisons, by a byte set (one bit of a shared table, for
// a target of many ranges) or, in a state with many targets such as a start state, by one
// switch over a dense map of the byte to its move. A byte that moves nowhere goes to the tail
// of the rule that the state accepts, written once for all the states of that rule: at a NUL the
// run stops to see whether the buffered text has ended, else the match ends there and the
// tail continues into the rule's action. A state that has no rule of its own backs up to the
// last match (the skeleton's yy_stopped). The tables and the entry into the start states are
// written after the specification's first section (write_direct_tables), the code inside
// yylex()'s matching loop (write_direct_code); the plan is made once for both.
// Reads the kept DFA rows, the accepting rules (table_input) and the class map; owns
// direct_moves, direct_rule_entered and the plan.
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"

int64_t direct_moves;
std::vector<bool> direct_rule_entered;

namespace {

// The byte values; a NUL never moves a state (it ends the buffered text).
constexpr int32_t BYTE_COUNT = 256;
// A target whose bytes form this many ranges or more is tested by a byte set.
constexpr int32_t SET_RANGES = 3;
// The same for the bytes that loop back into the state.
constexpr int32_t LOOP_SET_RANGES = 2;
// A state whose moves take more tests than this is written as one switch over a dense map.
constexpr int32_t MAX_TESTS = 4;
// Cases on one line of the switch that resumes after a refill.
constexpr int32_t RESUME_CASES_PER_LINE = 3;
// Labels on one line of the first dispatch's table.
constexpr int32_t FIRST_LABELS_PER_LINE = 5;
// Numbers on one line of the written tables.
constexpr int32_t TABLE_ITEMS_PER_LINE = 32;

struct byte_range {
    int32_t low, high;
};

// The bytes of one target within a state, as ranges in byte order.
struct move_group {
    int32_t target;
    int32_t bytes;
    std::vector<byte_range> ranges;
};

using byte_set = std::array<uint64_t, 4>;

// The plan shared by the two writers: the byte sets and dense maps that the code tests, and the
// code itself.
std::map<byte_set, int32_t> set_numbers;
std::vector<byte_set> sets;
std::map<std::string, int32_t> map_numbers;
std::vector<std::string> maps;
std::string code;

void append_number(std::string &text, int64_t value) {
    text += std::to_string(value);
}

// A character constant for a printable character, else the byte's number.
void append_byte(std::string &text, int32_t byte) {
    if (byte == '\'' || byte == '\\') {
        text += "'\\";
        text += static_cast<char>(byte);
        text += '\'';
    } else if (byte >= ' ' && byte < 127) {
        text += '\'';
        text += static_cast<char>(byte);
        text += '\'';
    } else {
        append_number(text, byte);
    }
}

std::vector<byte_range> ranges_of(const byte_set &set) {
    std::vector<byte_range> ranges;
    for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
        if ((set[static_cast<size_t>(byte / 64)] >> (byte % 64) & 1) == 0)
            continue;
        if (!ranges.empty() && ranges.back().high == byte - 1)
            ranges.back().high = byte;
        else
            ranges.push_back({byte, byte});
    }
    return ranges;
}

byte_set set_of(const std::vector<byte_range> &ranges) {
    byte_set set{};
    for (const byte_range &r : ranges)
        for (int32_t byte = r.low; byte <= r.high; ++byte)
            set[static_cast<size_t>(byte / 64)] |= uint64_t{1} << (byte % 64);
    return set;
}

// The condition that yy_c is in the ranges, by comparisons.
void append_range_test(std::string &text, const std::vector<byte_range> &ranges) {
    for (size_t i = 0; i < ranges.size(); ++i) {
        const byte_range &r = ranges[i];
        if (i > 0)
            text += " || ";
        if (r.low == r.high) {
            text += "yy_c == ";
            append_byte(text, r.low);
        } else if (r.high == BYTE_COUNT - 1) {
            text += "yy_c >= ";
            append_byte(text, r.low);
        } else {
            if (ranges.size() > 1)
                text += '(';
            text += "yy_c >= ";
            append_byte(text, r.low);
            text += " && yy_c <= ";
            append_byte(text, r.high);
            if (ranges.size() > 1)
                text += ')';
        }
    }
}

// The condition that yy_c is in set, by the bit of a shared table.
void append_set_test(std::string &text, const byte_set &set) {
    auto [place, added] = set_numbers.emplace(set, static_cast<int32_t>(sets.size()));
    if (added)
        sets.push_back(set);
    int32_t number = place->second;
    text += "yy_direct_sets[";
    append_number(text, number / 8);
    text += "][yy_c] & ";
    append_number(text, 1 << (number % 8));
}

// One move: a test of the ranges (or of a set that may hold more bytes when those have moved
// already) and the jump.
void append_move(std::string &text, const std::vector<byte_range> &ranges, const byte_set &set,
                 int32_t target, int32_t set_ranges = SET_RANGES) {
    text += "        if (";
    if (static_cast<int32_t>(ranges.size()) >= set_ranges)
        append_set_test(text, set);
    else
        append_range_test(text, ranges);
    text += ") goto yy_state_";
    append_number(text, target);
    text += ";\n";
}

// The tests a group takes on its own.
int32_t tests_of(const move_group &group) {
    int32_t ranges = static_cast<int32_t>(group.ranges.size());
    return ranges >= SET_RANGES ? 1 : ranges;
}

// What a state is, for a reader of the code.
void append_state_comment(std::string &text, const table_input &t, int32_t state) {
    text += " /* state ";
    append_number(text, state);
    if (state <= 2 * t.start_conditions) {
        text += ": start state of ";
        text += t.start_condition_names[(state + 1) / 2];
        if (state % 2 == 0)
            text += " at the start of a line";
    }
    if (t.accepting[state] > 0) {
        text += state <= 2 * t.start_conditions ? ", accepts rule " : ": accepts rule ";
        append_number(text, t.accepting[state]);
    }
    text += " */\n";
}

// The rule whose tail a state's jam goes to: its own, or 0 to back up. A start state's match
// from the token's start would be empty, which is no match, so it always backs up; entered by a
// move it has recorded its rule.
int32_t jam_rule(const table_input &t, int32_t state) {
    return state <= 2 * t.start_conditions ? 0 : t.accepting[state];
}

// Whether an accepting state must record its match on the way in: only when a move leads to a
// state that accepts nothing, from which the run may have to back up to it. (A state that
// accepts and is entered from it records its own match, or jams into its own rule.)
bool records_match(const table_input &t, int32_t state, const int32_t *target_of) {
    if (t.accepting[state] == 0)
        return false;
    if (state <= 2 * t.start_conditions)
        return true;
    for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
        int32_t target = target_of[byte];
        if (target > 0 && (t.accepting[target] == 0 || target <= 2 * t.start_conditions))
            return true;
    }
    return false;
}

// One state's block. target_of[byte] is the state that byte leads to (0 for none). Its label
// steps the cursor and reads the byte: moves lead there, and so does the entry after a refill,
// with the cursor stepped back (a match recorded on the way in is recorded again, the same).
void append_state_block(std::string &text, const table_input &t, int32_t state,
                        const int32_t *target_of, std::vector<int32_t> &group_of_target,
                        std::vector<bool> &tail_used) {
    text += "    yy_state_";
    append_number(text, state);
    text += ": yy_c = YY_NEXT_BYTE;\n";
    if (records_match(t, state, target_of)) {
        text += "        yy_act = ";
        append_number(text, t.accepting[state]);
        text += "; yy_last_match = yy_cp;\n";
    }

    // The moves, grouped by target in the order of each target's first byte.
    std::vector<move_group> groups;
    byte_set moving{};
    for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
        int32_t target = target_of[byte];
        if (target == 0)
            continue;
        moving[static_cast<size_t>(byte / 64)] |= uint64_t{1} << (byte % 64);
        int32_t &g = group_of_target[static_cast<size_t>(target)];
        if (g < 0) {
            g = static_cast<int32_t>(groups.size());
            groups.push_back({target, 0, {}});
        }
        move_group &group = groups[static_cast<size_t>(g)];
        ++group.bytes;
        if (!group.ranges.empty() && group.ranges.back().high == byte - 1)
            group.ranges.back().high = byte;
        else
            group.ranges.push_back({byte, byte});
        ++direct_moves;
    }
    for (const move_group &group : groups)
        group_of_target[static_cast<size_t>(group.target)] = -1;

    if (!groups.empty()) {
        // The target of the most bytes is tested last, by the smaller of its own ranges and
        // those of all the moving bytes, which it may take once the others have moved; a loop
        // back into the state itself is tested first, on its own bytes.
        size_t main = 0;
        for (size_t g = 1; g < groups.size(); ++g)
            if (groups[g].bytes > groups[main].bytes)
                main = g;
        bool loop_first = groups[main].target == state;
        std::vector<byte_range> moving_ranges = ranges_of(moving);
        bool main_by_moving = !loop_first && moving_ranges.size() < groups[main].ranges.size();
        int32_t tests = 0;
        for (size_t g = 0; g < groups.size(); ++g)
            if (g != main)
                tests += tests_of(groups[g]);
        if (tests > MAX_TESTS) {
            // One switch over a map that numbers each byte's move (0: none).
            std::string map(BYTE_COUNT, '\0');
            for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
                if (target_of[byte] > 0)
                    for (size_t g = 0; g < groups.size(); ++g)
                        if (groups[g].target == target_of[byte])
                            map[static_cast<size_t>(byte)] = static_cast<char>(g + 1);
            auto [place, added] = map_numbers.emplace(map, static_cast<int32_t>(maps.size()));
            if (added)
                maps.push_back(map);
            text += "        switch (yy_direct_maps[";
            append_number(text, place->second);
            text += "][yy_c]) {\n";
            for (size_t g = 0; g < groups.size(); ++g) {
                text += "        case ";
                append_number(text, static_cast<int64_t>(g) + 1);
                text += ": goto yy_state_";
                append_number(text, groups[g].target);
                text += ";\n";
            }
            text += "        }\n";
        } else {
            // A loop runs for every byte of a long token: one load of a set beats two ranges.
            if (loop_first)
                append_move(text, groups[main].ranges, set_of(groups[main].ranges), state,
                            LOOP_SET_RANGES);
            for (size_t g = 0; g < groups.size(); ++g)
                if (g != main)
                    append_move(text, groups[g].ranges, set_of(groups[g].ranges),
                                groups[g].target);
            if (!loop_first) {
                if (main_by_moving)
                    append_move(text, moving_ranges, moving, groups[main].target);
                else
                    append_move(text, groups[main].ranges, set_of(groups[main].ranges),
                                groups[main].target);
            }
        }
    }
    int32_t rule = jam_rule(t, state);
    // A state that no byte moves ends its token where it stands, also at the end of the
    // buffered text: no more input is read for a token that cannot grow.
    if (groups.empty() && rule > 0) {
        text += "        yy_act = ";
        append_number(text, rule);
        text += ";\n        YY_DIRECT_MATCH;\n        goto yy_rule_";
        append_number(text, rule);
        text += "; /* no byte moves it: the token cannot grow */\n";
        direct_rule_entered[static_cast<size_t>(rule)] = true;
        return;
    }
    tail_used[static_cast<size_t>(rule)] = true;
    text += "        YY_JAM(";
    append_number(text, state);
    text += ", ";
    append_number(text, rule);
    text += ");\n";
}

// A start state's block: its moves are those of the dispatch at yy_first, which every token
// enters with the state in yy_state and the first byte in yy_c. A move into the start state
// records its match, if any: a token's own entry does not, since that match would be empty.
void append_start_state_block(std::string &text, const table_input &t, int32_t state,
                              bool targeted) {
    if (targeted) {
        text += "    yy_state_";
        append_number(text, state);
        text += ": ++yy_cp;";
        append_state_comment(text, t, state);
        if (t.accepting[state] > 0) {
            text += "        yy_act = ";
            append_number(text, t.accepting[state]);
            text += "; yy_last_match = yy_cp;\n";
        }
        text += "        yy_state = ";
        append_number(text, state);
        text += ";\n";
    }
    text += "    yy_resume_";
    append_number(text, state);
    text += ": yy_c = (unsigned char) *yy_cp;";
    if (targeted)
        text += '\n';
    else
        append_state_comment(text, t, state);
    text += "        goto yy_first;\n";
}

// The tail of the states of one rule (0: of the states that accept none) when the byte at yy_cp
// moves them nowhere: a NUL may be the end of the buffered text; any other byte ends the match,
// which for a rule goes on into its action.
void append_tail(std::string &text, int32_t rule) {
    text += "    yy_jam_";
    append_number(text, rule);
    if (rule == 0) {
        text += ": /* no move from a state that accepts no rule: back up */\n"
                "        if (yy_c == 0) goto yy_at_nul;\n        goto yy_stopped;\n";
        return;
    }
    text += ": yy_act = ";
    append_number(text, rule);
    text += ";\n        if (yy_c == 0) goto yy_nul_match;\n        YY_DIRECT_MATCH;\n"
            "        goto yy_rule_";
    append_number(text, rule);
    text += ";\n";
}

void write_byte_table(const char *comment, const char *name, size_t rows,
                      const unsigned char *(*row_of)(size_t)) {
    std::string text = comment;
    text += "static const unsigned char ";
    text += name;
    text += '[';
    append_number(text, static_cast<int64_t>(rows));
    text += "][256] = {\n";
    for (size_t r = 0; r < rows; ++r) {
        const unsigned char *row = row_of(r);
        text += "    {";
        for (int32_t byte = 0; byte < BYTE_COUNT; ++byte) {
            if (byte % TABLE_ITEMS_PER_LINE == 0)
                text += byte == 0 ? "" : "\n     ";
            append_number(text, row[byte]);
            if (byte + 1 < BYTE_COUNT)
                text += ',';
        }
        text += r + 1 < rows ? "},\n" : "}\n";
    }
    text += "};\n";
    output_bytes(text.data(), text.size());
}

std::vector<std::array<unsigned char, BYTE_COUNT>> set_rows;

const unsigned char *set_row(size_t r) {
    return set_rows[r].data();
}

const unsigned char *map_row(size_t r) {
    return reinterpret_cast<const unsigned char *>(maps[r].data());
}

} // namespace

void write_direct_tables(const table_input &t) {
    set_numbers.clear();
    sets.clear();
    map_numbers.clear();
    maps.clear();
    set_rows.clear();
    code.clear();
    direct_rule_entered.assign(static_cast<size_t>(t.rules) + 1, false);

    int64_t width = num_equiv_classes + 1;
    // The class of every byte that is a character; the others (NUL, and from 128 up without
    // -8) move no state.
    int32_t class_of[BYTE_COUNT] = {};
    for (int32_t byte = 1; byte <= charset_size && byte < BYTE_COUNT; ++byte)
        class_of[byte] = written_class_of(byte);
    // The states that the move on some byte leads to (by bytes, not classes: under -i a class
    // may be left without a byte of its own). Only these and the start states are written.
    std::vector<bool> targeted(static_cast<size_t>(t.states) + 1, false);
    for (int32_t state = 1; state <= t.states; ++state) {
        const int32_t *row = t.rows + state * width;
        for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
            if (class_of[byte] > 0)
                targeted[static_cast<size_t>(row[class_of[byte]])] = true;
    }
    // Without a '^' rule every token starts in the condition's start state for the middle of a
    // line (see QARN_NO_ANCHORED_RULES in the skeleton): the one for the start of a line is left
    // out when no move leads to it.
    auto written = [&](int32_t state) {
        if (targeted[static_cast<size_t>(state)])
            return true;
        return state <= 2 * t.start_conditions && (t.anchored_rules || state % 2 != 0);
    };

    // The dispatch of a token's first byte in its start state: one switch over the row of the
    // start state in yy_direct_first, which numbers the targets of all the start states.
    std::vector<int32_t> first_case(static_cast<size_t>(t.states) + 1, 0);
    std::vector<int32_t> first_targets;
    std::vector<std::vector<int32_t>> first_rows(static_cast<size_t>(2 * t.start_conditions) + 1,
                                                 std::vector<int32_t>(BYTE_COUNT, 0));
    for (int32_t state = 1; state <= 2 * t.start_conditions; ++state) {
        if (!written(state))
            continue;
        const int32_t *row = t.rows + state * width;
        for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
            int32_t target = class_of[byte] > 0 ? row[class_of[byte]] : 0;
            if (target == 0)
                continue;
            int32_t &number = first_case[static_cast<size_t>(target)];
            if (number == 0) {
                first_targets.push_back(target);
                number = static_cast<int32_t>(first_targets.size());
            }
            first_rows[static_cast<size_t>(state)][static_cast<size_t>(byte)] = number;
        }
    }
    // Where the compiler takes the address of a label (gcc, clang), one indirect jump through
    // a table of the targets' labels, which measured 16% faster (gcc) and 10% (clang) on the
    // C-like benchmark than the switch, whose range test and table of offsets it saves; the
    // diagnostic pragmas keep -Wpedantic quiet about the extension.
    code += "    yy_first: /* a token's first byte is in yy_c, its start state in yy_state */\n"
            "#if defined(__GNUC__)\n#pragma GCC diagnostic push\n"
            "#pragma GCC diagnostic ignored \"-Wpedantic\"\n"
            "        {\n            static void *const yy_first_labels[] = {\n"
            "                &&yy_jam_0";
    for (size_t k = 0; k < first_targets.size(); ++k) {
        code += (k + 1) % FIRST_LABELS_PER_LINE == 0 ? ",\n                " : ", ";
        code += "&&yy_state_";
        append_number(code, first_targets[k]);
    }
    code += "};\n            goto *yy_first_labels[yy_direct_first[yy_state][yy_c]];\n"
            "        }\n#pragma GCC diagnostic pop\n#else\n"
            "        switch (yy_direct_first[yy_state][yy_c]) {\n";
    for (size_t k = 0; k < first_targets.size(); ++k) {
        code += "        case ";
        append_number(code, static_cast<int64_t>(k) + 1);
        code += ": goto yy_state_";
        append_number(code, first_targets[k]);
        code += ";\n";
    }
    code += "        }\n        goto yy_jam_0;\n#endif\n";

    // The entry after a refill: the state that stood at the NUL.
    code += "    yy_run:\n        --yy_cp;\n        switch (yy_state) {";
    int32_t cases_on_line = 0;
    for (int32_t state = 1; state <= t.states; ++state) {
        if (!written(state))
            continue;
        code += cases_on_line++ % RESUME_CASES_PER_LINE == 0 ? "\n        case " : " case ";
        append_number(code, state);
        code += state <= 2 * t.start_conditions ? ": ++yy_cp; goto yy_resume_" : ": goto yy_state_";
        append_number(code, state);
        code += ';';
    }
    code += '\n';
    code += "        default: goto yy_stopped;\n        }\n";

    int32_t target_of[BYTE_COUNT] = {};
    std::vector<int32_t> group_of_target(static_cast<size_t>(t.states) + 1, -1);
    std::vector<bool> tail_used(static_cast<size_t>(t.rules) + 1, false);
    tail_used[0] = true; // the first dispatch's
    for (int32_t state = 1; state <= t.states; ++state) {
        const int32_t *row = t.rows + state * width;
        for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
            target_of[byte] = class_of[byte] > 0 ? row[class_of[byte]] : 0;
        if (!written(state)) {
            for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
                direct_moves += target_of[byte] > 0;
            continue;
        }
        if (state <= 2 * t.start_conditions) {
            for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
                direct_moves += target_of[byte] > 0;
            append_start_state_block(code, t, state, targeted[static_cast<size_t>(state)]);
        } else {
            append_state_block(code, t, state, target_of, group_of_target, tail_used);
        }
        if (opt_trace && t.accepting[state] > 0)
            std::fprintf(stderr, "state # %d accepts: [%d]\n", static_cast<int>(state),
                         static_cast<int>(t.accepting[state]));
    }
    bool rule_tails = false;
    for (int32_t rule = 1; rule <= t.rules; ++rule)
        rule_tails = rule_tails || tail_used[static_cast<size_t>(rule)];
    if (rule_tails)
        code += "    yy_nul_match: /* a NUL after a match of yy_act */\n"
                "        yy_last_match = yy_cp;\n        goto yy_at_nul;\n";
    for (int32_t rule = 0; rule <= t.rules; ++rule) {
        if (!tail_used[static_cast<size_t>(rule)])
            continue;
        append_tail(code, rule);
        if (rule > 0)
            direct_rule_entered[static_cast<size_t>(rule)] = true;
    }
    if (opt_trace)
        trace_class_table();

    // The tables, at file scope.
    set_rows.assign((sets.size() + 7) / 8, {});
    for (size_t k = 0; k < sets.size(); ++k)
        for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
            if (sets[k][static_cast<size_t>(byte / 64)] >> (byte % 64) & 1)
                set_rows[k / 8][static_cast<size_t>(byte)] |=
                    static_cast<unsigned char>(1 << (k % 8));
    if (!set_rows.empty())
        write_byte_table("/* Byte sets that the direct code tests: byte c is in set 8 k + j when "
                         "bit j of\n * yy_direct_sets[k][c] is set. */\n",
                         "yy_direct_sets", set_rows.size(), set_row);
    if (!maps.empty())
        write_byte_table("/* The moves of the states with many targets: the case of the move on "
                         "each byte, 0 for none. */\n",
                         "yy_direct_maps", maps.size(), map_row);

    // The first moves of every start state, in the type that holds their numbers.
    std::string first = "/* The first move of a token: the case of the move on each byte from each "
                        "start state (row 0\n * unused), 0 for none. */\nstatic const ";
    first += first_targets.size() > 255 ? "unsigned short" : "unsigned char";
    first += " yy_direct_first[";
    append_number(first, 2 * t.start_conditions + 1);
    first += "][256] = {\n";
    for (size_t r = 0; r < first_rows.size(); ++r) {
        first += "    {";
        for (int32_t byte = 0; byte < BYTE_COUNT; ++byte) {
            if (byte % TABLE_ITEMS_PER_LINE == 0)
                first += byte == 0 ? "" : "\n     ";
            append_number(first, first_rows[r][static_cast<size_t>(byte)]);
            if (byte + 1 < BYTE_COUNT)
                first += ',';
        }
        first += r + 1 < first_rows.size() ? "},\n" : "}\n";
    }
    first += "};\n";
    output_bytes(first.data(), first.size());
}

void write_direct_code(const table_input &) {
    output_bytes(code.data(), code.size());
    code.clear();
    code.shrink_to_fit();
}

// An action leaves the scanner where its match ended when it does no more than compute with
// names and numbers: no call, cast or parenthesis (which any scanner routine or macro with
// arguments needs), no string, no preprocessor line, no jump out of the case, and no name of the
// scanner's own but the token's text, length and line. Its other names are returned, since one
// of them could be a macro of the specification's that hides a call.
bool action_is_still(const std::string &text, std::vector<std::string> &names) {
    static const char *const jumps[] = {"return", "goto", "break", "continue", "case",
                                        "default", "switch", "asm", "__asm__"};
    static const char *const scanner_names[] = {"yytext", "yyleng", "yylineno", "yylval",
                                                "yylloc"};
    auto is_name_char = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    size_t i = 0, n = text.size();
    while (i < n) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            if (end == std::string::npos)
                return false;
            i = end + 2;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            size_t end = text.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c >= '0' && c <= '9') {
            while (i < n && (is_name_char(text[i]) || text[i] == '.'))
                ++i;
        } else if (is_name_char(c)) {
            size_t start = i;
            while (i < n && is_name_char(text[i]))
                ++i;
            std::string name = text.substr(start, i - start);
            for (const char *jump : jumps)
                if (name == jump)
                    return false;
            if (name.compare(0, 2, "yy") == 0 || name.compare(0, 2, "YY") == 0) {
                bool allowed = false;
                for (const char *known : scanner_names)
                    allowed = allowed || name == known;
                if (!allowed)
                    return false;
            }
            bool seen = false;
            for (const std::string &other : names)
                seen = seen || other == name;
            if (!seen)
                names.push_back(name);
        } else if (std::string("+-*/%=<>!&|^~?:;,.[]{}").find(c) != std::string::npos) {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}
