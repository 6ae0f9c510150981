// Temporary stand-ins until the symbol tables are built; removed by their owner.
#include "scanner/scanner.h"
#include "support/support.h"
// Holds the symbol tables and the start-condition arrays, all zero at start: every bucket is an
// empty chain and every array pointer is null. The symbol operations end the run through
// internal_error; only allocate_sc_store returns.
symbol_entry *definition_table[SYMBOL_TABLE_SIZE];
symbol_entry *sc_table[SYMBOL_TABLE_SIZE];
symbol_entry *class_text_table[SYMBOL_TABLE_SIZE];
int32_t symbol_hash(const char *, int32_t) { internal_error("not built"); }
int32_t symbol_add(char *, char *, int32_t, symbol_entry **, int32_t) { internal_error("not built"); }
symbol_entry *symbol_find(const char *, symbol_entry **, int32_t) { internal_error("not built"); }
void install_definition(const char *, const char *) { internal_error("not built"); }
const char *lookup_definition(const char *) { internal_error("not built"); }
void install_class_text(const char *, int32_t) { internal_error("not built"); }
int32_t lookup_class_text(const char *) { internal_error("not built"); }
void install_start_condition(const char *, bool) { internal_error("not built"); }
int32_t lookup_start_condition(const char *) { internal_error("not built"); }
int32_t sc_count, sc_capacity;
int32_t *sc_start, *sc_bol_start, *sc_exclusive, *active_sc_list;
// Returns normally, so its caller goes on, but sc_capacity and the four array pointers keep their
// starting 0 and null; indexing them after this call would dereference null.
void allocate_sc_store() {}
