// Temporary stand-ins until the data writer is built; removed by its owner.
#include "gen/gen.h"
#include "support/support.h"
int32_t data_line_items, data_line_count;
void write_table_number(int32_t) { internal_error("not built"); }
void finish_table_line() { internal_error("not built"); }
void end_table() { internal_error("not built"); }
void write_transition_pair(int32_t, int32_t) { internal_error("not built"); }
void write_line_directive(FILE *) { internal_error("not built"); }
