// Table output: turns the finished DFA and its packed store into the C arrays of the generated
// scanner. Compressed form: the accepting tables "a" and "l", the class maps "e" and "m", and the
// store as "b", "d", "n" and "c"; full-speed form: "yy_transition" and "yy_state_ptr". Reads the
// DFA and its packed store (table_input, from the driver) and the class map (classes/) without
// changing them: markers are resolved in copies and reserved cells at the point of writing.
// Owns template_uses and empty_table_entries. Under -T it lists the accepting sets and the class
// maps on standard error.
// Entry points: write_compressed_tables, write_class_table, write_full_speed_tables.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

int32_t template_uses, empty_table_entries;

namespace {

// Accepting-table marks read by the skeleton: a start state, the end-of-buffer state.
constexpr int32_t START_STATE_MARK = -2;
constexpr int32_t END_OF_BUFFER_MARK = -3;
// The full-speed pseudo-state's accepting entry.
constexpr int32_t PSEUDO_STATE_MARK = -3;
// The two reserved cells of each full-speed state: its class-0 entry and its accepting entry.
constexpr int32_t CLASS_ZERO_CELL = -1;
constexpr int32_t ACCEPTING_CELL = -2;

enum class ElementType { Char, Short, Long };

// The type a table's rule gives it, made wider when a value would not fit: a wrapped value
// would send the scanner to a wrong state without a word.
ElementType fit_element_type(ElementType chosen, int32_t low, int32_t high) {
    if (chosen == ElementType::Char && (low < C_CHAR_MIN || high > C_CHAR_MAX))
        chosen = ElementType::Short;
    if (chosen == ElementType::Short && (low < C_SHORT_MIN || high > C_SHORT_MAX))
        chosen = ElementType::Long;
    return chosen;
}

// Lowest and highest of values[from..to]; an empty range gives 0 and 0.
void find_value_range(const int32_t *values, int32_t from, int32_t to, int32_t &low,
                      int32_t &high) {
    low = high = 0;
    for (int32_t i = from; i <= to; ++i) {
        if (values[i] < low)
            low = values[i];
        if (values[i] > high)
            high = values[i];
    }
}

ElementType fit_table_type(ElementType chosen, const int32_t *values, int32_t from, int32_t to) {
    int32_t low = 0, high = 0;
    find_value_range(values, from, to, low, high);
    return fit_element_type(chosen, low, high);
}

// The header supplies element 0 itself, so size counts it.
void write_table_header(ElementType type, char letter, int32_t size) {
    const char *element = "short int";
    if (type == ElementType::Long)
        element = "long int";
    else if (type == ElementType::Char)
        element = "char";
    output_format("static %s%s %s[%d] =\n    {   0,\n", table_const(), element,
                  table_name(letter).c_str(), static_cast<int>(size));
}

// A table of values[1..count], in the type the table's rule gives it or wider.
void write_number_table(ElementType type, char letter, const int32_t *values, int32_t count) {
    write_table_header(fit_table_type(type, values, 1, count), letter, count + 1);
    for (int32_t i = 1; i <= count; ++i)
        write_table_number(values[i]);
    end_table();
}

// Table "a" (with -r): every state's accepting list, state after state; accepting_index[i] is
// where state i's list starts, and accepting_index[states + 1] one past the last list.
void write_accepting_lists(const table_input &t, int32_t *accepting_index) {
    int32_t states = t.states, total = 0, low = 0, high = 0;
    for (int32_t i = 1; i <= states; ++i) {
        total += t.accepting_size[i];
        int32_t list_low = 0, list_high = 0;
        find_value_range(t.accepting_list[i], 1, t.accepting_size[i], list_low, list_high);
        low = list_low < low ? list_low : low;
        high = list_high > high ? list_high : high;
    }
    ElementType type = t.rules > C_CHAR_MAX ? ElementType::Short : ElementType::Char;
    write_table_header(fit_element_type(type, low, high), 'a', (total > 1 ? total : 1) + 1);

    int32_t next_index = 1;
    for (int32_t i = 1; i <= states; ++i) {
        accepting_index[i] = next_index;
        int32_t size = t.accepting_size[i];
        if (size <= 0)
            continue;
        if (opt_trace)
            std::fprintf(stderr, "state # %d accepts: ", static_cast<int>(i));
        for (int32_t k = 1; k <= size; ++k) {
            write_table_number(t.accepting_list[i][k]);
            if (opt_trace)
                std::fprintf(stderr, "%s[%d]", k > 1 ? ", " : "",
                             static_cast<int>(t.accepting_list[i][k]));
        }
        if (opt_trace)
            std::fputc('\n', stderr);
        next_index += size;
    }
    accepting_index[states + 1] = next_index;
    end_table();
}

// Table "l": per state its rule number (with -r the start of its list in "a"), start states and
// the end-of-buffer state marked; with -r the end of the last list closes it twice.
void write_accepting_table(const table_input &t, int32_t *accepting) {
    int32_t states = t.states;
    for (int32_t i = 1; i <= 2 * t.start_conditions && i <= states; ++i)
        accepting[i] = START_STATE_MARK;
    accepting[t.end_of_buffer_state] = END_OF_BUFFER_MARK;

    int32_t total = opt_reject ? accepting[states + 1] - 1 : 0;
    ElementType type = (opt_reject && total > C_CHAR_MAX - 1) || t.rules > C_CHAR_MAX
                           ? ElementType::Short
                           : ElementType::Char;
    write_table_header(fit_table_type(type, accepting, 1, states + 1), 'l',
                       states + (opt_reject ? 3 : 2));
    for (int32_t i = 1; i <= states; ++i) {
        write_table_number(accepting[i]);
        if (opt_trace && !opt_reject && accepting[i] != 0)
            std::fprintf(stderr, "state # %d accepts: [%d]\n", static_cast<int>(i),
                         static_cast<int>(accepting[i]));
    }
    write_table_number(accepting[states + 1]);
    if (opt_reject)
        write_table_number(accepting[states + 1]);
    end_table();
}

void write_meta_class_table(const table_input &t) {
    if (opt_trace)
        std::fprintf(stderr, "\n\nMeta-Equivalence Classes:\n");
    // Above 127 meta classes (only -8 allows that many) the table needs short entries.
    write_table_header(fit_element_type(ElementType::Char, 1, t.meta_classes), 'm',
                       num_equiv_classes + 1);
    for (int32_t i = 1; i <= num_equiv_classes; ++i) {
        int32_t meta_class = std::abs(t.meta_classes_of[i]);
        write_table_number(meta_class);
        if (opt_trace)
            std::fprintf(stderr, "%d = %d\n", static_cast<int>(i), static_cast<int>(meta_class));
    }
    end_table();
}

// The store as the scanner follows it, in copies (entries 1 to last_state, 1 to cells): the
// jam state's base and number for no row and no default, the template's state number for minus
// a template, the jam state as the target of every free cell.
void resolve_markers(const table_input &t, std::vector<int32_t> &resolved_base,
                     std::vector<int32_t> &resolved_def, std::vector<int32_t> &resolved_nxt) {
    int32_t states = t.states, last_state = t.states + t.templates;
    resolved_base.assign(t.base, t.base + last_state + 1);
    resolved_def.assign(t.def, t.def + last_state + 1);
    resolved_nxt.assign(t.nxt, t.nxt + t.highest_used_cell + 1);
    for (int32_t i = 1; i <= states; ++i) {
        int32_t d = t.def[i];
        if (t.base[i] == JAM_MARKER)
            resolved_base[static_cast<size_t>(i)] = t.jam_base;
        if (d == JAM_MARKER) {
            resolved_def[static_cast<size_t>(i)] = t.jam_state;
        } else if (d < 0) {
            ++template_uses;
            resolved_def[static_cast<size_t>(i)] = states - d + 1;
        }
    }
    for (int32_t j = states + 2; j <= last_state; ++j)
        resolved_def[static_cast<size_t>(j)] = t.jam_state;
    for (int32_t p = 1; p <= t.highest_used_cell; ++p) {
        if (t.nxt[p] == 0 || t.chk[p] == 0)
            resolved_nxt[static_cast<size_t>(p)] = t.jam_state;
    }
}

// Tables "b", "d", "n" and "c": the packed store, markers resolved.
void write_packed_store(const table_input &t) {
    std::vector<int32_t> resolved_base, resolved_def, resolved_nxt;
    resolve_markers(t, resolved_base, resolved_def, resolved_nxt);
    int32_t last_state = t.states + t.templates, cells = t.highest_used_cell;
    ElementType state_type = cells > SHORT_TABLE_LIMIT ? ElementType::Long : ElementType::Short;
    ElementType cell_type = t.states > SHORT_TABLE_LIMIT ? ElementType::Long : ElementType::Short;

    write_number_table(state_type, 'b', resolved_base.data(), last_state);
    write_number_table(state_type, 'd', resolved_def.data(), last_state);
    write_number_table(cell_type, 'n', resolved_nxt.data(), cells);

    // "c" is written by hand: its free cells are counted for the report on the way.
    write_table_header(fit_table_type(cell_type, t.chk, 1, cells), 'c', cells + 1);
    for (int32_t p = 1; p <= cells; ++p) {
        if (t.chk[p] == 0)
            ++empty_table_entries;
        write_table_number(t.chk[p]);
    }
    end_table();
}

// One entry of the -T class listing: control characters as ^ and the letter 64 above, the bytes
// of -8 above the delete character in octal.
void trace_class_entry(int32_t ch) {
    int32_t value = written_class_of(ch);
    if (ch < 32)
        std::fprintf(stderr, "^%c = %-2d", static_cast<char>(ch + 64), static_cast<int>(value));
    else if (ch < 127)
        std::fprintf(stderr, " %c = %-2d", static_cast<char>(ch), static_cast<int>(value));
    else if (ch == 127)
        std::fprintf(stderr, "^@ = %-2d", static_cast<int>(value));
    else if (ch == NUL_CODE)
        std::fprintf(stderr, "\\0 = %-2d", static_cast<int>(value));
    else
        std::fprintf(stderr, "\\%o = %-2d", static_cast<unsigned>(ch), static_cast<int>(value));
    std::fputc('\t', stderr);
}

} // namespace

// The numbering marks all but a class's first member negative.
int32_t written_class_of(int32_t ch) {
    if (opt_case_fold && ch >= 'A' && ch <= 'Z')
        ch = lowercase(ch);
    return std::abs(equiv_class_of[ch]);
}

void trace_class_table() {
    std::fprintf(stderr, "\n\nEquivalence Classes:\n\n");
    for (int32_t r = 1; r <= 16; ++r) {
        for (int32_t ch = r; ch <= charset_size; ch += 16)
            trace_class_entry(ch);
        std::fputc('\n', stderr);
    }
}

void write_class_table() {
    // Above 127 equivalence classes (only -8 allows that many) the table needs short entries.
    write_table_header(fit_element_type(ElementType::Char, 0, num_equiv_classes), 'e',
                       charset_size + 1);
    for (int32_t ch = 1; ch <= charset_size; ++ch)
        write_table_number(written_class_of(ch));
    end_table();

    if (opt_trace)
        trace_class_table();
}

void write_compressed_tables(const table_input &t) {
    int32_t states = t.states;
    int32_t *accepting = allocate_typed<int32_t>(states + 2);
    empty_table_entries = 0;
    // The full table has no packed store; its jam base is the row after the last state's.
    int32_t jam_base = opt_full_table ? states + 1 : t.jam_base;

    output_format("#define YY_JAM %d\n", static_cast<int>(opt_full_table ? 0 : t.jam_state));
    output_format("#define YY_JAM_BASE %d\n", static_cast<int>(jam_base));
    if (opt_use_meta_ecs)
        output_format("#define YY_TEMPLATE %d\n", static_cast<int>(states + 2));

    if (opt_reject) {
        write_accepting_lists(t, accepting);
    } else {
        for (int32_t i = 1; i <= states; ++i)
            accepting[i] = t.accepting[i];
        accepting[states + 1] = 0;
    }
    write_accepting_table(t, accepting);

    if (opt_use_ecs)
        write_class_table();
    if (opt_use_meta_ecs)
        write_meta_class_table(t);
    if (!opt_full_table)
        write_packed_store(t);
}

// With -l: which rules' text may hold a newline, by rule number, so that the scanner counts the
// newlines of those tokens only. Entry 0, a byte that no rule matches, may be one.
void write_newline_rule_table(const table_input &t) {
    output_format("static const char yy_newline_rule[%d] =\n    {   1,\n",
                  static_cast<int>(t.rules) + 1);
    for (int32_t rule = 1; rule <= t.rules; ++rule)
        write_table_number(t.rule_can_match_newline[rule]);
    end_table();
}

void write_full_speed_tables(const table_input &t) {
    int32_t states = t.states, cells = t.highest_used_cell, classes = num_equiv_classes;
    // At least the E + 3 entries written below, also with a single equivalence class.
    int32_t size = cells + classes + 1 > cells + 3 ? cells + classes + 1 : cells + 3;
    output_format("static %sstruct yy_trans_info yy_transition[%d] =\n    {\n", table_const(),
                  static_cast<int>(size));

    // The end-of-buffer pseudo-state, reached from every state's class-0 entry, has its base
    // two cells after the last used one (reserve_full_speed_end_state made room for them).
    int32_t pseudo_base = cells + 2;

    // Every state's two reserved cells, its accepting entry at base - 1 and its class-0 entry
    // at its base, are written from the state, not from the store. The list holds them sorted
    // by cell, in the order they are made within a cell, so that a later one wins as if each had
    // been written into the store: a kind (CLASS_ZERO_CELL or ACCEPTING_CELL) and the number
    // written for an accepting entry, -2 for state 0 and the start states (an entry of kind 0
    // only sets that number). The list is small beside the store: three entries per state.
    struct reserved_entry {
        int32_t cell, order, kind, value;
    };
    std::vector<reserved_entry> reserved;
    reserved.reserve(3 * (static_cast<size_t>(states) + 1));
    for (int32_t i = 0; i <= states; ++i) {
        int32_t order = static_cast<int32_t>(reserved.size());
        reserved.push_back({t.base[i], order, CLASS_ZERO_CELL, 0});
        reserved.push_back({t.base[i] - 1, order + 1, ACCEPTING_CELL, i == 0 ? 0 : t.accepting[i]});
    }
    for (int32_t i = 0; i <= 2 * t.start_conditions && i <= states; ++i)
        reserved.push_back(
            {t.base[i] - 1, static_cast<int32_t>(reserved.size()), 0, START_STATE_MARK});
    std::sort(reserved.begin(), reserved.end(),
              [](const reserved_entry &x, const reserved_entry &y) {
                  return x.cell != y.cell ? x.cell < y.cell : x.order < y.order;
              });

    data_line_count = data_line_items = 0;
    size_t next = 0;
    for (int32_t p = 0; p <= cells; ++p) {
        int32_t kind = 0, value = 0;
        for (; next < reserved.size() && reserved[next].cell <= p; ++next) {
            if (reserved[next].cell < p)
                continue;
            if (reserved[next].kind != 0)
                kind = reserved[next].kind;
            if (reserved[next].kind != CLASS_ZERO_CELL)
                value = reserved[next].value;
        }
        int32_t c = t.chk[p];
        if (kind == CLASS_ZERO_CELL)
            write_transition_pair(0, pseudo_base - p);
        else if (kind == ACCEPTING_CELL)
            write_transition_pair(0, value);
        else if (c <= 0 || c > classes)
            write_transition_pair(0, 0);
        else
            write_transition_pair(c, t.base[t.nxt[p]] + c - p);
    }
    // The pseudo-state's two entries, as the skeleton reads them.
    write_transition_pair(classes + 1, PSEUDO_STATE_MARK);
    write_transition_pair(1, 0);
    output_format("    };\n\n");
    // The pairs leave the writer's counters in their own units (widths of 15); the class table
    // that may follow must start on a fresh line of numbers, not with a stray comma.
    data_line_count = data_line_items = 0;

    const char *constant = table_const();
    output_format("static %sstruct yy_trans_info *%syy_state_ptr[%d] =\n    {\n", constant,
                  constant, static_cast<int>(2 * t.start_conditions + 1));
    for (int32_t i = 0; i <= 2 * t.start_conditions; ++i)
        output_format("    &yy_transition[%d],\n", static_cast<int>(t.base[i]));
    output_format("    };\n");

    if (opt_use_ecs)
        write_class_table();
}
