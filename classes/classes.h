// Character and equivalence classes. Owns the class store (every bracketed class of the
// specification and the class of '.'), the partition of the character set into equivalence
// classes, and the shared growth counter num_reallocations. The list operations take their
// arrays as arguments: the DFA construction and the table compression run them on their own.
#pragma once

#include <cstdint>

#include "support/run_state.h"

// Shared by the whole program: each growth of a store (a set of arrays grown together) adds 1.
extern int32_t num_reallocations;

// Character classes, numbered from 1 (slot 0 unused). Class n's members are
// class_chars[class_start[n] .. class_start[n] + class_len[n] - 1], in the order added; classes
// lie back to back in number order, so only the newest class can still grow. A negated class
// stores the characters it excludes. After convert_classes_to_equiv the members are
// equivalence-class numbers instead of character codes.
constexpr int32_t CLASS_INITIAL_CAPACITY = 100;
constexpr int32_t CLASS_CHARS_INITIAL_SIZE = 500;
constexpr int32_t CLASS_CAPACITY_STEP = 100;
constexpr int32_t CLASS_CHARS_STEP = 250;
extern int32_t num_classes, max_classes;
extern int32_t *class_start, *class_len, *class_negated; // grow together, by 100
extern uint16_t *class_chars;                            // grows by 250 entries
extern int32_t class_chars_size;

// No classes, no growth counted yet, and the starting equivalence classes (init_equiv_classes)
// for the current opt_use_ecs; allocate_class_store makes the arrays.
void reset_classes();
void allocate_class_store(); // initial capacities: 100 classes, 500 characters
int32_t new_char_class();
void add_char_to_class(int32_t class_number, int32_t ch);
void negate_char_class(int32_t class_number);

// Equivalence classes of the character codes 1 to charset_size, in the list form: equiv_next links
// each character to the next member of its class (0 ends a list); equiv_class_of is the backward
// link until equiv_number_classes turns it into class numbers (positive for the first member of a
// class, minus the number for the others).
extern int32_t equiv_next[CHARSET_CAPACITY];
extern int32_t equiv_class_of[CHARSET_CAPACITY];
extern int32_t num_equiv_classes; // after numbering; charset_size when equivalence classes are off

// Starting lists: one class of all characters with opt_use_ecs, else each character its own.
void init_equiv_classes();

// The list operations work on symbols 1..size of a next/prev pair (entry 0 unused).
// equiv_split_single: symbol s leaves its list and becomes a class by itself.
void equiv_split_single(int32_t s, int32_t *next, int32_t *prev);
// equiv_split_by_class: every list is cut into its members of the set and the rest.
// members: count distinct symbols in strictly ascending order.
void equiv_split_by_class(const uint16_t *members, int32_t count, int32_t *next, int32_t *prev,
                          int32_t size);
// Numbers the lists 1, 2, ... by their first members, turning prev into class numbers (see
// equiv_class_of), and returns how many there are.
int32_t equiv_number_classes(int32_t *next, int32_t *prev, int32_t size);
// Rewrites every character class into the numbers of the equivalence classes it covers.
void convert_classes_to_equiv();
// After the parse: sets num_equiv_classes, with opt_use_ecs by numbering the character partition
// and rewriting the character classes into it.
void number_equivalence_classes();
