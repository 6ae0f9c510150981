// Shared test support for the unit tests: reading back what a run wrote (a temporary stream or a
// file), the numbers of one generated C table, and the resets that give a test fresh front-end
// stores (symbol tables, NFA, start conditions, classes) and fresh table stores (packed cells,
// templates, protos, DFA registry). The resets only allocate and zero; each test still sets the
// options and counts its case needs before calling them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "compress/compress.h"
#include "dfa/dfa.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"

namespace test_support {

// Everything written to a stream so far; the stream is left at its end for the next read.
inline std::string read_stream(FILE *stream) {
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    for (int ch = std::fgetc(stream); ch != EOF; ch = std::fgetc(stream))
        text += static_cast<char>(ch);
    return text;
}

// A whole file as bytes; empty when it cannot be read.
inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers of the first generated table whose declaration contains `header`, element 0
// included, or an empty list when there is no such table.
inline std::vector<int64_t> table_numbers(const std::string &text, const std::string &header) {
    std::vector<int64_t> values;
    size_t start = text.find(header);
    if (start == std::string::npos)
        return values;
    start = text.find('{', start) + 1;
    std::string body = text.substr(start, text.find("} ;", start) - start);
    std::replace(body.begin(), body.end(), ',', ' ');
    std::istringstream numbers(body);
    for (int64_t value = 0; numbers >> value;)
        values.push_back(value);
    return values;
}

// Empty symbol tables, a fresh NFA store, no start conditions and an empty class store, with the
// equivalence classes linked for the current opt_use_ecs.
inline void reset_front_end_stores() {
    std::fill(std::begin(definition_table), std::end(definition_table), nullptr);
    std::fill(std::begin(sc_table), std::end(sc_table), nullptr);
    std::fill(std::begin(class_text_table), std::end(class_text_table), nullptr);
    allocate_nfa_store();
    sc_count = 0;
    allocate_sc_store();
    allocate_class_store();
    init_equiv_classes();
}

// Fresh packed cells, template rows and DFA registry, with no deferred single transitions and an
// empty proto list. init_compression is left to the caller: it reads num_equiv_classes and
// opt_use_meta_ecs, which the test sets first.
inline void reset_table_stores() {
    allocate_table_store();
    allocate_template_store();
    allocate_dfa_store();
    single_stack_count = 0;
    proto_count = proto_first = 0;
    proto_last = 1;
}

} // namespace test_support
