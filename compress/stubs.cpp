// Temporary stand-ins until the compression stage is built; removed by its owner.
#include "compress/compress.h"
#include "support/support.h"
// Provides zero-initialised storage for the packed table, the single-transition stack, the protos
// and the templates, with bodies for the functions that work on them. The two allocate functions
// return quietly, so a caller gets past them; the other functions stop at internal_error before
// reading an argument.
int32_t *nxt, *chk;
int32_t table_capacity, lowest_free_cell, highest_used_cell;
int32_t single_stack_state[SINGLE_STACK_SIZE + 1], single_stack_symbol[SINGLE_STACK_SIZE + 1];
int32_t single_stack_target[SINGLE_STACK_SIZE + 1], single_stack_default[SINGLE_STACK_SIZE + 1];
int32_t single_stack_count;
int32_t jam_state, jam_base, peak_pairs;
// Leaves nxt and chk null and table_capacity at 0, so no cell may be read or written after this
// call.
void allocate_table_store() {}
void init_compression() { internal_error("not built"); }
void pack_state_row(const int32_t *, int32_t, int32_t, int32_t, int32_t) { internal_error("not built"); }
void push_single_transition(int32_t, int32_t, int32_t, int32_t) { internal_error("not built"); }
void place_single_transition(int32_t, int32_t, int32_t, int32_t) { internal_error("not built"); }
void place_jam_state() { internal_error("not built"); }
void grow_table() { internal_error("not built"); }
int32_t find_full_speed_space(const int32_t *, int32_t) { internal_error("not built"); }
void place_full_speed_state(const int32_t *, int32_t, int32_t) { internal_error("not built"); }
int32_t proto_first, proto_last, proto_count;
int32_t proto_next[MAX_PROTOS], proto_prev[MAX_PROTOS];
int32_t proto_state[MAX_PROTOS], proto_common[MAX_PROTOS];
// One block shared by the proto slots: with 128 equivalence classes, slot 15 ends at entry 14 *
// 128 + 128 = 1920, and a 16th would pass 2000.
int32_t proto_rows[PROTO_ROWS_SIZE];
int32_t template_count, template_capacity;
int32_t *template_rows;
int32_t meta_next[128], meta_prev[128];
int32_t num_meta_classes;
// Returns with template_rows still null and template_capacity 0.
void allocate_template_store() {}
void compress_state(const int32_t *, int32_t, int32_t, int32_t, int32_t) { internal_error("not built"); }
void compress_templates() { internal_error("not built"); }
void make_proto(const int32_t *, int32_t, int32_t) { internal_error("not built"); }
void move_proto_to_front(int32_t) { internal_error("not built"); }
int32_t row_difference(const int32_t *, int32_t, int32_t *) { internal_error("not built"); }
void make_template(const int32_t *, int32_t, int32_t) { internal_error("not built"); }
