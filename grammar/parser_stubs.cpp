// Temporary stand-ins until the parser and rule completion are built; removed by their owner.
#include "grammar/grammar.h"
#include "support/support.h"
int32_t rule_count;
void complete_rule(int32_t, int32_t, int32_t) { internal_error("not built"); }
bool trailing_context_seen, length_is_variable, declaring_exclusive;
int32_t rule_part_length, head_length, trail_length;
int32_t active_sc_count;
bool class_sorted;
int32_t class_last_char;
int32_t any_char_class;
bool any_char_class_made;
int32_t parse_specification() { internal_error("not built: parse_specification"); }
void sort_class_characters(int32_t) {}
