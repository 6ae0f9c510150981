// The parser's semantic actions: one case per action named in the rows of grammar_productions. They
// declare start conditions, build character classes and split the equivalence classes by them,
// build the NFA machine of each rule with its trailing-context lengths, complete the rule and file
// it under its start conditions, and add the default rule at the end. Owns the per-rule and
// per-class parser state (trailing_context_seen, rule_part_length, active_sc_count, class_sorted,
// any_char_class, ...). Entry points: perform_semantic_action, declare_start_condition,
// reset_parse_state, sort_class_characters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classes/classes.h"
#include "gen/gen.h"
#include "grammar/grammar.h"
#include "grammar/parser_tables.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

bool trailing_context_seen, length_is_variable, declaring_exclusive;
int32_t rule_part_length, head_length, trail_length;
int32_t active_sc_count;
bool class_sorted;
int32_t class_last_char;
int32_t any_char_class;
bool any_char_class_made;

namespace {

constexpr int32_t ASCII_LAST = 0x7F;

// The start-condition scopes open around the rule being read: scope_conditions holds the
// conditions of every open scope, innermost last, and scope_starts where each scope's begin.
std::vector<int32_t> scope_conditions;
std::vector<size_t> scope_starts;

int32_t fold_case(int32_t c) {
    return opt_case_fold && c >= 'A' && c <= 'Z' ? lowercase(c) : c;
}

void split_equiv_by_class(int32_t class_number) {
    if (opt_use_ecs)
        equiv_split_by_class(class_chars + class_start[class_number], class_len[class_number],
                             equiv_next, equiv_class_of, charset_size);
}

// Called as the first token of a rule is read, so the line is the rule's own even when the rule
// before ended with a "|" action whose newline the scanner had already counted.
void reset_rule_state() {
    rule_start_line = line_number;
    length_is_variable = trailing_context_seen = false;
    rule_part_length = head_length = trail_length = 0;
}

// Adds a condition to the rule prefix's list. A condition named twice is entered twice, but the
// list has one slot less than the condition store, so only repeats can fill it; when it is full
// the repeats are dropped (filing a rule twice under one condition changes nothing) before the
// new entry is placed.
void append_active_condition(int32_t condition) {
    if (active_sc_count + 1 >= sc_capacity) {
        int32_t kept = 0;
        for (int32_t i = 1; i <= active_sc_count; ++i) {
            bool repeat = false;
            for (int32_t j = 1; j <= kept && !repeat; ++j)
                repeat = active_sc_list[j] == active_sc_list[i];
            if (!repeat)
                active_sc_list[++kept] = active_sc_list[i];
        }
        active_sc_count = kept;
        for (int32_t j = 1; j <= kept; ++j)
            if (active_sc_list[j] == condition)
                return;
    }
    active_sc_list[++active_sc_count] = condition;
}

void name_prefix_condition(bool first_of_prefix) {
    int32_t condition = lookup_start_condition(name_buffer);
    if (condition == 0) {
        syntax_error_about("undeclared start condition", name_buffer);
    } else if (first_of_prefix) {
        active_sc_count = 1;
        active_sc_list[1] = condition;
    } else {
        append_active_condition(condition);
    }
}

// A rule inside scopes belongs to the conditions of its own prefix and of every scope around it,
// as if all of them were listed in its prefix: they are added to the prefix's list. Returns
// whether the rule has a list of conditions at all.
bool add_scope_conditions(bool has_prefix) {
    if (scope_conditions.empty())
        return has_prefix;
    if (!has_prefix)
        active_sc_count = 0;
    for (int32_t condition : scope_conditions) {
        bool listed = false;
        for (int32_t i = 1; i <= active_sc_count && !listed; ++i)
            listed = active_sc_list[i] == condition;
        if (!listed)
            append_active_condition(condition);
    }
    return true;
}

// "<list>{" opens a scope of the conditions that the list named; "}" closes the innermost. The
// scanner reports a "}" that closes nothing, so an empty stack here follows an earlier error.
void open_scope() {
    scope_starts.push_back(scope_conditions.size());
    for (int32_t i = 1; i <= active_sc_count; ++i)
        scope_conditions.push_back(active_sc_list[i]);
}

void close_scope() {
    if (scope_starts.empty())
        return;
    scope_conditions.resize(scope_starts.back());
    scope_starts.pop_back();
}

// Completes the rule and forks its machine into the start state of every condition it belongs
// to: without a prefix or scope the non-exclusive ones in number order, with them the listed
// ones in order.
void finish_rule(int32_t re, int32_t eol, bool anchored, bool has_prefix) {
    has_prefix = add_scope_conditions(has_prefix);
    int32_t machine = nfa_concat(re, eol);
    complete_rule(machine, head_length, trail_length);
    int32_t *starts = anchored ? sc_bol_start : sc_start;
    anchored_rule_seen = anchored_rule_seen || anchored;
    if (has_prefix) {
        for (int32_t i = 1; i <= active_sc_count; ++i)
            starts[active_sc_list[i]] = nfa_fork(starts[active_sc_list[i]], machine);
    } else {
        for (int32_t i = 1; i <= sc_count; ++i)
            if (sc_exclusive[i] == 0)
                starts[i] = nfa_fork(starts[i], machine);
    }
}

// <*>: every start condition, exclusive ones too.
void name_every_condition() {
    active_sc_count = sc_count;
    for (int32_t i = 1; i <= sc_count; ++i)
        active_sc_list[i] = i;
}

// A <<EOF>> rule without a prefix covers every condition that has none yet; with a prefix, the
// conditions listed, each at most once: a second end-of-input action for one condition could
// never run, and its case label would repeat.
void finish_eof_rule(bool has_prefix) {
    has_prefix = add_scope_conditions(has_prefix);
    int32_t *conditions = allocate_typed<int32_t>(sc_count + 1);
    int32_t count = 0;
    if (has_prefix) {
        for (int32_t i = 1; i <= active_sc_count; ++i) {
            int32_t condition = active_sc_list[i];
            bool listed = false;
            for (int32_t j = 0; j < count && !listed; ++j)
                listed = conditions[j] == condition;
            if (listed)
                continue;
            if (sc_has_eof_rule[condition] != 0) {
                char message[NAME_BUFFER_SIZE + 64];
                std::snprintf(message, sizeof message,
                              "multiple <<EOF>> rules for start condition %s",
                              sc_name[condition]);
                syntax_error(message);
                continue;
            }
            conditions[count++] = condition;
        }
    } else {
        for (int32_t i = 1; i <= sc_count; ++i)
            if (sc_has_eof_rule[i] == 0)
                conditions[count++] = i;
        if (count == 0)
            syntax_error("all start conditions already have <<EOF>> rules");
    }
    complete_eof_rule(conditions, count);
    std::free(conditions);
}

// The default rule matches any one character (an empty negated class) and reaches every
// condition, exclusive ones too, but never the '^' start states.
void add_default_rule() {
    int32_t any = new_char_class();
    negate_char_class(any);
    int32_t state = nfa_new_state(-any);
    rule_start_line = line_number;
    complete_rule(state, 0, 0);
    for (int32_t i = 1; i <= sc_count; ++i)
        sc_start[i] = nfa_fork(sc_start[i], state);
    write_default_rule_action();
}

// Under -U a part that the parser counted as variable (an alternation, a class of characters of
// different UTF-8 lengths) may still have one length in bytes; its machine tells. Returns that
// length, or 0 when it varies, and notes whether the part has one number of characters (an empty
// part has none, as it counts as variable).
int32_t utf8_fixed_length(int32_t start, int32_t end, bool &fixed_in_characters) {
    machine_lengths lengths = utf8_machine_lengths(start, end);
    fixed_in_characters = fixed_in_characters ||
                          (lengths.fewest_characters > 0 &&
                           lengths.fewest_characters == lengths.most_characters);
    if (lengths.shortest_bytes > 0 && lengths.shortest_bytes == lengths.longest_bytes)
        return lengths.shortest_bytes;
    return 0;
}

// The head of the rule being read, its end state and that state's moves when the head was
// complete: the move added after them leads into the trailing context. Whether the head or the
// trail of a refused rule has a fixed number of characters (its message then says why).
int32_t trail_head, head_end, head_end_moves[2];
bool part_fixed_in_characters;

// Only one part of a rule may have a variable length: the head ends here.
void start_trailing_context(int32_t head) {
    if (trailing_context_seen)
        syntax_error("trailing context used twice");
    else
        trailing_context_seen = true;
    trail_head = head;
    head_end = nfa_final[head];
    head_end_moves[0] = nfa_out1[head_end];
    head_end_moves[1] = nfa_out2[head_end];
    part_fixed_in_characters = false;
    if (length_is_variable) {
        length_is_variable = false;
        if (opt_utf8)
            head_length = utf8_fixed_length(head, head_end, part_fixed_in_characters);
    } else {
        head_length = rule_part_length;
    }
    rule_part_length = 0;
}

// The start of the trailing context: the move the head's end state has gained since.
int32_t trail_start() {
    if (nfa_out1[head_end] != head_end_moves[0])
        return nfa_out1[head_end];
    if (nfa_out2[head_end] != head_end_moves[1])
        return nfa_out2[head_end];
    return 0;
}

int32_t end_without_dollar() {
    if (trailing_context_seen) {
        if (length_is_variable && opt_utf8 && head_length == 0) {
            int32_t length = 0;
            int32_t start = trail_start();
            if (start != 0)
                length = utf8_fixed_length(start, nfa_final[trail_head], part_fixed_in_characters);
            if (length > 0) {
                length_is_variable = false;
                rule_part_length = length;
            }
        }
        if (length_is_variable && head_length == 0)
            syntax_error(opt_utf8 && part_fixed_in_characters
                             ? "illegal trailing context (under -U lengths are counted in bytes, "
                               "and its characters differ in UTF-8 length)"
                             : "illegal trailing context");
        else
            trail_length = rule_part_length;
    }
    return nfa_new_state(NFA_EPSILON);
}

// '$' is a trailing context of one newline.
int32_t end_with_dollar() {
    if (trailing_context_seen) {
        syntax_error("trailing context used twice");
        return nfa_new_state(NFA_EPSILON);
    }
    trailing_context_seen = true;
    if (!length_is_variable)
        head_length = rule_part_length;
    ++rule_part_length;
    trail_length = 1;
    int32_t start = nfa_new_state(NFA_EPSILON);
    return nfa_concat(start, nfa_new_state('\n'));
}

// Counts of zero take their POSIX meaning: {0} and {0,0} match the empty string, {0,n} is an
// optional {1,n}, and {0,} is a star; the machine of the repeated part is then left unused.
int32_t repeat_bounded(int32_t m, int32_t lower, int32_t upper) {
    length_is_variable = true;
    if (upper < lower) {
        syntax_error("bad iteration values");
        return m;
    }
    if (upper == 0)
        return nfa_new_state(NFA_EPSILON);
    if (lower == 0)
        return nfa_optional(nfa_repeat(m, 1, upper));
    return nfa_repeat(m, lower, upper);
}

int32_t repeat_unbounded(int32_t m, int32_t lower) {
    length_is_variable = true;
    if (lower == 0)
        return nfa_star(m);
    return nfa_repeat(m, lower, REPEAT_UNBOUNDED);
}

int32_t repeat_exactly(int32_t m, int32_t count) {
    length_is_variable = true;
    if (count == 0)
        return nfa_new_state(NFA_EPSILON);
    return nfa_concat(m, nfa_copies(m, count - 1));
}

// '.' is one class for the whole run: everything but the newline.
int32_t any_char_state() {
    if (opt_utf8)
        return utf8_any_char_machine();
    if (!any_char_class_made) {
        any_char_class = new_char_class();
        add_char_to_class(any_char_class, '\n');
        negate_char_class(any_char_class);
        split_equiv_by_class(any_char_class);
        any_char_class_made = true;
    }
    ++rule_part_length;
    return nfa_new_state(-any_char_class);
}

// A class is used once it is complete: its characters in ascending order, as the equivalence
// classes need them. A class reused through PREVCCL was prepared the first time.
int32_t class_state(int32_t class_number) {
    if (!class_sorted)
        sort_class_characters(class_number);
    if (opt_utf8 && !utf8_class_is_ascii(class_number))
        return utf8_class_machine(class_number);
    split_equiv_by_class(class_number);
    ++rule_part_length;
    return nfa_new_state(-class_number);
}

int32_t single_char_state(int32_t c) {
    if (opt_utf8 && c != 0)
        return utf8_char_machine(c);
    ++rule_part_length;
    if (c == 0)
        syntax_error("null in rule");
    return nfa_new_state(fold_case(c));
}

// Under -U the class keeps the full range of code points or bytes beside its ASCII members.
bool is_class_code(int32_t c) {
    return c <= charset_size || (opt_utf8 && c < NAMED_SET_VALUE);
}

int32_t add_class_range(int32_t class_number, int32_t first, int32_t last) {
    if (!is_class_code(first) || !is_class_code(last)) {
        syntax_error("a set cannot end a range in a character class");
        return class_number;
    }
    if (opt_utf8) {
        if (!utf8_add_to_class(class_number, first, last) || first > ASCII_LAST)
            return class_number;
        last = std::min(last, ASCII_LAST);
    }
    // NUL, which its code puts after every byte, is the least character in a range.
    if (last == NUL_CODE && first != NUL_CODE && nul_is_character()) {
        syntax_error("negative range in character class");
        return class_number;
    }
    if (first == NUL_CODE && nul_is_character()) {
        add_char_to_class(class_number, NUL_CODE);
        class_sorted = false;
        if (last == NUL_CODE)
            return class_number;
        first = 1;
    }
    if (first > last) {
        syntax_error("negative range in character class");
        return class_number;
    }
    first = fold_case(first);
    last = fold_case(last);
    for (int32_t c = first; c <= last; ++c)
        add_char_to_class(class_number, c);
    class_sorted = class_sorted && first > class_last_char;
    class_last_char = last;
    return class_number;
}

int32_t add_class_char(int32_t class_number, int32_t c) {
    if (c >= NAMED_SET_VALUE) {
        // A POSIX class or a property: its ASCII members join the class store one by one.
        for (code_point_range r : named_sets[static_cast<size_t>(c - NAMED_SET_VALUE)])
            for (int32_t member = r.first; member <= std::min(r.last, ASCII_LAST); ++member)
                add_class_char(class_number, member);
        if (opt_utf8)
            utf8_add_to_class(class_number, c, c);
        return class_number;
    }
    if (opt_utf8) {
        utf8_add_to_class(class_number, c, c);
        if (c > ASCII_LAST)
            return class_number;
    }
    c = fold_case(c);
    add_char_to_class(class_number, c);
    class_sorted = class_sorted && c > class_last_char;
    class_last_char = c;
    return class_number;
}

int32_t start_class() {
    class_sorted = true;
    class_last_char = 0;
    return new_char_class();
}

int32_t add_string_char(int32_t string, int32_t c) {
    if (opt_utf8)
        return nfa_concat(string, utf8_char_machine(c));
    ++rule_part_length;
    return nfa_concat(string, nfa_new_state(fold_case(c)));
}

} // namespace

void reset_parse_state() {
    reset_rule_state();
    declaring_exclusive = false;
    active_sc_count = 0;
    class_sorted = true;
    class_last_char = 0;
    any_char_class = 0;
    any_char_class_made = false;
    previous_case_runs_on = false;
    action_falls_through = false;
    scope_conditions.clear();
    scope_starts.clear();
}

// A Shell sort, in place, of the class's characters; the gap starts at half the count.
void sort_class_characters(int32_t class_number) {
    uint16_t *chars = class_chars + class_start[class_number];
    int32_t count = class_len[class_number];
    for (int32_t gap = count / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < count; ++i)
            for (int32_t j = i - gap; j >= 0 && chars[j] > chars[j + gap]; j -= gap) {
                uint16_t c = chars[j];
                chars[j] = chars[j + gap];
                chars[j + gap] = c;
            }
}

void declare_start_condition(const char *name, bool exclusive) {
    install_start_condition(name, exclusive);
    sc_start[sc_count] = nfa_new_state(NFA_EPSILON);
    sc_bol_start[sc_count] = nfa_new_state(NFA_EPSILON);
}

int32_t perform_semantic_action(int32_t production, const int32_t *v) {
    using enum grammar_action;
    const grammar_production &p = grammar_productions[production];
    int32_t value = p.length > 0 ? v[1] : 0;
    switch (p.action) {
    case NONE: break;
    case ADD_DEFAULT_RULE: add_default_rule(); break;
    case DECLARE_INITIAL: declare_start_condition("INITIAL", false); break;
    case SECTION_1_ERROR: syntax_error("unknown error processing section 1"); break;
    case DECLARE_INCLUSIVE: declaring_exclusive = false; break;
    case DECLARE_EXCLUSIVE: declaring_exclusive = true; break;
    case DECLARE_CONDITION:
        // A reserved name is reported and still declared, so that its rules raise no more errors.
        if (start_condition_name_is_reserved(name_buffer)) {
            std::string message = "start condition name ";
            syntax_error((message + name_buffer + " is reserved").c_str());
        }
        declare_start_condition(name_buffer, declaring_exclusive);
        break;
    case BAD_CONDITION_LIST: syntax_error("bad start condition list"); break;
    case END_RULE_LINE:
        // The rule line is over, so its "|" action, if it had one, has been read: whether the
        // rule was completed before or after the scanner met the "|", the next rule's case is
        // the one entered from it.
        previous_case_runs_on = action_falls_through;
        action_falls_through = false;
        break;
    case START_RULE: reset_rule_state(); break;
    case FINISH_RULE: finish_rule(v[1], v[2], false, false); break;
    case FINISH_ANCHORED_RULE: finish_rule(v[2], v[3], true, false); break;
    case FINISH_PREFIXED_RULE: finish_rule(v[2], v[3], false, true); break;
    case FINISH_PREFIXED_ANCHORED_RULE: finish_rule(v[3], v[4], true, true); break;
    case UNRECOGNIZED_RULE: {
        const char *fault = parenthesis_fault();
        syntax_error(fault != nullptr ? fault : "unrecognized rule");
        break;
    }
    case NAME_FIRST_CONDITION: name_prefix_condition(true); break;
    case NAME_NEXT_CONDITION: name_prefix_condition(false); break;
    case END_WITH_DOLLAR: value = end_with_dollar(); break;
    case END_WITHOUT_DOLLAR: value = end_without_dollar(); break;
    case ALTERNATE:
        length_is_variable = true;
        value = nfa_alternate(v[1], v[3]);
        break;
    case START_TRAILING_CONTEXT: start_trailing_context(v[1]); break;
    case CONCATENATE: value = nfa_concat(v[1], v[2]); break;
    case STAR:
        length_is_variable = true;
        value = nfa_star(v[1]);
        break;
    case PLUS:
        length_is_variable = true;
        value = nfa_plus(v[1]);
        break;
    case OPTIONAL:
        length_is_variable = true;
        value = nfa_optional(v[1]);
        break;
    case REPEAT_BETWEEN: value = repeat_bounded(v[1], v[3], v[5]); break;
    case REPEAT_AT_LEAST: value = repeat_unbounded(v[1], v[3]); break;
    case REPEAT_EXACTLY: value = repeat_exactly(v[1], v[3]); break;
    case ANY_CHAR: value = any_char_state(); break;
    case CLASS: value = class_state(v[1]); break;
    case PREVIOUS_CLASS:
        if (opt_utf8 && !utf8_class_is_ascii(v[1])) {
            value = utf8_class_machine(v[1]);
            break;
        }
        ++rule_part_length;
        value = nfa_new_state(-v[1]);
        break;
    case INNER_VALUE: value = v[2]; break; // "( re )", "[ class ]", a quoted string
    case SINGLE_CHAR: value = single_char_state(v[1]); break;
    case NEGATE_CLASS:
        negate_char_class(v[3]);
        value = v[3];
        break;
    case ADD_CLASS_RANGE: value = add_class_range(v[1], v[2], v[4]); break;
    case ADD_CLASS_CHAR: value = add_class_char(v[1], v[2]); break;
    case START_CLASS: value = start_class(); break;
    case ADD_STRING_CHAR: value = add_string_char(v[1], v[2]); break;
    case EMPTY_STRING: value = nfa_new_state(NFA_EPSILON); break;
    case FINISH_EOF_RULE: finish_eof_rule(false); break;
    case FINISH_PREFIXED_EOF_RULE: finish_eof_rule(true); break;
    case NAME_EVERY_CONDITION: name_every_condition(); break;
    case OPEN_SCOPE: open_scope(); break;
    case CLOSE_SCOPE: close_scope(); break;
    }
    return value;
}
