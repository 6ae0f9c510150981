// Between the files of gen/ and its tests: the data writer that lays out every numeric table,
// the table writers of the assembly, and the marker that ends the section-2 prolog in the action
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/support.h"

// Every write to the generated file goes through these, which count its lines in
// output_line_count (section 3, copied last, is not counted).
extern int64_t output_line_count;
// While set, the writes go to this text instead, uncounted until it is written, for a table whose
// head depends on what follows it.
extern std::string *output_capture;
void output_bytes(const char *text, size_t length);
void output_text(const char *text);
void output_char(char ch);
void output_format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Line directives are written only for a specification read from a named file and without -L.
bool line_directives_written();
// A directive that sends the compiler back to the generated file's own next line.
void write_return_directive();

// Offsets in the action file where an action's text has ended: when the action cases are copied
// into the generated file, a return directive goes there, whose line is known only then.
extern std::vector<long> action_return_points;
void reset_return_points();
// Where the directive that opens the action file, before the section-2 prolog, ends (0: none).
extern long prolog_directive_end;

// Shared by all tables: numbers on the current line (or, for transition pairs, the width written
// so far in steps of 15) and lines completed since the last empty line.
extern int32_t data_line_items, data_line_count;
void write_table_number(int32_t value);
void finish_table_line();
void end_table();
void write_transition_pair(int32_t verify, int32_t offset);

// Above this many entries (cells, states, or the full-speed table's transitions) the values that
// index a table are declared as C long in the generated scanner; the switch has always been made
// one below C_SHORT_MAX.
constexpr int32_t SHORT_TABLE_LIMIT = C_SHORT_MAX - 1;

// The line that ends the section-2 prolog in the action file; the assembly copies the prolog up
// to the first line that starts with "%%".
constexpr const char *PROLOG_END_MARKER = "%% end of prolog\n";

struct table_input;
void write_compressed_tables(const table_input &tables);
void write_class_table();
// The class written for character ch: its equivalence class, an upper-case letter under -i taking
// its lower case's; and the -T listing of every character's class.
int32_t written_class_of(int32_t ch);
void trace_class_table();
// -D (direct.cpp): the byte tables and the start-state entry of the direct code after the
// specification's first section, then the automaton as C code inside yylex()'s matching loop.
// direct_rule_entered[rule] is set for the rules whose action the code enters by a jump to
// yy_rule_<rule>, a label that the copy of the action cases writes after the rule's case label.
void write_direct_tables(const table_input &tables);
void write_direct_code(const table_input &tables);
extern std::vector<bool> direct_rule_entered;
// -D: where in the action file each rule's case label ends (offset, rule), and whether an action
// text leaves the scanner where its match ended, so that the next token may start at once; the
// identifiers that it names go to names (a macro among them could hide anything).
extern std::vector<std::pair<long, int32_t>> rule_case_points;
bool action_is_still(const std::string &text, std::vector<std::string> &names);
void write_full_speed_tables(const table_input &tables);
// With -l: which rules can match a newline.
void write_newline_rule_table(const table_input &tables);
// The skeleton's sections, each named by the "%%" line that begins it (skeleton.cpp), in the
// order the assembly copies them: the generated text between two of them is written by gen/.
enum class skeleton_section : int32_t {
    interface, // before the specification's definitions
    tables,    // before the tables
    routines,  // before the section-2 prolog
    matcher,   // before the direct code of -D
    dispatch,  // before the rules' action cases
    closing,   // before the specification's user code
};
// Who may define one of the macros that qarn writes before the skeleton text that tests them.
// option: qarn alone, so the macro is defined exactly when qarn writes it; user_too: the
// specification's code may define it as well, so only qarn's definition is a decision.
enum class macro_owner { option, user_too };
// Writes "#define name value" (value may be empty) when set, and records the decision: the
// skeleton's conditionals on name are resolved by it in every section copied from then on.
void write_option_macro(const char *name, bool set, const char *value = "",
                        macro_owner owner = macro_owner::option);
// Reads the whole skeleton and checks its sections; ends the run if one is missing, unknown or
// given twice, or if its conditionals do not pair up.
void load_skeleton();
void reset_skeleton();
// Copies one section, with its conditionals on the decided macros resolved: only the text they
// choose is written, and a conditional on any other macro is kept as it stands.
void copy_skeleton_section(skeleton_section section);
void copy_action_section();

// The external interface (interface.cpp): under -P the renaming of the yy names and under -P or
// -R the tables' own names, in the prolog; a table's name from its letter, and "const " for the
// tables that have their own names (the -H header is in gen.h).
void write_interface_prolog();
std::string table_name(char letter);
const char *table_const();
