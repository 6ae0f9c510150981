// Character data: sets of code points and their algebra, the Unicode general categories and
// scripts with the simple case folding (tables made by unicode/make_tables.py from the Unicode
// Character Database), the POSIX bracket classes, UTF-8 encoding and decoding, and the
// compilation of a code-point set into a small automaton over UTF-8 bytes. Keeps no run state;
// depends on the standard library alone. Entry points: find_unicode_property,
// add_case_variants, find_posix_class, encode_utf8, decode_utf8, compile_utf8.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t MAX_CODE_POINT = 0x10FFFF;
constexpr int32_t SURROGATE_FIRST = 0xD800;
constexpr int32_t SURROGATE_LAST = 0xDFFF;
constexpr int32_t UTF8_MAX_LENGTH = 4;

struct code_point_range {
    int32_t first, last;
};

// A set of code points as ranges; normalize_set makes them ascending, disjoint and never
// adjacent, the form every other routine here expects and returns.
using code_point_set = std::vector<code_point_range>;

void normalize_set(code_point_set &set);
bool set_contains(const code_point_set &set, int32_t code_point);
void add_set(code_point_set &set, const code_point_set &more); // the union, normalized
// The scalar values 1 to U+10FFFF, surrogates excluded, that the set does not hold.
code_point_set scalar_values_outside(const code_point_set &set);

// The Unicode version of the tables, "15.0.0" say.
const char *unicode_data_version();

// A general category (Lu, L, Letter, ...) or a script (Latin, Latn, ...), its name matched
// without regard to case, spaces, hyphens and underscores; false when there is no such name.
bool find_unicode_property(const char *name, code_point_set &members);

// The simple case folding of a code point (itself when it has none).
int32_t simple_case_fold(int32_t code_point);
// Adds every code point that folds as one of the members does, so that the set matches
// without regard to case (É with é, Σ with σ and ς).
void add_case_variants(code_point_set &set);

// POSIX bracket classes by name (alpha, digit, ...), numbered from 1; 0 for an unknown name.
// Members are ASCII characters 1 to 127, as in the C library's "C" locale.
int32_t find_posix_class(const char *name);
const code_point_set &posix_class_members(int32_t posix_class);

// The UTF-8 form of a scalar value; returns its length, 1 to 4.
int32_t encode_utf8(int32_t code_point, uint8_t bytes[UTF8_MAX_LENGTH]);
// The encoded length that a lead byte announces, 2 to 4; 1 for a byte that starts no sequence
// of two or more (ASCII, a continuation byte, C0, C1, F5 to FF).
int32_t utf8_length_of_lead(uint8_t lead);
// The well-formed sequence at the start of the text (no overlong form, no surrogate, nothing
// above U+10FFFF): its length with the code point stored, or 0 when the bytes form none.
int32_t decode_utf8(const uint8_t *text, int32_t length, int32_t &code_point);

// A deterministic acyclic automaton whose paths from node start to node 0 spell exactly the
// UTF-8 forms of a set of scalar values. Node n's edges are
// edges[node_edges[n] .. node_edges[n + 1] - 1], ascending by byte; every edge leads to a lower
// node, so building nodes in number order always finds the targets built. Common prefixes and
// common suffixes are shared: the set of every scalar value has 9 nodes.
struct utf8_edge {
    uint8_t low, high;
    int32_t target;
};
struct utf8_automaton {
    std::vector<int32_t> node_edges; // one entry more than there are nodes
    std::vector<utf8_edge> edges;
    int32_t start = 0;
};
// Surrogates in the set are left out; an empty set gives an automaton without edges.
utf8_automaton compile_utf8(const code_point_set &set);
