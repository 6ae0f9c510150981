// The specification scanner's engine: longest match over the compressed tables that qarn made
// from scanner.l (scan_tables.inc), on a buffer filled by raw reads of input_file's descriptor
// that grows as tokens and push-backs need. Owns the buffer, the recorded states and the engine
// state of scanner.h.
// Entry points: scan_token, push_back_char; give_back, begin_condition and fail_scanner for the
// rule actions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "scanner/scan_internal.h"
#include "scanner/scanner.h"
#include "support/run_state.h"
#include "support/support.h"

uint8_t *scan_buffer;
int16_t *state_buffer;
int32_t scan_capacity;
int32_t scan_pos, token_start, buffer_end;
char *token_text;
int32_t token_length;
uint8_t held_char;
bool end_of_input_seen;
int32_t start_state;
bool scanner_ready;
bool token_at_line_start;
bool line_start_forced;

namespace scan_tables {
#include "scanner/scan_tables.inc"
} // namespace scan_tables

namespace {

using namespace scan_tables;

// The pushed-back definitions still in the buffer, the newest last; a later one may lie over an
// earlier one's positions (a reference inside a definition), and then it is the one read there.
struct definition_region {
    int32_t start, end, line;
};
std::vector<definition_region> regions;
// The definition lines of the current token and of the token delivered before it.
int32_t token_origin_line, previous_origin_line;

void shift_regions(int32_t distance) {
    for (definition_region &r : regions) {
        r.start += distance;
        r.end += distance;
    }
}

// The definition that the token starting at position comes from, 0 for none; regions that end
// before it are done.
int32_t origin_of(int32_t position) {
    std::erase_if(regions, [position](const definition_region &r) { return r.end <= position; });
    for (auto r = regions.rbegin(); r != regions.rend(); ++r)
        if (r->start <= position && position < r->end)
            return r->line;
    return 0;
}

constexpr int32_t table_size(const auto &table) {
    return static_cast<int32_t>(sizeof table / sizeof table[0]);
}

// The walk of match_token reads inside the tables only if every row lies inside nxt/chk for
// every class, every default chain ends at the jam state (which owns every class, so its own
// default is never taken), and every next state has an accepting entry that is a rule number
// or 0: the start states, marked -2, are never entered by a transition. Every rule number has
// its action's tag in rule_action.
constexpr bool tables_are_consistent() {
    constexpr int32_t last_state = table_size(base) - 1;
    constexpr int32_t highest_class = table_size(meta_table) - 1;
    if (table_size(def) != table_size(base) || table_size(nxt) != table_size(chk) ||
        table_size(accept_table) != YY_JAM + 1 || YY_TEMPLATE != YY_JAM + 1)
        return false;
    for (int32_t s = 1; s <= last_state; ++s) {
        if (base[s] < 0 || base[s] + highest_class >= table_size(chk))
            return false;
        if (s != YY_JAM && (def[s] < 1 || def[s] > last_state))
            return false;
    }
    for (int32_t c = 1; c <= highest_class; ++c)
        if (chk[base[YY_JAM] + c] != YY_JAM || meta_table[c] > highest_class)
            return false;
    for (int32_t p = 1; p < table_size(nxt); ++p)
        if (nxt[p] < 1 || nxt[p] > YY_JAM || accept_table[nxt[p]] < 0)
            return false;
    for (uint8_t c : ec_table)
        if (c > highest_class)
            return false;
    for (int8_t rule : accept_table)
        if (rule >= table_size(rule_action))
            return false;
    return true;
}
static_assert(tables_are_consistent(), "scan_tables.inc does not describe a usable automaton");

// Bytes above the highest code the tables cover (the delete character) are looked up as its
// class; the rule actions report them and replace them before any other use.
constexpr int32_t highest_table_code = table_size(ec_table) - 1;
constexpr int32_t high_byte_class = ec_table[highest_table_code];

// Makes the text from token_start to scan_pos the current token, NUL-terminated in the buffer
// while its action runs; the character it covers is kept in held_char.
void set_token() {
    token_text = reinterpret_cast<char *>(scan_buffer + token_start);
    token_length = scan_pos - token_start + 1;
    held_char = scan_buffer[scan_pos + 1];
    scan_buffer[scan_pos + 1] = '\0';
}

void restore_held_char() {
    token_text[token_length] = static_cast<char>(held_char);
}

// Doubles both buffers; the text keeps its positions. The token's text is set again by the
// caller, since it pointed into the old buffer.
void grow_buffers() {
    if (scan_capacity > INT32_MAX / 4)
        internal_error("specification token too long for the scan buffer");
    scan_capacity *= 2;
    resize_typed(scan_buffer, scan_capacity + 2);
    resize_typed(state_buffer, scan_capacity);
}

void start_engine() {
    if (scan_buffer == nullptr) {
        scan_capacity = SCAN_INITIAL_CAPACITY;
        scan_buffer = allocate_typed<uint8_t>(scan_capacity + 2);
        state_buffer = allocate_typed<int16_t>(scan_capacity);
    }
    buffer_end = scan_pos = token_length = 0;
    scan_buffer[0] = '\n';
    held_char = '\n';
    token_text = reinterpret_cast<char *>(scan_buffer);
    end_of_input_seen = false;
    start_state = 1;
    line_start_forced = false;
    regions.clear();
    token_origin_line = previous_origin_line = 0;
    scanner_ready = true;
}

// One raw read after scan_pos; false when the input has ended.
bool read_input() {
    ssize_t got = read(fileno(input_file), scan_buffer + scan_pos + 1, SCAN_READ_SIZE);
    if (got < 0)
        fail_scanner("read() in qarn scanner failed");
    if (got > 0) {
        buffer_end += static_cast<int32_t>(got);
        return true;
    }
    if (end_of_input_seen)
        fail_scanner("qarn scanner saw EOF twice - shouldn't happen");
    end_of_input_seen = true;
    return false;
}

// More input at scan_pos == buffer_end; false at the end of the input. A buffer filled past its
// middle first moves the unfinished token to the front, and grows while the token alone fills
// half of it, so that a read of SCAN_READ_SIZE bytes always fits behind it with room for the NUL
// after the token.
bool refill() {
    if (buffer_end >= scan_capacity / 2 - 1) {
        int32_t n = buffer_end - token_start;
        if (n >= 0) {
            std::memmove(scan_buffer, scan_buffer + token_start, static_cast<size_t>(n + 1));
            std::memmove(state_buffer, state_buffer + token_start,
                         static_cast<size_t>(n + 1) * sizeof state_buffer[0]);
        }
        shift_regions(-token_start);
        token_start = 0;
        buffer_end = n;
        while (n >= scan_capacity / 2 - 1)
            grow_buffers();
        scan_pos = buffer_end;
        // A push-back can leave the buffer filled past its middle after the input has ended;
        // the input is not read again then.
        if (end_of_input_seen)
            return false;
        return read_input();
    }
    if (end_of_input_seen)
        return false;
    return read_input();
}

// Finds the longest prefix of the input that a rule matches and returns the rule's action
// (END_OF_INPUT when the input has ended), with the token set. The states reached are recorded
// per position, so backing up from the jam is a walk back to the last accepting one.
scan_action match_token() {
    restore_held_char();
    // scan_pos is -1 when a token that a refill had moved to the front is given back whole (the
    // newline of ACTION_START_AT_NEWLINE) or after the input ended behind an empty moved token.
    // The character before is gone then; no rule of the conditions that can follow depends on it.
    bool at_line_start = line_start_forced || (scan_pos >= 0 && scan_buffer[scan_pos] == '\n');
    line_start_forced = false;
    token_at_line_start = at_line_start;
    int32_t s = start_state + (at_line_start ? 1 : 0);
    token_start = scan_pos + 1;
    token_origin_line = origin_of(token_start);
    bool reached_end = false;
    for (;;) {
        if (scan_pos == buffer_end && !refill()) {
            reached_end = true;
            break;
        }
        uint8_t ch = scan_buffer[++scan_pos];
        int32_t c = ch <= highest_table_code ? ec_table[ch] : high_byte_class;
        if (c == 0) {
            s = YY_JAM;
        } else {
            while (chk[base[s] + c] != s) {
                s = def[s];
                if (s >= YY_TEMPLATE)
                    c = meta_table[c];
            }
            s = nxt[base[s] + c];
        }
        state_buffer[scan_pos] = static_cast<int16_t>(s);
        if (s == YY_JAM)
            break;
    }
    if (reached_end && token_start > buffer_end) {
        set_token();
        return rule_action[0];
    }
    if (!reached_end)
        --scan_pos;
    for (; scan_pos >= token_start; --scan_pos)
        if (accept_table[state_buffer[scan_pos]] != 0)
            break;
    if (scan_pos < token_start)
        fail_scanner("no match in qarn scanner - possible NULL in input");
    set_token();
    return rule_action[accept_table[state_buffer[scan_pos]]];
}

} // namespace

void fail_scanner(const char *message) {
    write_held_messages();
    if (opt_gnu_messages)
        std::fputs("qarn: error: ", stderr);
    std::fputs(message, stderr);
    std::fputc('\n', stderr);
    terminate_run(1); // removes the temporary files, as every other failure does
}

void add_definition_region(int32_t start, int32_t end, int32_t line) {
    regions.push_back({start, end, line});
}

void begin_condition(int32_t condition) {
    start_state = 2 * condition + 1;
}

void give_back(int32_t n) {
    restore_held_char();
    scan_pos = token_start + n - 1;
    set_token();
}

int32_t peek_after_token() {
    restore_held_char();
    int32_t next = -1;
    if (scan_pos < buffer_end || refill())
        next = scan_buffer[scan_pos + 1];
    set_token();
    return next;
}

void extend_token() {
    restore_held_char();
    if (scan_pos < buffer_end || refill())
        ++scan_pos;
    set_token();
}

void push_back_char(int32_t ch) {
    restore_held_char();
    if (scan_pos <= 0) {
        // No room in front: move the buffered text up so that it ends at the top, in a buffer
        // grown first when the text reaches the top already. (scan_pos is -1 when the token at
        // the front was given back whole.)
        if (buffer_end >= scan_capacity - 1)
            grow_buffers();
        int32_t shift = scan_capacity - 1 - buffer_end;
        std::memmove(scan_buffer + shift, scan_buffer, static_cast<size_t>(buffer_end + 1));
        std::memmove(state_buffer + shift, state_buffer,
                     static_cast<size_t>(buffer_end + 1) * sizeof state_buffer[0]);
        scan_pos += shift;
        token_start += shift;
        buffer_end += shift;
        shift_regions(shift);
    }
    scan_buffer[scan_pos--] = static_cast<uint8_t>(ch);
    set_token();
}

int32_t scan_token() {
    if (!scanner_ready)
        start_engine();
    // A scanner action's messages are about the token it reads; the parser's, made when it has
    // read the next token, are about the one before, whose definition line they name.
    for (;;) {
        scan_action action = match_token();
        definition_line = token_origin_line;
        int32_t token = run_rule_action(action);
        if (token != NO_TOKEN) {
            definition_line = token > 0 ? previous_origin_line : 0;
            previous_origin_line = token_origin_line;
            return token;
        }
    }
}
