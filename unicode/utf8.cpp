// UTF-8: encoding and decoding of scalar values, and the compilation of a code-point set into a
// minimal acyclic automaton over bytes. Each range is split until every piece is a product of
// byte ranges (one encoded length, whole continuation-byte blocks); the pieces, in ascending
// order, go into a trie, which shares their prefixes; merging the trie's equal subtrees then
// shares their suffixes. Keeps no state. Entry points: encode_utf8, decode_utf8, compile_utf8.
#include <algorithm>
#include <map>

#include "unicode/unicode.h"

namespace {

// The highest code point of each encoded length.
constexpr int32_t LENGTH_LIMITS[UTF8_MAX_LENGTH] = {0x7F, 0x7FF, 0xFFFF, MAX_CODE_POINT};

constexpr int32_t CONTINUATION_BITS = 6;

bool is_continuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// One piece of a range: its bytes at position i run from low[i] to high[i], independently.
struct byte_sequence {
    int32_t length;
    uint8_t low[UTF8_MAX_LENGTH], high[UTF8_MAX_LENGTH];
};

// Splits first..last (no surrogates inside) into byte sequences, lowest first. A range is cut
// where the encoded length changes, then wherever its ends do not fill a whole block of
// continuation bytes, until both ends encode to byte ranges that every value between them fills.
void split_range(int32_t first, int32_t last, std::vector<byte_sequence> &pieces) {
    std::vector<code_point_range> pending = {{first, last}};
    while (!pending.empty()) {
        code_point_range r = pending.back();
        pending.pop_back();
        bool cut = false;
        for (int32_t limit : LENGTH_LIMITS) {
            if (r.first <= limit && r.last > limit) {
                pending.push_back({limit + 1, r.last});
                pending.push_back({r.first, limit});
                cut = true;
                break;
            }
        }
        // A range of one-byte forms is one byte range as it stands.
        for (int32_t i = 1; i < UTF8_MAX_LENGTH && !cut && r.last > LENGTH_LIMITS[0]; ++i) {
            int32_t block = (1 << (CONTINUATION_BITS * i)) - 1;
            if ((r.first & ~block) == (r.last & ~block))
                continue;
            if ((r.first & block) != 0) {
                pending.push_back({(r.first | block) + 1, r.last});
                pending.push_back({r.first, r.first | block});
                cut = true;
            } else if ((r.last & block) != block) {
                pending.push_back({r.last & ~block, r.last});
                pending.push_back({r.first, (r.last & ~block) - 1});
                cut = true;
            }
        }
        if (cut)
            continue;
        byte_sequence piece{};
        piece.length = encode_utf8(r.first, piece.low);
        encode_utf8(r.last, piece.high);
        pieces.push_back(piece);
    }
}

// The trie of the pieces: node 0 is the common end of every piece.
struct trie_node {
    std::vector<utf8_edge> edges; // targets are trie nodes
};

void insert_piece(std::vector<trie_node> &trie, const byte_sequence &piece) {
    int32_t node = 1;
    for (int32_t i = 0; i < piece.length; ++i) {
        bool last_byte = i == piece.length - 1;
        std::vector<utf8_edge> &edges = trie[static_cast<size_t>(node)].edges;
        // Pieces come in ascending order, so a shared prefix can only continue the newest edge.
        if (!last_byte && !edges.empty() && edges.back().low == piece.low[i] &&
            edges.back().high == piece.high[i] && edges.back().target != 0) {
            node = edges.back().target;
            continue;
        }
        int32_t target = 0;
        if (!last_byte) {
            target = static_cast<int32_t>(trie.size());
            trie.emplace_back();
        }
        trie[static_cast<size_t>(node)].edges.push_back({piece.low[i], piece.high[i], target});
        node = target;
    }
}

// Numbers the trie's subtrees bottom-up, giving equal subtrees one node of the result.
struct minimizer {
    const std::vector<trie_node> &trie;
    utf8_automaton &result;
    std::map<std::vector<int32_t>, int32_t> known; // edge list (low, high, target)* -> node

    int32_t number(int32_t trie_index) {
        std::vector<int32_t> key;
        for (const utf8_edge &e : trie[static_cast<size_t>(trie_index)].edges) {
            key.push_back(e.low);
            key.push_back(e.high);
            key.push_back(e.target == 0 ? 0 : number(e.target));
        }
        auto found = known.find(key);
        if (found != known.end())
            return found->second;
        int32_t node = static_cast<int32_t>(result.node_edges.size()) - 1;
        for (size_t k = 0; k < key.size(); k += 3)
            result.edges.push_back(
                {static_cast<uint8_t>(key[k]), static_cast<uint8_t>(key[k + 1]), key[k + 2]});
        result.node_edges.push_back(static_cast<int32_t>(result.edges.size()));
        known.emplace(std::move(key), node);
        return node;
    }
};

} // namespace

int32_t encode_utf8(int32_t code_point, uint8_t bytes[UTF8_MAX_LENGTH]) {
    auto cp = static_cast<uint32_t>(code_point);
    if (cp <= 0x7F) {
        bytes[0] = static_cast<uint8_t>(cp);
        return 1;
    }
    int32_t length = cp <= 0x7FF ? 2 : cp <= 0xFFFF ? 3 : 4;
    constexpr uint8_t lead_marks[UTF8_MAX_LENGTH + 1] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int32_t i = length - 1; i > 0; --i) {
        bytes[i] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
        cp >>= CONTINUATION_BITS;
    }
    bytes[0] = static_cast<uint8_t>(lead_marks[length] | cp);
    return length;
}

int32_t utf8_length_of_lead(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

int32_t decode_utf8(const uint8_t *text, int32_t length, int32_t &code_point) {
    if (length < 1)
        return 0;
    uint8_t lead = text[0];
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    }
    // A continuation byte, an overlong two-byte lead (C0, C1) or a lead above U+10FFFF (F5 up).
    int32_t needed = utf8_length_of_lead(lead);
    if (needed == 1 || length < needed)
        return 0;
    constexpr uint8_t lead_value_masks[UTF8_MAX_LENGTH + 1] = {0, 0, 0x1F, 0x0F, 0x07};
    int32_t value = lead & lead_value_masks[needed];
    for (int32_t i = 1; i < needed; ++i) {
        if (!is_continuation(text[i]))
            return 0;
        value = (value << CONTINUATION_BITS) | (text[i] & 0x3F);
    }
    // Overlong forms decode below the first value of their length.
    if (value <= LENGTH_LIMITS[needed - 2] || value > MAX_CODE_POINT ||
        (value >= SURROGATE_FIRST && value <= SURROGATE_LAST))
        return 0;
    code_point = value;
    return needed;
}

utf8_automaton compile_utf8(const code_point_set &set) {
    std::vector<byte_sequence> pieces;
    for (code_point_range r : set) {
        if (r.first < 0)
            r.first = 0;
        if (r.last > MAX_CODE_POINT)
            r.last = MAX_CODE_POINT;
        if (r.first < SURROGATE_FIRST)
            split_range(r.first, std::min(r.last, SURROGATE_FIRST - 1), pieces);
        if (r.last > SURROGATE_LAST)
            split_range(std::max(r.first, SURROGATE_LAST + 1), r.last, pieces);
    }
    // Trie node 0 is the end of every piece and node 1 the root.
    std::vector<trie_node> trie(2);
    for (const byte_sequence &piece : pieces)
        insert_piece(trie, piece);
    utf8_automaton result;
    result.node_edges = {0, 0}; // node 0, the end, has no edges
    if (trie[1].edges.empty()) {
        // The empty set: a start without edges that is not the end, so nothing is matched.
        result.node_edges.push_back(0);
        result.start = 1;
        return result;
    }
    minimizer numbering{trie, result, {}};
    numbering.known.emplace(std::vector<int32_t>{}, 0);
    result.start = numbering.number(1);
    return result;
}
