// Temporary stand-ins until the table output is built; removed by its owner.
#include "gen/gen.h"
#include "support/support.h"
int32_t template_uses, empty_table_entries;
void write_compressed_tables() { internal_error("not built"); }
void write_class_table() { internal_error("not built"); }
void write_full_speed_tables() { internal_error("not built"); }
