// Temporary stand-ins until the class store is built; removed by its owner.
#include "classes/classes.h"
#include "support/support.h"
// Provides zero-initialised storage for the class globals and bodies for the class functions.
// allocate_class_store and init_equiv_classes return with nothing changed, so the array pointers
// stay null; the other functions go straight to internal_error.
int32_t num_reallocations;
int32_t num_classes, max_classes;
int32_t *class_start, *class_len, *class_negated;
uint8_t *class_chars;
int32_t class_chars_size;
int32_t equiv_next[128];
int32_t equiv_class_of[128];
int32_t num_equiv_classes;
void allocate_class_store() {}
// No return statement follows the call, so a result is never produced and the body relies on
// internal_error not coming back.
int32_t new_char_class() { internal_error("not built: new_char_class"); }
void add_char_to_class(int32_t, int32_t) { internal_error("not built"); }
void negate_char_class(int32_t) { internal_error("not built"); }
void init_equiv_classes() {}
void equiv_split_single(int32_t, int32_t *, int32_t *) { internal_error("not built"); }
void equiv_split_by_class(uint8_t *, int32_t, int32_t *, int32_t *, int32_t) { internal_error("not built"); }
int32_t equiv_number_classes(int32_t *, int32_t *, int32_t) { internal_error("not built"); }
void convert_classes_to_equiv() { internal_error("not built"); }
