// Shared test support for the unit tests: reading back what a run wrote (a temporary stream or a
// file), the numbers of one generated C table, and the resets that give a test fresh front-end
// stores (symbol tables, NFA, start conditions, classes) and fresh table stores (packed cells,
// templates, protos, DFA registry), through the same reset and allocate routines as the driver.
// Each test still sets the options its case needs before calling them.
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
#include "gen/gen.h"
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

// The front end's stores as a run starts them: empty symbol tables, no start conditions, no
// rules, a fresh NFA store and an empty class store, with the equivalence classes linked for the
// current opt_use_ecs.
inline void reset_front_end_stores() {
    reset_scanner();
    reset_grammar();
    reset_classes();
    allocate_nfa_store();
    allocate_sc_store();
    allocate_class_store();
}

// The table stages' stores as a run starts them: fresh packed cells, template rows and DFA
// registry, no deferred single transitions, an empty proto list, the data writer at the start
// of a line. init_compression is left to the caller: it reads num_equiv_classes and
// opt_use_meta_ecs, which the test sets first.
inline void reset_table_stores() {
    reset_dfa();
    reset_compress();
    reset_gen();
    allocate_table_store();
    allocate_template_store();
    allocate_dfa_store();
}

} // namespace test_support
