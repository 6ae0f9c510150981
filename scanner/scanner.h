// Specification scanner: turns the specification text into tokens for the parser, copies literal
// code to the generated file and actions to the action file, expands {name} references, and keeps
// the symbol tables (name definitions, start conditions, class texts). The engine is table-driven
// over tables that qarn itself generated from the scanner's own rules.
// Entry points: scan_token, next_token, push_back_char, the symbol-table routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_state.h"
#include "unicode/unicode.h"

// Token codes. Single characters are returned as their own code; 0 is the end of input and -1
// the "%%" line that ends section 2 (next_token turns it into 0).
constexpr int32_t CHAR = 257;
constexpr int32_t NUMBER = 258;
constexpr int32_t SECTEND = 259;
constexpr int32_t SCDECL = 260;
constexpr int32_t XSCDECL = 261;
constexpr int32_t WHITESPACE = 262;
constexpr int32_t NAME = 263;
constexpr int32_t PREVCCL = 264;
constexpr int32_t EOF_OP = 265; // <<EOF>>, the end-of-input pattern
// The "{" line after a start-condition list that opens a scope, and the "}" line that closes it.
constexpr int32_t SCOPE_START = 266;
constexpr int32_t SCOPE_END = 267;

// CHAR values beyond the character codes. Under -U a CHAR is a code point, or RAW_BYTE_VALUE + b
// for a byte 128 to 255 named by \xHH or an octal escape, matched as that one byte. In every mode
// NAMED_SET_VALUE + n stands for the set named_sets[n]: a POSIX bracket class or a \p{...}.
constexpr int32_t RAW_BYTE_VALUE = 0x200000;
constexpr int32_t NAMED_SET_VALUE = 0x300000;
extern std::vector<code_point_set> named_sets;
extern std::vector<std::string> named_set_texts; // as written, for the token trace

// Token values and action state, owned by the rule actions (scan_actions.cpp).
constexpr int32_t NAME_BUFFER_SIZE = 512;
extern int32_t token_value;                // value of CHAR, NUMBER, PREVCCL
extern char name_buffer[NAME_BUFFER_SIZE]; // text of NAME and of names being looked up
// Set once the rest of a name-definition line has shown text; a definition without any is an
// error when its line ends.
extern bool definition_has_text;
// Braces opened and not yet closed in the action being copied; a newline ends the action only
// when this is 0 (a %{ ... %} block action holds it at 1 until its "%}").
extern int32_t action_brace_depth;
// Class texts delivered as PREVCCL, the number of a class read before (for the -v report).
extern int32_t num_reused_classes;
// Set when a rule's action is "|": its case runs on into the next rule's case, which rule
// completion then marks as a deliberate fall-through.
extern bool action_falls_through;

int32_t scan_token();
void push_back_char(int32_t ch);

int32_t escape_value(char *text);

// Warnings about pattern text that does not mean what it seems (pattern_warnings.cpp), at the
// line being read: an escape of a letter or digit that stands for itself, a '[' left open on its
// line, a definition holding "/*".
void warn_plain_escape(int32_t ch);
void warn_unclosed_class();
void warn_comment_in_definition(const char *name, const char *text);
// The byte escape, the escapes of -U and the named sets; the text is the whole escape as matched.
int32_t hex_escape_value(const char *text);        // "\x" and 1 or 2 hex digits
int32_t code_point_escape_value(const char *text); // "\u{...}"
int32_t property_escape_value(const char *text);   // "\p{...}" or "\P{...}"
int32_t posix_class_value(const char *text);       // "[:name:]"
int32_t decimal_value(const char *text);
int32_t octal_value(const char *text);

// The parser's token source: scan_token with the end of section 2 turned into 0, and the -T
// trace, which shows rule_being_read (the number the next completed rule will get) before each
// line of section 2 (tests can feed it tokens instead, through scan_internal.h).
extern bool input_ended, trace_at_line_start;
int32_t next_token(int32_t rule_being_read);
// When the parser cannot read a rule: the message for a parenthesis that the token it stopped at
// leaves unbalanced (a ")" that closes nothing, or the end of a pattern with a "(" still open), or
// null when the parentheses are not the cause.
const char *parenthesis_fault();

// Symbol tables: chained hash tables of SYMBOL_TABLE_SIZE buckets; the newest entry of a chain
// comes first. A failed lookup returns the shared empty entry, whose fields are null or 0.
constexpr int32_t SYMBOL_TABLE_SIZE = 101;
struct symbol_entry {
    symbol_entry *next;
    char *name;
    char *text_value;
    int32_t int_value;
};
extern symbol_entry *definition_table[SYMBOL_TABLE_SIZE];
extern symbol_entry *sc_table[SYMBOL_TABLE_SIZE];
extern symbol_entry *class_text_table[SYMBOL_TABLE_SIZE];

int32_t symbol_hash(const char *text, int32_t table_size);
int32_t symbol_add(char *name, char *text_value, int32_t int_value, symbol_entry **table,
                   int32_t table_size);
const symbol_entry *symbol_find(const char *name, symbol_entry **table, int32_t table_size);
void install_definition(const char *name, const char *text);
const char *lookup_definition(const char *name);
int32_t lookup_definition_line(const char *name); // 0 for a name not defined
void install_class_text(const char *text, int32_t class_number);
int32_t lookup_class_text(const char *text);
// Enters condition sc_count + 1 and writes its macro; sc_start and sc_bol_start of the new
// condition are left for the caller (the grammar's declare_start_condition) to fill.
void install_start_condition(const char *name, bool exclusive);
int32_t lookup_start_condition(const char *name);
// Whether a declared start-condition name would break the generated scanner once it is #defined:
// a C keyword, a name beginning with yy, YY or QARN_, a name the scanner's own code uses after
// the definitions (ECHO, input, EOF, malloc, ...), or the name of a table of this run's form.
bool start_condition_name_is_reserved(const char *name);

// Start conditions, numbered from 1 ("INITIAL"); slot 0 unused. sc_start gathers a condition's
// rules without '^', sc_bol_start those with '^'. sc_name is the declared name and
// sc_has_eof_rule 1 once a <<EOF>> rule covers the condition. active_sc_list (the parser's list of
// the conditions named in a rule prefix) is allocated and grown with these, by 40.
constexpr int32_t SC_CAPACITY_STEP = 40;
extern int32_t sc_count, sc_capacity;
extern int32_t *sc_start, *sc_bol_start, *sc_exclusive, *sc_has_eof_rule, *active_sc_list;
extern const char **sc_name;
void allocate_sc_store();

// Empty symbol tables, no start conditions, no named sets, the input not yet ended, line 1 of
// section 1; allocate_sc_store makes the start-condition arrays.
void reset_scanner();
