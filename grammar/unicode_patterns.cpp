// Patterns of -U scanners: a character is a code point matched as its UTF-8 bytes, a class is a
// set of code points (and of raw bytes named by \xHH), and '.', properties and every class that
// reaches beyond ASCII become small machines over bytes made from compile_utf8 (unicode/). Owns
// the code-point side of the class store (utf8_class_points, utf8_class_bytes, by class number)
// and the byte-range classes of those machines, made once per range. Entry points:
// utf8_add_to_class, utf8_class_is_ascii, utf8_class_machine, utf8_char_machine,
// utf8_any_char_machine, nfa_code_point_set, reset_utf8_classes, utf8_machine_lengths.
#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classes/classes.h"
#include "grammar/grammar.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"
#include "unicode/unicode.h"

namespace {

// Class n's code points (ASCII ones included) and raw bytes 128 to 255, as the parser added them;
// the class store itself holds the ASCII members only, so that an ASCII class stays one state.
std::vector<code_point_set> utf8_class_points, utf8_class_bytes;

// The class of a set of bytes, by its ranges (low, high, low, high, ...): the byte sets of the
// UTF-8 machines recur (every continuation byte block is 80-BF), so each is one class however
// often it is used.
std::map<std::vector<int32_t>, int32_t> byte_range_classes;

constexpr int32_t ASCII_LAST = 0x7F;

void make_room_for_class(int32_t class_number) {
    if (static_cast<int32_t>(utf8_class_points.size()) <= class_number) {
        utf8_class_points.resize(static_cast<size_t>(class_number) + 1);
        utf8_class_bytes.resize(static_cast<size_t>(class_number) + 1);
    }
}

bool is_raw_byte(int32_t value) {
    return value >= RAW_BYTE_VALUE && value < RAW_BYTE_VALUE + 256;
}

bool is_named_set(int32_t value) {
    return value >= NAMED_SET_VALUE;
}

// One state on the bytes of the ascending ranges (low, high, low, high, ...).
int32_t byte_set_state(const std::vector<int32_t> &ranges) {
    if (ranges.size() == 2 && ranges[0] == ranges[1])
        return nfa_new_state(ranges[0]);
    auto found = byte_range_classes.find(ranges);
    int32_t class_number;
    if (found != byte_range_classes.end()) {
        class_number = found->second;
    } else {
        class_number = new_char_class();
        for (size_t k = 0; k < ranges.size(); k += 2)
            for (int32_t b = ranges[k]; b <= ranges[k + 1]; ++b)
                add_char_to_class(class_number, b);
        if (opt_use_ecs)
            equiv_split_by_class(class_chars + class_start[class_number], class_len[class_number],
                                 equiv_next, equiv_class_of, charset_size);
        byte_range_classes.emplace(ranges, class_number);
    }
    return nfa_new_state(-class_number);
}

// The pattern's length in bytes grows by the encoded length of the members when they all have
// the same; otherwise the part has a variable length.
void count_set_length(const code_point_set &set, bool has_raw_bytes) {
    int32_t shortest = has_raw_bytes ? 1 : UTF8_MAX_LENGTH + 1, longest = has_raw_bytes ? 1 : 0;
    for (code_point_range r : set) {
        uint8_t bytes[UTF8_MAX_LENGTH];
        shortest = std::min(shortest, encode_utf8(r.first, bytes));
        longest = std::max(longest, encode_utf8(r.last, bytes));
    }
    if (shortest == longest)
        rule_part_length += longest;
    else
        length_is_variable = true;
}

// A code point's set under -i: itself with its case variants, ASCII capitals left out, because
// the generated scanner already reads them as their small letters.
void fold_set(code_point_set &set) {
    if (!opt_case_fold)
        return;
    add_case_variants(set);
    code_point_set folded;
    for (code_point_range r : set) {
        if (r.last < 'A' || r.first > 'Z') {
            folded.push_back(r);
            continue;
        }
        if (r.first < 'A')
            folded.push_back({r.first, 'A' - 1});
        if (r.last > 'Z')
            folded.push_back({'Z' + 1, r.last});
    }
    set = folded;
    normalize_set(set);
}

// The set of a class as it matches: case variants under -i, then the negation.
code_point_set class_points_to_match(int32_t class_number) {
    make_room_for_class(class_number);
    code_point_set set = utf8_class_points[static_cast<size_t>(class_number)];
    fold_set(set);
    if (class_negated[class_number] != 0)
        set = scalar_values_outside(set);
    return set;
}

// The machine of one raw-byte set, a single state on a class of bytes.
int32_t raw_bytes_machine(const code_point_set &bytes) {
    std::vector<int32_t> ranges;
    for (code_point_range r : bytes) {
        ranges.push_back(r.first);
        ranges.push_back(r.last);
    }
    return byte_set_state(ranges);
}

} // namespace

void reset_utf8_classes() {
    utf8_class_points.clear();
    utf8_class_bytes.clear();
    byte_range_classes.clear();
}

int32_t nfa_code_point_set(const code_point_set &set) {
    utf8_automaton a = compile_utf8(set);
    int32_t node_count = static_cast<int32_t>(a.node_edges.size()) - 1;
    std::vector<int32_t> entry(static_cast<size_t>(node_count), 0);
    int32_t end = nfa_new_state(NFA_EPSILON);
    entry[0] = end;
    // Nodes are built in number order, so every edge's target is built before it. The edges of
    // a node that lead to one target become one state on the union of their bytes (the lead
    // bytes of a letter property mostly share a few targets), and a node of k such states is a
    // chain of k - 1 forks, each offering one state and passing on to the next fork.
    for (int32_t n = 1; n < node_count; ++n) {
        std::vector<int32_t> targets;
        std::vector<std::vector<int32_t>> bytes_to; // ascending ranges, one list per target
        for (int32_t e = a.node_edges[static_cast<size_t>(n)];
             e < a.node_edges[static_cast<size_t>(n) + 1]; ++e) {
            const utf8_edge &edge = a.edges[static_cast<size_t>(e)];
            auto at = std::find(targets.begin(), targets.end(), edge.target);
            if (at == targets.end()) {
                targets.push_back(edge.target);
                bytes_to.emplace_back();
                at = targets.end() - 1;
            }
            std::vector<int32_t> &ranges = bytes_to[static_cast<size_t>(at - targets.begin())];
            ranges.push_back(edge.low);
            ranges.push_back(edge.high);
        }
        int32_t head = 0;
        int32_t open_fork = 0;
        for (size_t g = 0; g < targets.size(); ++g) {
            bool last_group = g + 1 == targets.size();
            int32_t step = byte_set_state(bytes_to[g]);
            mkxtion(step, entry[static_cast<size_t>(targets[g])]);
            int32_t link = step;
            if (!last_group) {
                link = nfa_new_state(NFA_EPSILON);
                mkxtion(link, step);
            }
            if (open_fork != 0)
                mkxtion(open_fork, link);
            else
                head = link;
            open_fork = last_group ? 0 : link;
        }
        // A node without edges (the start of the empty set) is a state that leads nowhere.
        entry[static_cast<size_t>(n)] = head != 0 ? head : nfa_new_state(NFA_EPSILON);
    }
    int32_t start = entry[static_cast<size_t>(a.start)];
    nfa_first[start] = end;
    nfa_last[start] = nfa_state_count;
    nfa_final[start] = end;
    return start;
}

bool utf8_add_to_class(int32_t class_number, int32_t first, int32_t last) {
    make_room_for_class(class_number);
    code_point_set &points = utf8_class_points[static_cast<size_t>(class_number)];
    code_point_set &bytes = utf8_class_bytes[static_cast<size_t>(class_number)];
    if (is_named_set(first) || is_named_set(last)) {
        if (first != last) {
            syntax_error("a set cannot end a range in a character class");
            return false;
        }
        add_set(points, named_sets[static_cast<size_t>(first - NAMED_SET_VALUE)]);
        return true;
    }
    // A raw byte below 128 is the ASCII character itself.
    if (is_raw_byte(first) && first - RAW_BYTE_VALUE <= ASCII_LAST)
        first -= RAW_BYTE_VALUE;
    if (is_raw_byte(last) && last - RAW_BYTE_VALUE <= ASCII_LAST)
        last -= RAW_BYTE_VALUE;
    if (is_raw_byte(first) != is_raw_byte(last)) {
        syntax_error("a range in a character class mixes a byte and a character");
        return false;
    }
    if (first > last) {
        syntax_error("negative range in character class");
        return false;
    }
    if (is_raw_byte(first))
        add_set(bytes, {{first - RAW_BYTE_VALUE, last - RAW_BYTE_VALUE}});
    else
        add_set(points, {{first, last}});
    return true;
}

bool utf8_class_is_ascii(int32_t class_number) {
    make_room_for_class(class_number);
    if (!utf8_class_bytes[static_cast<size_t>(class_number)].empty())
        return false;
    code_point_set set = class_points_to_match(class_number);
    return set.empty() || set.back().last <= ASCII_LAST;
}

int32_t utf8_class_machine(int32_t class_number) {
    make_room_for_class(class_number);
    const code_point_set &bytes = utf8_class_bytes[static_cast<size_t>(class_number)];
    if (class_negated[class_number] != 0 && !bytes.empty())
        syntax_error("a negated character class cannot hold a byte");
    code_point_set set = class_points_to_match(class_number);
    count_set_length(set, !bytes.empty());
    int32_t machine = 0;
    if (!set.empty() || bytes.empty())
        machine = nfa_code_point_set(set);
    if (!bytes.empty() && class_negated[class_number] == 0)
        machine = nfa_alternate(machine, raw_bytes_machine(bytes));
    return machine;
}

int32_t utf8_char_machine(int32_t value) {
    if (is_raw_byte(value) && value - RAW_BYTE_VALUE > ASCII_LAST) {
        ++rule_part_length;
        return nfa_new_state(value - RAW_BYTE_VALUE);
    }
    if (is_raw_byte(value))
        value -= RAW_BYTE_VALUE;
    code_point_set set;
    if (is_named_set(value))
        set = named_sets[static_cast<size_t>(value - NAMED_SET_VALUE)];
    else
        set = {{value, value}};
    fold_set(set);
    if (set.size() == 1 && set[0].first == set[0].last) {
        // One code point: its bytes in a row.
        uint8_t bytes[UTF8_MAX_LENGTH];
        int32_t length = encode_utf8(set[0].first, bytes);
        int32_t machine = 0;
        for (int32_t i = 0; i < length; ++i)
            machine = nfa_concat(machine, nfa_new_state(bytes[i]));
        rule_part_length += length;
        return machine;
    }
    count_set_length(set, false);
    return nfa_code_point_set(set);
}

int32_t utf8_any_char_machine() {
    // Every scalar value but the newline; NUL is never a pattern character.
    static const code_point_set any = scalar_values_outside({{'\n', '\n'}});
    count_set_length(any, false);
    return nfa_code_point_set(any);
}

namespace {

// Whether a move on the label begins a character: a byte that is not a UTF-8 continuation byte
// (80-BF), or a class that holds one. A negated class stands for whole characters.
bool label_starts_character(int32_t sym) {
    if (sym > 0)
        return sym < 0x80 || sym > 0xBF;
    int32_t class_number = -sym;
    if (class_negated[class_number] != 0)
        return true;
    const uint16_t *members = class_chars + class_start[class_number];
    for (int32_t i = 0; i < class_len[class_number]; ++i)
        if (members[i] < 0x80 || members[i] > 0xBF)
            return true;
    return false;
}

} // namespace

machine_lengths utf8_machine_lengths(int32_t start, int32_t end) {
    // A depth-first walk that finishes each state after the states it moves to, so that a state's
    // lengths are those of its targets plus its own move; meeting a state still on the walk's
    // stack means a loop, and an unbounded length. The end state's moves, while nothing follows
    // the machine, can only lead back into it. The walk keeps no array as long as the NFA.
    constexpr int32_t UNBOUNDED = -1;
    if (nfa_out1[end] != 0)
        return {UNBOUNDED, UNBOUNDED, UNBOUNDED, UNBOUNDED};
    std::unordered_map<int32_t, machine_lengths> done;
    std::unordered_map<int32_t, bool> on_stack;
    std::vector<std::pair<int32_t, bool>> stack{{start, false}};
    bool looped = false;
    while (!stack.empty() && !looped) {
        auto [state, targets_done] = stack.back();
        stack.pop_back();
        if (!targets_done) {
            if (done.count(state) != 0)
                continue;
            if (on_stack[state]) {
                looped = true;
                break;
            }
            on_stack[state] = true;
            stack.push_back({state, true});
            if (state != end)
                for (int32_t target : {nfa_out1[state], nfa_out2[state]})
                    if (target != 0 && done.count(target) == 0)
                        stack.push_back({target, false});
            continue;
        }
        on_stack[state] = false;
        machine_lengths lengths{0, 0, 0, 0};
        bool first = true;
        for (int32_t target : {nfa_out1[state], nfa_out2[state]}) {
            if (target == 0 || state == end)
                continue;
            const machine_lengths &next = done[target];
            if (first) {
                lengths = next;
                first = false;
            } else {
                lengths.shortest_bytes = std::min(lengths.shortest_bytes, next.shortest_bytes);
                lengths.longest_bytes = std::max(lengths.longest_bytes, next.longest_bytes);
                lengths.fewest_characters =
                    std::min(lengths.fewest_characters, next.fewest_characters);
                lengths.most_characters = std::max(lengths.most_characters, next.most_characters);
            }
        }
        if (nfa_sym[state] != NFA_EPSILON) {
            int32_t starts = label_starts_character(nfa_sym[state]) ? 1 : 0;
            ++lengths.shortest_bytes;
            ++lengths.longest_bytes;
            lengths.fewest_characters += starts;
            lengths.most_characters += starts;
        }
        done[state] = lengths;
    }
    if (looped)
        return {UNBOUNDED, UNBOUNDED, UNBOUNDED, UNBOUNDED};
    return done[start];
}
