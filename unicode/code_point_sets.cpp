// Sets of code points as sorted ranges: normalizing, membership, union and the complement over
// the scalar values. Keeps no state. Entry points: normalize_set, set_contains, add_set,
// scalar_values_outside.
#include <algorithm>

#include "unicode/unicode.h"

void normalize_set(code_point_set &set) {
    std::sort(set.begin(), set.end(), [](const code_point_range &a, const code_point_range &b) {
        return a.first < b.first;
    });
    size_t kept = 0;
    for (const code_point_range &r : set) {
        if (r.first > r.last)
            continue;
        // Ranges that overlap or touch become one, so that equal sets have equal forms.
        if (kept > 0 && r.first <= set[kept - 1].last + 1)
            set[kept - 1].last = std::max(set[kept - 1].last, r.last);
        else
            set[kept++] = r;
    }
    set.resize(kept);
}

bool set_contains(const code_point_set &set, int32_t code_point) {
    auto above =
        std::upper_bound(set.begin(), set.end(), code_point,
                         [](int32_t cp, const code_point_range &r) { return cp < r.first; });
    return above != set.begin() && code_point <= (above - 1)->last;
}

void add_set(code_point_set &set, const code_point_set &more) {
    set.insert(set.end(), more.begin(), more.end());
    normalize_set(set);
}

code_point_set scalar_values_outside(const code_point_set &set) {
    code_point_set outside;
    int32_t next = 1;
    auto add_gap = [&outside](int32_t first, int32_t last) {
        if (first <= last)
            outside.push_back({first, last});
    };
    for (const code_point_range &r : set) {
        add_gap(next, r.first - 1);
        next = std::max(next, r.last + 1);
    }
    add_gap(next, MAX_CODE_POINT);
    // The surrogates are cut out of whichever gap holds them.
    code_point_set result;
    for (const code_point_range &r : outside) {
        if (r.last < SURROGATE_FIRST || r.first > SURROGATE_LAST) {
            result.push_back(r);
            continue;
        }
        if (r.first < SURROGATE_FIRST)
            result.push_back({r.first, SURROGATE_FIRST - 1});
        if (r.last > SURROGATE_LAST)
            result.push_back({SURROGATE_LAST + 1, r.last});
    }
    return result;
}
