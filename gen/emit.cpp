// The C text that the other phases write while they run, in the order they reach it: a start
// condition's macro (to the generated file, while section 1 is parsed), each rule's case head
// with its trailing-context code and the end of its action, the prolog's end marker and the
// default rule's case (to the action file), and the rows of a full table (-f, while the DFA is
// built). The conventions of the skeletons' buffer pointers are known here and nowhere else.
// After each piece of specification text under a line directive (section-1 code, the section-2
// prolog, each action) comes a directive back to the generated file's own lines, so that the
// compiler reports the skeleton and table text after it where it stands.
// Entry points: copy_to_output, write_section_1_end, write_start_condition_define,
// write_rule_case_head, write_eof_rule_case_head, write_action_end, write_prolog_end,
// write_default_rule_action, write_full_table_header, write_full_table_row, write_full_table_end.
#include <cstdio>
#include <string>
#include <vector>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// The full table is declared as short int in the generated C while every state number fits
// one, else as int. Its rows are written as the DFA is built, so they are held back until the
// last one is known, and then follow the declaration.
std::string full_table_rows;
int32_t full_table_classes, full_table_highest;

// The matched text is cut back to the head: counted from the start of the match when the head
// has a fixed length, else backed up by the fixed length of the trailing part. The full-table
// skeletons keep yy_c_buf_p one character further on, hence the extra 1 there.
void write_trailing_context_code(int32_t head, int32_t trail) {
    std::fputs("YY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */\n", action_file);
    if (head > 0) {
        int32_t offset = head - 1 + (opt_full_speed || opt_full_table || opt_direct ? 1 : 0);
        if (offset > 0)
            std::fprintf(action_file, "yy_c_buf_p = yy_b_buf_p + %d;\n", offset);
        else
            std::fputs("yy_c_buf_p = yy_b_buf_p;\n", action_file);
    } else {
        std::fprintf(action_file, "yy_c_buf_p -= %d;\n", trail);
    }
    std::fputs("YY_DO_BEFORE_ACTION; /* set up yytext again */\n", action_file);
}

// After a full-table row, both counters of the data writer at 10 make the next value close the
// line and leave an empty line, so every row starts on a line of its own.
void end_full_table_row() {
    data_line_items = 10;
    data_line_count = 10;
}

void write_full_table_value(int32_t value) {
    if (value > full_table_highest)
        full_table_highest = value;
    write_table_number(value);
}

} // namespace

std::vector<long> action_return_points;
long prolog_directive_end;
std::vector<std::pair<long, int32_t>> rule_case_points;

namespace {
// -D: where the text of the action being read starts in the action file, -1 when it is the
// action of an end-of-input rule or of a rule with trailing context, whose case moves the
// scanner before the action runs.
long action_text_start = -1;
bool trailing_context_case = false;
} // namespace

void reset_return_points() {
    action_return_points.clear();
    prolog_directive_end = 0;
    rule_case_points.clear();
    action_text_start = -1;
    trailing_context_case = false;
}

void copy_to_output(const char *text, size_t length) {
    output_bytes(text, length);
}

void write_section_1_end() {
    write_return_directive();
    write_line_directive(action_file);
    prolog_directive_end = std::ftell(action_file);
}

void write_start_condition_define(const char *name, int32_t start_state) {
    output_format("#define %s %d\n", name, start_state);
}

void write_rule_case_head(int32_t rule, int32_t head, int32_t trail, bool entered_from_previous) {
    // After a "|" action the previous case runs on into this one. The comment tells the C
    // compiler that this is meant; this rule's trailing-context code must then run only for its
    // own match, or it would cut the previous rule's text to this rule's head.
    if (entered_from_previous)
        std::fputs("\t/* fall through */\n", action_file);
    std::fprintf(action_file, "case %d:\n", rule);
    if (opt_direct)
        rule_case_points.emplace_back(std::ftell(action_file), rule);
    if (head > 0 || trail > 0) {
        if (entered_from_previous)
            std::fprintf(action_file, "if (yy_act == %d) {\n", rule);
        write_trailing_context_code(head, trail);
        if (entered_from_previous)
            std::fputs("}\n", action_file);
    }
    write_line_directive(action_file);
    trailing_context_case = trailing_context_case || head > 0 || trail > 0;
    action_text_start = trailing_context_case ? -1 : std::ftell(action_file);
}

void write_eof_rule_case_head(const char *const *condition_names, int32_t count,
                              bool entered_from_previous) {
    if (entered_from_previous)
        std::fputs("\t/* fall through */\n", action_file);
    for (int32_t i = 0; i < count; ++i)
        std::fprintf(action_file, "case YY_STATE_EOF(%s):\n", condition_names[i]);
    write_line_directive(action_file);
    action_text_start = -1;
}

void write_action_end() {
    long end = std::ftell(action_file);
    if (line_directives_written())
        action_return_points.push_back(end);
    // -D: after an action that leaves the scanner where its match ended, the next token starts
    // at once (YY_BREAK_STILL), unless a name in it is a macro.
    if (opt_direct && action_text_start >= 0 && end > action_text_start) {
        std::string text(static_cast<size_t>(end - action_text_start), '\0');
        bool read = std::fseek(action_file, action_text_start, SEEK_SET) == 0 &&
                    std::fread(text.data(), 1, text.size(), action_file) == text.size();
        if (std::fseek(action_file, end, SEEK_SET) != 0)
            fatal_error_str("can't write to temporary action file %s", "qarnXXXXXX");
        std::vector<std::string> names;
        if (read && action_is_still(text, names)) {
            // YY_STILL_TAKEN tells the code after the actions that some action jumps there.
            std::string guard = names.empty() ? "#if 1" : "#if";
            for (size_t i = 0; i < names.size(); ++i)
                guard += (i == 0 ? " !defined(" : " && !defined(") + names[i] + ")";
            std::fprintf(action_file, "%s\n#define YY_STILL_TAKEN\n\tYY_BREAK_STILL\n#endif\n",
                         guard.c_str());
        }
    }
    action_text_start = -1;
    trailing_context_case = false;
    std::fputs("\tYY_BREAK\n", action_file);
}

void write_prolog_end() {
    std::fputs(PROLOG_END_MARKER, action_file);
}

void write_default_rule_action() {
    std::fputs("YY_DEFAULT_ACTION;\n", action_file);
    write_action_end();
}

void write_full_table_header(int32_t classes) {
    full_table_rows.clear();
    full_table_classes = classes;
    full_table_highest = 0;
    output_capture = &full_table_rows;
    for (int32_t i = 0; i <= classes; ++i)
        write_table_number(0);
    end_full_table_row();
}

void write_full_table_row(int32_t end_of_buffer_entry, const int32_t *targets, int32_t classes) {
    write_full_table_value(end_of_buffer_entry);
    for (int32_t y = 1; y <= classes; ++y)
        write_full_table_value(targets[y]);
    end_full_table_row();
}

void write_full_table_end() {
    end_table();
    output_capture = nullptr;
    output_format("static %s%s %s[][%d] =\n    {\n", table_const(),
                  full_table_highest > C_SHORT_MAX ? "int" : "short int",
                  table_name('n').c_str(), static_cast<int>(full_table_classes + 1));
    output_bytes(full_table_rows.data(), full_table_rows.size());
    full_table_rows.clear();
    full_table_rows.shrink_to_fit();
}
