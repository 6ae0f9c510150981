// The Unicode properties of -U patterns: general categories and scripts by name, and the simple
// case folding, read from the generated tables (unicode_tables.inc, made by make_tables.py).
// Keeps no state. Entry points: unicode_data_version, find_unicode_property, simple_case_fold,
// add_case_variants.
#include <algorithm>
#include <cstring>
#include <string>

#include "unicode/unicode.h"

namespace unicode_tables {

struct property_name {
    const char *name;
    int32_t property;
};
struct case_fold_pair {
    int32_t code_point, folded;
};

#include "unicode/unicode_tables.inc"

} // namespace unicode_tables

namespace {

using namespace unicode_tables;

// The loose form of a property name: letters in lower case, spaces, hyphens and underscores
// dropped, as the names in the tables are stored.
std::string loose_name(const char *name) {
    std::string loose;
    for (; *name != '\0'; ++name) {
        char c = *name;
        if (c == ' ' || c == '-' || c == '_')
            continue;
        loose += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return loose;
}

} // namespace

const char *unicode_data_version() {
    return unicode_data_version_text;
}

bool find_unicode_property(const char *name, code_point_set &members) {
    std::string key = loose_name(name);
    const property_name *end = std::end(property_names);
    const property_name *found = std::lower_bound(
        std::begin(property_names), end, key,
        [](const property_name &entry, const std::string &k) { return k.compare(entry.name) > 0; });
    if (found == end || key != found->name)
        return false;
    members.assign(property_ranges + property_first[found->property],
                   property_ranges + property_first[found->property + 1]);
    return true;
}

int32_t simple_case_fold(int32_t code_point) {
    const case_fold_pair *end = std::end(case_folds);
    const case_fold_pair *found =
        std::lower_bound(std::begin(case_folds), end, code_point,
                         [](const case_fold_pair &p, int32_t cp) { return p.code_point < cp; });
    return found != end && found->code_point == code_point ? found->folded : code_point;
}

// A code point's case variants are all code points with the same folding. The folded forms of
// the members are gathered first; every pair whose folded form is among them then joins the set,
// with that folded form.
void add_case_variants(code_point_set &set) {
    code_point_set targets;
    for (const case_fold_pair &p : case_folds)
        if (set_contains(set, p.code_point) || set_contains(set, p.folded))
            targets.push_back({p.folded, p.folded});
    normalize_set(targets);
    code_point_set variants;
    for (const case_fold_pair &p : case_folds)
        if (set_contains(targets, p.folded))
            variants.push_back({p.code_point, p.code_point});
    add_set(variants, targets);
    add_set(set, variants);
}
