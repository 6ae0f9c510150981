// POSIX bracket classes ([:alpha:] and the rest) with their meaning in the C library's "C"
// locale: sets of ASCII characters, the same in every character mode. Keeps no state.
// Entry points: find_posix_class, posix_class_members.
#include <cstring>

#include "unicode/unicode.h"

namespace {

struct posix_class {
    const char *name;
    code_point_set members;
};

// Numbered from 1 in this order. Code 0 is never a pattern character, so cntrl starts at 1.
const posix_class posix_classes[] = {
    {"alpha", {{'A', 'Z'}, {'a', 'z'}}},
    {"digit", {{'0', '9'}}},
    {"alnum", {{'0', '9'}, {'A', 'Z'}, {'a', 'z'}}},
    {"upper", {{'A', 'Z'}}},
    {"lower", {{'a', 'z'}}},
    {"space", {{'\t', '\r'}, {' ', ' '}}},
    {"blank", {{'\t', '\t'}, {' ', ' '}}},
    {"punct", {{'!', '/'}, {':', '@'}, {'[', '`'}, {'{', '~'}}},
    {"print", {{' ', '~'}}},
    {"graph", {{'!', '~'}}},
    {"cntrl", {{1, 31}, {127, 127}}},
    {"xdigit", {{'0', '9'}, {'A', 'F'}, {'a', 'f'}}},
};

constexpr int32_t POSIX_CLASS_COUNT = static_cast<int32_t>(std::size(posix_classes));

} // namespace

int32_t find_posix_class(const char *name) {
    for (int32_t i = 0; i < POSIX_CLASS_COUNT; ++i)
        if (std::strcmp(posix_classes[i].name, name) == 0)
            return i + 1;
    return 0;
}

const code_point_set &posix_class_members(int32_t posix_class) {
    return posix_classes[posix_class - 1].members;
}
