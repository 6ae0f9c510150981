// Direct code (-D): the automaton as C code inside yylex()'s matching loop, in place of
// transition tables. A switch on yy_state enters the state to start or resume in; each state is
// a label whose block records the rule that the state accepts and then moves on the byte at
// yy_cp by a switch whose cases name single bytes (no case ranges, so that it stays plain C99):
// to the next state's label, at a NUL to the skeleton's yy_at_nul with the state kept, at any
// other byte to yy_stopped. Reads the kept DFA rows and the accepting rules (table_input) and the
// class map; owns direct_moves. Each state's block is made in a buffer of its own and written in
// one piece, so the writing takes time in proportion to the states times the bytes.
// Entry point: write_direct_code.
#include <cstdio>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"

int64_t direct_moves;

namespace {

// Case labels written on one line of the generated code.
constexpr int32_t LABELS_PER_LINE = 6;
// The byte values; a NUL ends the run instead of moving it.
constexpr int32_t BYTE_COUNT = 256;

void append_number(std::string &text, int64_t value) {
    text += std::to_string(value);
}

// A character constant for a printable character, else the byte's number.
void append_case_label(std::string &text, int32_t byte) {
    text += "case ";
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
    text += ':';
}

// The label's comment: what the state is to a reader of the code.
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

// One state's block: the label that moves lead to, the record of an accepting state, the
// switch on the next byte. An accepting state has a second label after its record, where the run
// starts (a start state's empty match is no match) or resumes after more input was read (the
// record was made on the way in); a label that nothing leads to is left out, and with it, for
// an accepting state, the record. target_of[byte] is the state that byte leads to (0 for none);
// the bytes with the same target share one move, in the order of each target's first byte.
// group_of_target has an entry for every state, -1 on entry and again on return.
void append_state_block(std::string &text, const table_input &t, int32_t state, bool targeted,
                        const int32_t *target_of, std::vector<int32_t> &group_of_target) {
    bool accepting = t.accepting[state] > 0;
    if (targeted || !accepting) {
        text += "    yy_state_";
        append_number(text, state);
        text += ':';
        append_state_comment(text, t, state);
    }
    if (accepting) {
        if (targeted) {
            text += "        yy_act = ";
            append_number(text, t.accepting[state]);
            text += ";\n        yy_last_match = yy_cp;\n";
        }
        text += "    yy_resume_";
        append_number(text, state);
        text += ':';
        if (targeted)
            text += " /* entered by the switch on yy_state: nothing to record */\n";
        else
            append_state_comment(text, t, state);
    }
    text += "        switch ((unsigned char) *yy_cp) {\n        case 0: /* a NUL: maybe the end of "
            "the buffered text */\n            yy_state = ";
    append_number(text, state);
    text += ";\n            goto yy_at_nul;\n";

    // Group the bytes by target: a bucket for each distinct target, filled in byte order.
    int32_t group_target[BYTE_COUNT], group_size[BYTE_COUNT], group_start[BYTE_COUNT + 1];
    int32_t group_of[BYTE_COUNT], ordered[BYTE_COUNT];
    int32_t groups = 0;
    for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
        group_of[byte] = -1;
        int32_t target = target_of[byte];
        if (target == 0)
            continue;
        int32_t &g = group_of_target[static_cast<size_t>(target)];
        if (g < 0) {
            g = groups;
            group_target[groups] = target;
            group_size[groups++] = 0;
        }
        group_of[byte] = g;
        ++group_size[g];
    }
    for (int32_t g = 0; g < groups; ++g)
        group_of_target[static_cast<size_t>(group_target[g])] = -1;
    group_start[0] = 0;
    for (int32_t g = 0; g < groups; ++g)
        group_start[g + 1] = group_start[g] + group_size[g];
    for (int32_t g = 0; g < groups; ++g)
        group_size[g] = 0;
    for (int32_t byte = 1; byte < BYTE_COUNT; ++byte) {
        int32_t g = group_of[byte];
        if (g >= 0)
            ordered[group_start[g] + group_size[g]++] = byte;
    }

    for (int32_t g = 0; g < groups; ++g) {
        for (int32_t k = group_start[g]; k < group_start[g + 1]; ++k) {
            bool line_start = (k - group_start[g]) % LABELS_PER_LINE == 0;
            text += line_start ? (k > group_start[g] ? "\n        " : "        ") : " ";
            append_case_label(text, ordered[k]);
        }
        direct_moves += group_start[g + 1] - group_start[g];
        text += "\n            ++yy_cp;\n            goto yy_state_";
        append_number(text, group_target[g]);
        text += ";\n";
    }
    text += "        default:\n            goto yy_stopped;\n        }\n";
}

} // namespace

void write_direct_code(const table_input &t) {
    int64_t width = num_equiv_classes + 1;
    // The class of every byte that is a character; the others (NUL, and from 128 up without
    // -8) move no state.
    int32_t class_of[BYTE_COUNT] = {};
    for (int32_t byte = 1; byte <= charset_size && byte < BYTE_COUNT; ++byte)
        class_of[byte] = written_class_of(byte);
    // The states that the move on some byte leads to (by bytes, not classes: under -i a class
    // may be left without a byte of its own).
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
    auto left_out = [&t, &targeted](int32_t state) {
        return !t.anchored_rules && state <= 2 * t.start_conditions && state % 2 == 0 &&
               !targeted[static_cast<size_t>(state)];
    };

    std::string text;
    // The entry: every state, since the run may stop at a NUL in any of them.
    text += "        switch (yy_state) {\n";
    for (int32_t state = 1; state <= t.states; ++state) {
        if (left_out(state))
            continue;
        text += "        case ";
        append_number(text, state);
        text += t.accepting[state] > 0 ? ": goto yy_resume_" : ": goto yy_state_";
        append_number(text, state);
        text += ";\n";
    }
    text += "        default: goto yy_stopped;\n        }\n";
    output_bytes(text.data(), text.size());

    int32_t target_of[BYTE_COUNT] = {};
    std::vector<int32_t> group_of_target(static_cast<size_t>(t.states) + 1, -1);
    for (int32_t state = 1; state <= t.states; ++state) {
        const int32_t *row = t.rows + state * width;
        for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
            target_of[byte] = class_of[byte] > 0 ? row[class_of[byte]] : 0;
        if (left_out(state)) {
            // The -v report counts the automaton's moves, this state's as well.
            for (int32_t byte = 1; byte < BYTE_COUNT; ++byte)
                direct_moves += target_of[byte] != 0;
        } else {
            text.clear();
            append_state_block(text, t, state, targeted[static_cast<size_t>(state)], target_of,
                               group_of_target);
            output_bytes(text.data(), text.size());
        }
        if (opt_trace && t.accepting[state] > 0)
            std::fprintf(stderr, "state # %d accepts: [%d]\n", static_cast<int>(state),
                         static_cast<int>(t.accepting[state]));
    }
    if (opt_trace)
        trace_class_table();
}
