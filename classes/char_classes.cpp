// Character-class store: every bracketed class of the specification, the class of '.', and the
// empty negated class of the default rule. Owns num_classes, max_classes, class_start,
// class_len, class_negated, class_chars and class_chars_size, and the program-wide growth
// counter num_reallocations. Entry points: allocate_class_store, new_char_class,
// add_char_to_class, negate_char_class.
#include "classes/classes.h"
#include "support/support.h"

int32_t num_reallocations;
int32_t num_classes, max_classes;
int32_t *class_start, *class_len, *class_negated;
uint16_t *class_chars;
int32_t class_chars_size;

void reset_classes() {
    num_classes = 0;
    num_reallocations = 0;
    num_equiv_classes = 0;
    init_equiv_classes();
}

void allocate_class_store() {
    num_classes = 0;
    max_classes = CLASS_INITIAL_CAPACITY;
    class_chars_size = CLASS_CHARS_INITIAL_SIZE;
    class_start = allocate_typed<int32_t>(max_classes);
    class_len = allocate_typed<int32_t>(max_classes);
    class_negated = allocate_typed<int32_t>(max_classes);
    class_chars = allocate_typed<uint16_t>(class_chars_size);
    // Slot 0 is never a class; zeroing it keeps a stray read of "class 0" defined.
    class_start[0] = class_len[0] = class_negated[0] = 0;
}

int32_t new_char_class() {
    ++num_classes;
    if (num_classes >= max_classes) {
        max_classes += CLASS_CAPACITY_STEP;
        ++num_reallocations;
        resize_typed(class_start, max_classes);
        resize_typed(class_len, max_classes);
        resize_typed(class_negated, max_classes);
    }
    // Classes lie back to back, so a new one begins where the newest ended.
    if (num_classes == 1)
        class_start[1] = 0;
    else
        class_start[num_classes] = class_start[num_classes - 1] + class_len[num_classes - 1];
    class_len[num_classes] = 0;
    class_negated[num_classes] = 0;
    return num_classes;
}

void add_char_to_class(int32_t class_number, int32_t ch) {
    int32_t len = class_len[class_number];
    int32_t start = class_start[class_number];
    for (int32_t i = start; i < start + len; ++i)
        if (class_chars[i] == ch)
            return;
    int32_t pos = start + len;
    if (pos >= class_chars_size) {
        class_chars_size += CLASS_CHARS_STEP;
        ++num_reallocations;
        resize_typed(class_chars, class_chars_size);
    }
    class_chars[pos] = static_cast<uint16_t>(ch);
    class_len[class_number] = len + 1;
}

void negate_char_class(int32_t class_number) {
    class_negated[class_number] = 1;
}
