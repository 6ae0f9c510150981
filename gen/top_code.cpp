// The %top{ ... } blocks of section 1: code the specification wants before anything else in the
// generated file (#include lines that must come first, feature macros), and in the -H header
// too. The read ahead of the specification finds them before the prolog is written; the
// specification scanner asks where each one ends, so that it skips the same lines. Owns
// top_blocks. Entry points: add_top_block, top_block_end, write_top_blocks.
#include <string>
#include <vector>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"

namespace {

struct top_block {
    std::string text;
    int32_t first_line; // the line of "%top{"
    int32_t last_line;  // the line of the closing "}"
};

std::vector<top_block> top_blocks;

} // namespace

void clear_top_blocks() {
    top_blocks.clear();
}

void add_top_block(const char *text, size_t length, int32_t first_line, int32_t last_line) {
    top_blocks.push_back({std::string(text, length), first_line, last_line});
}

int32_t top_block_end(int32_t first_line) {
    for (const top_block &block : top_blocks)
        if (block.first_line == first_line)
            return block.last_line;
    return first_line;
}

// To the generated file each block comes with a line directive to its first line, and the
// file's own numbering resumes after the last; the header takes the text alone.
void write_top_blocks(FILE *stream) {
    if (top_blocks.empty())
        return;
    int32_t current_line = line_number;
    for (const top_block &block : top_blocks) {
        line_number = block.first_line + 1;
        if (stream == scanner_output) {
            write_line_directive(stream);
            output_bytes(block.text.data(), block.text.size());
        } else {
            std::fwrite(block.text.data(), 1, block.text.size(), stream);
        }
    }
    line_number = current_line;
    if (stream == scanner_output)
        write_return_directive();
}
