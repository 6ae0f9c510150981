#!/usr/bin/env python3
"""Makes unicode/unicode_tables.inc, the Unicode data of -U scanners, from the Unicode Character
Database files that Debian's unicode-data package installs in /usr/share/unicode:

    UnicodeData.txt            general category of every assigned code point
    Scripts.txt                script of every code point (the rest is Unknown)
    CaseFolding.txt            simple case folding (statuses C and S)
    PropertyValueAliases.txt   short and long names of the categories and scripts

    make_tables.py [OUTPUT] [--ucd DIR]

OUTPUT defaults to unicode/unicode_tables.inc beside this script, DIR to /usr/share/unicode.
Every property is written as its sorted list of disjoint code-point ranges; names are looked up
loosely (case, spaces, hyphens and underscores ignored), so each name is stored in that form.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "unicode_tables.inc")
DEFAULT_UCD = "/usr/share/unicode"
MAX_CODE_POINT = 0x10FFFF
RANGES_PER_LINE = 4


def fail(message):
    sys.stderr.write("make_tables: %s\n" % message)
    sys.exit(1)


def read_lines(ucd, name):
    path = os.path.join(ucd, name)
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except OSError as e:
        fail("cannot read %s: %s" % (path, e))


def file_version(lines, name):
    match = re.match(r"# %s-(\d+\.\d+\.\d+)\.txt" % re.escape(name), lines[0])
    if not match:
        fail("%s.txt does not start with its version line" % name)
    return match.group(1)


def data_fields(lines):
    for line in lines:
        line = line.split("#", 1)[0].strip()
        if line:
            yield [field.strip() for field in line.split(";")]


def code_point_span(field):
    first, _, last = field.partition("..")
    return int(first, 16), int(last or first, 16)


def to_ranges(points):
    """Sorted disjoint ranges, adjacent ones merged, of a set of code points."""
    ranges = []
    for cp in sorted(points):
        if ranges and ranges[-1][1] == cp - 1:
            ranges[-1][1] = cp
        else:
            ranges.append([cp, cp])
    return ranges


def merge_spans(spans):
    ranges = []
    for first, last in sorted(spans):
        if ranges and first <= ranges[-1][1] + 1:
            ranges[-1][1] = max(ranges[-1][1], last)
        else:
            ranges.append([first, last])
    return ranges


def complement(ranges):
    result, next_first = [], 0
    for first, last in ranges:
        if first > next_first:
            result.append([next_first, first - 1])
        next_first = last + 1
    if next_first <= MAX_CODE_POINT:
        result.append([next_first, MAX_CODE_POINT])
    return result


def general_categories(lines):
    """Spans per two-letter category; a <..., First> line and its <..., Last> line give a span."""
    spans, open_first = {}, None
    for fields in data_fields(lines):
        cp, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            open_first = cp
            continue
        first = open_first if name.endswith(", Last>") else cp
        open_first = None
        spans.setdefault(category, []).append((first, cp))
    categories = {c: merge_spans(s) for c, s in spans.items()}
    assigned = merge_spans([span for s in spans.values() for span in s])
    categories["Cn"] = complement(assigned)
    return categories


def scripts(lines):
    spans = {}
    for fields in data_fields(lines):
        spans.setdefault(fields[1], []).append(code_point_span(fields[0]))
    result = {s: merge_spans(v) for s, v in spans.items()}
    result["Unknown"] = complement(merge_spans([x for v in spans.values() for x in v]))
    return result


def simple_case_folding(lines):
    pairs = []
    for fields in data_fields(lines):
        if fields[1] in ("C", "S"):
            pairs.append((int(fields[0], 16), int(fields[2], 16)))
    return sorted(pairs)


def loose_name(name):
    return re.sub(r"[ _-]", "", name).lower()


def property_aliases(lines, categories, script_ranges):
    """(names, ranges) per property: the categories, their one-letter groups and the scripts."""
    properties = []
    for line in lines:
        if not line.startswith("gc ;") and not line.startswith("sc ;"):
            continue
        body, _, comment = line.partition("#")
        fields = [f.strip() for f in body.split(";")]
        kind, names = fields[0], fields[1:]
        if kind == "gc":
            parts = [p.strip() for p in comment.split("|")] if "|" in comment else [names[0]]
            spans = [tuple(r) for p in parts for r in categories.get(p, [])]
        else:
            spans = [tuple(r) for r in script_ranges.get(names[1], [])]
            if not spans and names[1] not in script_ranges:
                continue  # a script name reserved in the aliases with no code points yet
        properties.append((names, merge_spans(spans)))
    return properties


def write_tables(output, version, properties, folds):
    out = []
    out.append("// Unicode data of -U scanners: the general categories, the scripts and the simple")
    out.append("// case folding of the Unicode Character Database %s. Generated by" % version)
    out.append("// unicode/make_tables.py from Debian's unicode-data files; do not edit.")
    out.append("// tests/unicode/test_tables_current.py fails when they no longer match the script.")
    out.append("// Included by unicode/properties.cpp inside its namespace unicode_tables.")
    out.append("")
    out.append('constexpr char unicode_data_version_text[] = "%s";' % version)
    out.append("")
    out.append("// The ranges of property n are property_ranges[property_first[n] ..")
    out.append("// property_first[n + 1] - 1], ascending, disjoint and never adjacent.")
    out.append("constexpr code_point_range property_ranges[] = {")
    firsts, count = [], 0
    for _, ranges in properties:
        firsts.append(count)
        for i in range(0, len(ranges), RANGES_PER_LINE):
            chunk = ranges[i:i + RANGES_PER_LINE]
            out.append("    " + " ".join("{0x%X, 0x%X}," % (a, b) for a, b in chunk))
        count += len(ranges)
    firsts.append(count)
    out.append("};")
    out.append("")
    out.append("constexpr int32_t property_first[] = {")
    for i in range(0, len(firsts), 10):
        out.append("    " + " ".join("%d," % f for f in firsts[i:i + 10]))
    out.append("};")
    out.append("")
    out.append("// Every name of every property in loose form, sorted for a binary search.")
    names = {}
    for n, (aliases, _) in enumerate(properties):
        for alias in aliases:
            key = loose_name(alias)
            if names.get(key, n) != n:
                fail("the name %s stands for two properties" % alias)
            names[key] = n
    out.append("constexpr property_name property_names[] = {")
    for key in sorted(names):
        out.append('    {"%s", %d},' % (key, names[key]))
    out.append("};")
    out.append("")
    out.append("// Simple case folding: code point, the code point it folds to; by code point.")
    out.append("constexpr case_fold_pair case_folds[] = {")
    for i in range(0, len(folds), RANGES_PER_LINE):
        chunk = folds[i:i + RANGES_PER_LINE]
        out.append("    " + " ".join("{0x%X, 0x%X}," % pair for pair in chunk))
    out.append("};")
    with open(output, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


def main(argv):
    output, ucd = DEFAULT_OUTPUT, DEFAULT_UCD
    args = list(argv)
    if "--ucd" in args:
        i = args.index("--ucd")
        ucd = args[i + 1]
        del args[i:i + 2]
    if args:
        output = args[0]
    unicode_data = read_lines(ucd, "UnicodeData.txt")
    script_lines = read_lines(ucd, "Scripts.txt")
    fold_lines = read_lines(ucd, "CaseFolding.txt")
    alias_lines = read_lines(ucd, "PropertyValueAliases.txt")
    versions = {file_version(script_lines, "Scripts"), file_version(fold_lines, "CaseFolding"),
                file_version(alias_lines, "PropertyValueAliases")}
    if len(versions) != 1:
        fail("the data files are of different Unicode versions: %s" % ", ".join(sorted(versions)))
    categories = general_categories(unicode_data)
    properties = property_aliases(alias_lines, categories, scripts(script_lines))
    write_tables(output, versions.pop(), properties, simple_case_folding(fold_lines))


if __name__ == "__main__":
    main(sys.argv[1:])
