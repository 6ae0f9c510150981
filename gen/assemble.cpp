// Generated-file assembly: writes "lexyy.c" front to back in one pass, interleaving the prolog
// macros, the skeleton sections, the tables, the two portions of the temporary action file (the
// section-2 prolog and the action cases), up to section 3, which the specification scanner copies
// after it. Reads the option flags and run streams (support/), the class count (classes/) and the
// packed store's size (table_input). Owns no store.
// Entry points: write_prolog, assemble_scanner, copy_action_section.
#include <cstdio>
#include <cstring>
#include <string>

#include "classes/classes.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// Skeleton and action text is read and written in pieces of at most this many characters.
constexpr int32_t PIECE_SIZE = 511;

// Reads one piece: up to PIECE_SIZE characters, ending after a newline. Returns its length, 0 at
// the end of the file. Read byte by byte so that a NUL in the text is copied like any other byte.
int32_t read_piece(FILE *stream, char *piece) {
    int32_t length = 0;
    while (length < PIECE_SIZE) {
        int ch = std::getc(stream);
        if (ch == EOF)
            break;
        piece[length++] = static_cast<char>(ch);
        if (ch == '\n')
            break;
    }
    return length;
}

// Where a copy of one portion of the action file ends. at_prolog_end: at the marker line that
// ends the prolog ("%%" at the start of a line), which is read to its end and dropped, or before
// the first line that does not begin with a blank, a tab, a newline or a carriage return, which
// is left unread:
// the section-2 prolog consists of such lines only, and when the specification has no rules the
// action file holds no marker and the default rule's case follows the prolog directly.
// at_file_end: the whole rest of the file, "%%" lines included, since an action may hold one (in
// a comment).
enum class copy_end { at_prolog_end, at_file_end };

// Copies the action file to the generated file up to the end that until names. Only a piece that starts
// a line can end the copy: a long line cut into pieces must not end a section in its middle
// just because a later piece begins with "%%".
void copy_section(copy_end until) {
    FILE *stream = action_file;
    char piece[PIECE_SIZE];
    bool at_line_start = true;
    size_t next_return = 0, next_case = 0;
    for (;;) {
        long piece_start = std::ftell(stream);
        int32_t length = read_piece(stream, piece);
        if (length == 0)
            return;
        // In the action cases, the end of each action's text sends the compiler back to the
        // generated file's lines.
        if (until == copy_end::at_file_end && at_line_start &&
            next_return < action_return_points.size() &&
            action_return_points[next_return] == piece_start) {
            write_return_directive();
            ++next_return;
        }
        // -D: after the case label of a rule whose action the direct code jumps into, the
        // label it jumps to.
        if (stream == action_file && until == copy_end::at_file_end && at_line_start &&
            next_case < rule_case_points.size() && rule_case_points[next_case].first == piece_start) {
            int32_t rule = rule_case_points[next_case++].second;
            if (static_cast<size_t>(rule) < direct_rule_entered.size() &&
                direct_rule_entered[static_cast<size_t>(rule)])
                output_format("yy_rule_%d:\n", static_cast<int>(rule));
        }
        bool ends_line = piece[length - 1] == '\n';
        if (at_line_start && until != copy_end::at_file_end) {
            if (length >= 2 && piece[0] == '%' && piece[1] == '%') {
                while (!ends_line && (length = read_piece(stream, piece)) > 0)
                    ends_line = piece[length - 1] == '\n';
                return;
            }
            bool blank_start = piece[0] == ' ' || piece[0] == '\t' || piece[0] == '\n' ||
                               piece[0] == '\r'; // an empty line of a CRLF specification
            if (until == copy_end::at_prolog_end && !blank_start) {
                std::fseek(stream, piece_start, SEEK_SET);
                return;
            }
        }
        output_bytes(piece, static_cast<size_t>(length));
        at_line_start = ends_line;
    }
}

// Set once the first portion of the action file, the section-2 prolog, has been copied.
bool action_prolog_copied = false;

// The YY_NO_ macro of a routine: its name in upper case without the leading yy or yy_.
std::string left_out_macro(const char *routine) {
    const char *name = routine;
    if (std::strncmp(name, "yy", 2) == 0)
        name += name[2] == '_' ? 3 : 2;
    std::string macro = "YY_NO_";
    for (const char *p = name; *p != '\0'; ++p)
        macro += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
    return macro;
}

// The option macros that open every generated scanner; the skeleton gives them their meaning,
// and the skeleton text that follows is specialised by them (write_option_macro).
void write_option_macros() {
    write_option_macro("YY_DEFAULT_ACTION", true,
                       opt_no_default ? "YY_FATAL_ERROR( \"qarn scanner jammed\" );" : "ECHO;");
    struct prolog_flag {
        bool set;
        const char *name;
    };
    const prolog_flag flags[] = {
        {opt_debug, "QARN_DEBUG"},
        {opt_use_ecs && !opt_direct, "QARN_USE_ECS"}, // -D's code has no class table
        {opt_use_meta_ecs, "QARN_USE_MECS"},
        {opt_interactive, "QARN_INTERACTIVE_SCANNER"},
        {opt_reject, "QARN_REJECT_ENABLED"},
        {opt_full_table, "QARN_FULL_TABLE"},
        {opt_direct, "QARN_DIRECT"},
        {opt_eight_bit, "QARN_8BIT"},
        {nul_is_character(), "QARN_NUL_CHAR"},
        {opt_yylineno, "QARN_YYLINENO"},
        {opt_yymore, "QARN_YYMORE"},
    };
    for (const prolog_flag &flag : flags)
        write_option_macro(flag.name, flag.set);
    // A specification may define YY_SKIP_YYWRAP itself: only qarn's definition decides it.
    write_option_macro("YY_SKIP_YYWRAP", opt_user_yywrap, "", macro_owner::user_too);
    const prolog_flag interface_flags[] = {
        {opt_bison_bridge, "QARN_BISON_BRIDGE"},
        {opt_bison_locations, "QARN_BISON_LOCATIONS"},
        {opt_no_yyalloc, "QARN_NO_YYALLOC"},
        {opt_no_yyrealloc, "QARN_NO_YYREALLOC"},
        {opt_no_yyfree, "QARN_NO_YYFREE"},
        {opt_no_stdinit, "QARN_NO_STDINIT"},
        {opt_main, "QARN_MAIN"},
    };
    for (const prolog_flag &flag : interface_flags)
        write_option_macro(flag.name, flag.set);
    // The specification may define these itself, in its first section.
    write_option_macro("YY_EXTRA_TYPE", opt_extra_type != nullptr,
                       opt_extra_type != nullptr ? opt_extra_type : "", macro_owner::user_too);
    // The routines that noNAME words leave out, as the YY_NO_ macros that a specification may
    // also define itself: nounput is YY_NO_UNPUT, noyy_push_state YY_NO_PUSH_STATE.
    for (int32_t i = 0; LEFT_OUT_ROUTINES[i] != nullptr; ++i)
        write_option_macro(left_out_macro(LEFT_OUT_ROUTINES[i]).c_str(),
                           (routines_left_out >> i & 1) != 0, "", macro_owner::user_too);
    write_interface_prolog();
}

} // namespace

// The first call copies the section-2 prolog, the second the action cases to the end of the file.
void copy_action_section() {
    if (action_prolog_copied) {
        copy_section(copy_end::at_file_end);
        return;
    }
    // The prolog's directive does not begin with a blank, so it is copied before the prolog's
    // own lines are; the directive after them returns to the generated file.
    char piece[PIECE_SIZE];
    while (std::ftell(action_file) < prolog_directive_end) {
        int32_t length = read_piece(action_file, piece);
        if (length == 0)
            break;
        output_bytes(piece, static_cast<size_t>(length));
    }
    copy_section(copy_end::at_prolog_end);
    write_return_directive();
    action_prolog_copied = true;
}

void write_prolog() {
    load_skeleton();
    write_top_blocks(scanner_output);
    write_option_macros();
    copy_skeleton_section(skeleton_section::interface);
    write_line_directive(scanner_output);
}

void assemble_scanner(const table_input &tables) {
    // Without a '^' rule every token of a condition starts in the same state, so the scanner
    // need not look at the character before it.
    write_option_macro("QARN_NO_ANCHORED_RULES", !tables.anchored_rules);
    int32_t entries = tables.highest_used_cell + num_equiv_classes + 1;
    write_option_macro("YY_TRANS_OFFSET_TYPE", opt_full_speed,
                       entries > SHORT_TABLE_LIMIT ? "long" : "short");
    copy_skeleton_section(skeleton_section::tables);
    if (opt_full_speed)
        write_full_speed_tables(tables);
    else if (opt_direct)
        write_direct_tables(tables);
    else
        write_compressed_tables(tables);
    if (opt_yylineno)
        write_newline_rule_table(tables);
    copy_skeleton_section(skeleton_section::routines);

    // The action file has no name any more (see open_action_file): it is read back from its start.
    if (std::fflush(action_file) != 0 || std::fseek(action_file, 0, SEEK_SET) != 0)
        fatal_error_str("can't open temporary action file %s", "qarnXXXXXX");
    copy_action_section(); // the section-2 prolog, up to its end marker
    copy_skeleton_section(skeleton_section::matcher);
    if (opt_direct)
        write_direct_code(tables);
    copy_skeleton_section(skeleton_section::dispatch);
    copy_action_section(); // the action cases, to the end of the file
    copy_skeleton_section(skeleton_section::closing);

    write_line_directive(scanner_output);
}
