// Symbol tables: the name definitions, start conditions and class texts of the specification, each
// a chained hash table of SYMBOL_TABLE_SIZE buckets on the generic symbol_hash, symbol_add and
// symbol_find. Owns definition_table, sc_table, class_text_table and the per-condition store
// (sc_count, sc_capacity, sc_start, sc_bol_start, sc_exclusive, sc_name, sc_has_eof_rule, and the
// parser's active_sc_list, which grows with them). Declaring a start condition has gen/ write its
// macro; its two NFA start states are made by the grammar (declare_start_condition). Entry points:
// install_* and lookup_* per table, start_condition_name_is_reserved, reset_scanner,
// allocate_sc_store.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "classes/classes.h"
#include "gen/gen.h"
#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

symbol_entry *definition_table[SYMBOL_TABLE_SIZE];
symbol_entry *sc_table[SYMBOL_TABLE_SIZE];
symbol_entry *class_text_table[SYMBOL_TABLE_SIZE];

int32_t sc_count, sc_capacity;
int32_t *sc_start, *sc_bol_start, *sc_exclusive, *sc_has_eof_rule, *active_sc_list;
const char **sc_name;

namespace {

// What every failed lookup returns, so that callers read null or 0 without a test of their own.
constexpr symbol_entry EMPTY_SYMBOL_ENTRY{nullptr, nullptr, nullptr, 0};

void grow_sc_store() {
    sc_capacity += SC_CAPACITY_STEP;
    ++num_reallocations;
    resize_typed(sc_start, sc_capacity);
    resize_typed(sc_bol_start, sc_capacity);
    resize_typed(sc_exclusive, sc_capacity);
    resize_typed(sc_has_eof_rule, sc_capacity);
    resize_typed(sc_name, sc_capacity);
    resize_typed(active_sc_list, sc_capacity);
}

} // namespace

int32_t symbol_hash(const char *text, int32_t table_size) {
    // The remainder is taken at every step, so the running value stays below 2 * table_size + 256.
    int32_t h = 0;
    for (const char *p = text; *p != '\0'; ++p)
        h = (2 * h + static_cast<unsigned char>(*p)) % table_size;
    return h;
}

int32_t symbol_add(char *name, char *text_value, int32_t int_value, symbol_entry **table,
                   int32_t table_size) {
    int32_t bucket = symbol_hash(name, table_size);
    for (symbol_entry *e = table[bucket]; e != nullptr; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return -1;
    auto *entry = static_cast<symbol_entry *>(std::malloc(sizeof(symbol_entry)));
    if (entry == nullptr)
        internal_error("symbol table memory allocation failed");
    entry->next = table[bucket];
    entry->name = name;
    entry->text_value = text_value;
    entry->int_value = int_value;
    table[bucket] = entry;
    return 0;
}

const symbol_entry *symbol_find(const char *name, symbol_entry **table, int32_t table_size) {
    for (const symbol_entry *e = table[symbol_hash(name, table_size)]; e != nullptr; e = e->next)
        if (std::strcmp(e->name, name) == 0)
            return e;
    return &EMPTY_SYMBOL_ENTRY;
}

void install_definition(const char *name, const char *text) {
    warn_comment_in_definition(name, text);
    // A definition keeps the line it was made on, which messages about its text name.
    int32_t added = symbol_add(copy_string(name), copy_string(text), line_number, definition_table,
                               SYMBOL_TABLE_SIZE);
    if (added != 0)
        syntax_error_about("name defined twice", name);
}

const char *lookup_definition(const char *name) {
    return symbol_find(name, definition_table, SYMBOL_TABLE_SIZE)->text_value;
}

int32_t lookup_definition_line(const char *name) {
    return symbol_find(name, definition_table, SYMBOL_TABLE_SIZE)->int_value;
}

void install_class_text(const char *text, int32_t class_number) {
    symbol_add(copy_string(text), nullptr, class_number, class_text_table, SYMBOL_TABLE_SIZE);
}

int32_t lookup_class_text(const char *text) {
    return symbol_find(text, class_text_table, SYMBOL_TABLE_SIZE)->int_value;
}

void reset_scanner() {
    std::fill(std::begin(definition_table), std::end(definition_table), nullptr);
    std::fill(std::begin(sc_table), std::end(sc_table), nullptr);
    std::fill(std::begin(class_text_table), std::end(class_text_table), nullptr);
    sc_count = 0;
    named_sets.clear();
    named_set_texts.clear();
    input_ended = false;
    reset_action_state();
    line_number = section_number = 1;
}

void allocate_sc_store() {
    sc_capacity = SC_CAPACITY_STEP;
    sc_start = allocate_typed<int32_t>(sc_capacity);
    sc_bol_start = allocate_typed<int32_t>(sc_capacity);
    sc_exclusive = allocate_typed<int32_t>(sc_capacity);
    sc_has_eof_rule = allocate_typed<int32_t>(sc_capacity);
    sc_name = allocate_typed<const char *>(sc_capacity);
    active_sc_list = allocate_typed<int32_t>(sc_capacity);
}

void install_start_condition(const char *name, bool exclusive) {
    // The macro gives the condition's first engine start state (two per condition, from 0); it
    // is written even for a repeated name, before the fatal report.
    write_start_condition_define(name, 2 * sc_count);
    if (++sc_count >= sc_capacity)
        grow_sc_store();
    char *stored_name = copy_string(name);
    if (symbol_add(stored_name, nullptr, sc_count, sc_table, SYMBOL_TABLE_SIZE) != 0)
        fatal_error_str("start condition %s declared twice", name);
    sc_name[sc_count] = stored_name;
    sc_has_eof_rule[sc_count] = 0;
    sc_exclusive[sc_count] = exclusive ? 1 : 0;
}

bool start_condition_name_is_reserved(const char *name) {
    static const char *const reserved[] = {
        // C keywords, C99 and C11.
        "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
        "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
        "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch",
        "typedef", "union", "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof",
        "_Atomic", "_Bool", "_Complex", "_Generic", "_Imaginary", "_Noreturn", "_Static_assert",
        "_Thread_local",
        // What the scanner's code names after the start conditions are defined.
        "BEGIN", "ECHO", "REJECT", "input", "unput", "EOF", "FILE", "NULL", "calloc", "errno",
        "exit", "ferror", "fgets", "fprintf", "fread", "free", "fwrite", "getc", "malloc",
        "memchr", "memcpy", "memmove", "memset", "realloc", "size_t", "stderr", "stdin", "stdout",
        "strlen",
        // No macro may be named defined, nor, in a file compiled as C++, after C++'s spellings
        // of operators.
        "defined", "and", "and_eq", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq",
        "xor", "xor_eq"};
    for (const char *word : reserved)
        if (std::strcmp(name, word) == 0)
            return true;
    // Names reserved to the C implementation: the skeletons use some (__attribute__, __asm__),
    // and the system headers any of them.
    if (name[0] == '_' && (name[1] == '_' || (name[1] >= 'A' && name[1] <= 'Z')))
        return true;
    if (std::strncmp(name, "yy", 2) == 0 || std::strncmp(name, "YY", 2) == 0 ||
        std::strncmp(name, "QARN_", 5) == 0)
        return true;
    // Under -P every external name of the scanner begins with the prefix instead of yy.
    if (opt_prefix != nullptr && std::strncmp(name, opt_prefix, std::strlen(opt_prefix)) == 0)
        return true;
    // The one-letter tables of this run: the compressed form writes a, l, e, m, b, d, n and c as
    // its options ask, -f the table n with l and e, -F only e, -D none.
    if (name[0] == '\0' || name[1] != '\0' || opt_direct)
        return false;
    bool compressed = !opt_full_table && !opt_full_speed;
    switch (name[0]) {
    case 'a': return compressed && opt_reject;
    case 'b':
    case 'c':
    case 'd': return compressed;
    case 'e': return opt_use_ecs;
    case 'l':
    case 'n': return !opt_full_speed;
    case 'm': return opt_use_meta_ecs;
    default: return false;
    }
}

int32_t lookup_start_condition(const char *name) {
    return symbol_find(name, sc_table, SYMBOL_TABLE_SIZE)->int_value;
}
