// The skeleton as the assembly reads it: the whole file, read once, divided into named sections
// by its "%%" lines. A marker line "%% name ..." begins the section of that name, which runs to
// the next marker line or to the end of the file; the first blank, tab or ';' after the name
// ends it, and the rest of the line is a comment. Text before the first marker is the
// skeleton's own note and is never copied. Every section qarn needs must be there, once, and no
// other: a skeleton that breaks this ends the run naming the file and the section, before
// anything of it is copied. Reads skeleton_file and skeleton_path (support/); owns the loaded
// text. Entry points: load_skeleton, copy_skeleton_section, reset_skeleton.
#include <cstdio>
#include <string>

#include "gen/gen.h"
#include "gen/gen_internal.h"
#include "support/run_state.h"
#include "support/support.h"

namespace {

// The names of the sections, in the order of skeleton_section.
constexpr const char *SECTION_NAMES[] = {"interface", "tables",   "routines",
                                         "matcher",   "dispatch", "closing"};
constexpr int32_t SECTION_COUNT = sizeof SECTION_NAMES / sizeof SECTION_NAMES[0];
static_assert(SECTION_COUNT == static_cast<int32_t>(skeleton_section::closing) + 1);

// The loaded skeleton, and where each section's text begins and ends in it (begin -1: absent).
std::string skeleton_text;
int64_t section_begin[SECTION_COUNT];
int64_t section_end[SECTION_COUNT];

// Reads the whole file; a NUL in it is a byte like any other.
std::string read_whole_file(FILE *stream) {
    std::string text;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        text.append(block, got);
    return text;
}

[[noreturn]] void skeleton_error(int64_t line, const char *what, const std::string &name) {
    std::string message = "skeleton " + std::string(skeleton_path != nullptr ? skeleton_path : "");
    message += line > 0 ? ", line " + std::to_string(line) + ": " : std::string(" ");
    message += what;
    if (!name.empty())
        message += " \"" + name + "\"";
    fatal_error(message.c_str());
}

// The section a marker line names, from the text after its "%%"; -1 for a name qarn does not use.
int32_t section_named(const std::string &name) {
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        if (name == SECTION_NAMES[k])
            return k;
    return -1;
}

} // namespace

void reset_skeleton() {
    skeleton_text.clear();
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        section_begin[k] = section_end[k] = -1;
}

void load_skeleton() {
    reset_skeleton();
    skeleton_text = read_whole_file(skeleton_file);
    const std::string &text = skeleton_text;
    int32_t open_section = -1;
    int64_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t line_end = text.find('\n', at);
        size_t next = line_end == std::string::npos ? text.size() : line_end + 1;
        ++line;
        if (text.compare(at, 2, "%%") == 0) {
            size_t name_start = text.find_first_not_of(" \t", at + 2);
            size_t name_end = text.find_first_of(" \t;\r\n", name_start);
            if (name_end == std::string::npos)
                name_end = text.size();
            std::string name = name_start == std::string::npos || name_start >= name_end
                                   ? std::string()
                                   : text.substr(name_start, name_end - name_start);
            if (name.empty())
                skeleton_error(line, "a \"%%\" line that names no section", "");
            int32_t section = section_named(name);
            if (section < 0)
                skeleton_error(line, "unknown section", name);
            if (section_begin[section] >= 0)
                skeleton_error(line, "second section", name);
            if (open_section >= 0)
                section_end[open_section] = static_cast<int64_t>(at);
            section_begin[section] = static_cast<int64_t>(next);
            open_section = section;
        }
        at = next;
    }
    if (open_section >= 0)
        section_end[open_section] = static_cast<int64_t>(text.size());
    for (int32_t k = 0; k < SECTION_COUNT; ++k)
        if (section_begin[k] < 0)
            skeleton_error(0, "has no section", SECTION_NAMES[k]);
}

void copy_skeleton_section(skeleton_section section) {
    auto k = static_cast<int32_t>(section);
    if (section_begin[k] < 0)
        internal_error("skeleton section copied before the skeleton was loaded");
    output_bytes(skeleton_text.data() + section_begin[k],
                 static_cast<size_t>(section_end[k] - section_begin[k]));
}
