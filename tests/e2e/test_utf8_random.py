"""Random -U rule sets checked against Python's re over the decoded text. Each rule set of a few
random patterns (ASCII and 2-, 3- and 4-byte characters, classes with ranges, negated classes,
'.', \\p{...} and \\P{...} alone and inside classes, strings, alternation, *, +, ? and counts)
is generated in every table form and run on random UTF-8 inputs with malformed bytes mixed in
(truncated sequences, overlong forms, surrogates, stray continuation bytes). The reference takes
at each position the longest match of any rule, the earliest rule on equal length, and otherwise
copies one byte; malformed bytes are decoded as lone surrogates (surrogateescape), which no class,
'.' or \\P{...} of the reference may match, as none of the scanner's does.

The properties of the reference are read from the Unicode Character Database files themselves.

Arguments: path to qarn, source directory, sanitize (0 or 1). The environment variable
QARN_RANDOM_SEED replaces the fixed seed."""
import os
import random
import re
import subprocess
import tempfile

from e2e_common import C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, run_in_parallel, sanitize

seed = int(os.environ.get("QARN_RANDOM_SEED", "20261231"))
FORMS = ["-U " + f for f in ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D"]]
CC = ["cc"] + C99_FLAGS + (SANITIZE_FLAGS if sanitize else [])
RULE_SETS = 12
INPUTS_PER_SET = 4
UCD = "/usr/share/unicode"

POOL = ["a", "b", "1", " ", "é", "ß", "α", "ω", "Ω", "٣", "中", "語", "😀", "𝄞"]
MALFORMED = [b"\xc3", b"\x80", b"\xbf\xbf", b"\xed\xa0\x80", b"\xc0\xaf", b"\xe0\x80\xaf",
             b"\xf4\x90\x80\x80", b"\xf0\x9f\x98", b"\xff"]
# What no reference class, '.' or \P{...} may match: the stand-ins for malformed bytes.
MALFORMED_STANDINS = "\udc80-\udcff"


def read_ucd_properties():
    """Ranges of the general categories L, Lu, Nd and of the Greek script."""
    cats = {"L": [], "Lu": [], "Nd": []}
    first = None
    with open(os.path.join(UCD, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            cp, name, gc = int(fields[0], 16), fields[1], fields[2]
            if name.endswith(", First>"):
                first = cp
                continue
            span = (first if name.endswith(", Last>") else cp, cp)
            for key in cats:
                if gc == key or (key == "L" and gc.startswith("L")):
                    cats[key].append(span)
    greek = []
    with open(os.path.join(UCD, "Scripts.txt"), encoding="utf-8") as f:
        for line in f:
            body = line.split("#")[0].strip()
            if body and body.split(";")[1].strip() == "Greek":
                lo, _, hi = body.split(";")[0].strip().partition("..")
                greek.append((int(lo, 16), int(hi or lo, 16)))
    cats["Greek"] = greek
    return cats


PROPERTIES = read_ucd_properties()


def escape(cp):
    return "\\U%08x" % cp


def scalar_values_outside(spans):
    """The scalar values 1 to U+10FFFF, surrogates excluded, outside the spans: what \\P{...}
    stands for inside a class."""
    outside, next_first = [], 1
    for first, last in sorted(list(spans) + [(0xD800, 0xDFFF), (0x110000, 0x110000)]):
        if first > next_first:
            outside.append((next_first, first - 1))
        next_first = max(next_first, last + 1)
    return outside


def ranges_text(spans):
    return "".join(escape(a) if a == b else escape(a) + "-" + escape(b) for a, b in spans)


# --- Patterns: each generator returns (qarn text, Python regex) ----------------------------------

def gen_class(rng):
    """A bracketed class: characters, ranges and properties, negated at times."""
    qarn_parts, py_parts = [], []
    for _ in range(rng.randint(1, 3)):
        kind = rng.choice(["char", "char", "range", "property"])
        if kind == "char":
            ch = rng.choice(POOL)
            qarn_parts.append("\\ " if ch == " " else ch)
            py_parts.append(escape(ord(ch)))
        elif kind == "range":
            lo, hi = sorted(rng.sample(POOL, 2), key=ord)
            qarn_parts.append(("\\ " if lo == " " else lo) + "-" + hi)
            py_parts.append(escape(ord(lo)) + "-" + escape(ord(hi)))
        else:
            name = rng.choice(sorted(PROPERTIES))
            if rng.random() < 0.3:
                qarn_parts.append("\\P{%s}" % name)
                py_parts.append(ranges_text(scalar_values_outside(PROPERTIES[name])))
            else:
                qarn_parts.append("\\p{%s}" % name)
                py_parts.append(ranges_text(PROPERTIES[name]))
    if rng.random() < 0.4:
        return "[^" + "".join(qarn_parts) + "]", \
            "(?![%s])[^%s]" % (MALFORMED_STANDINS, "".join(py_parts))
    # A range can span the surrogates too.
    return "[" + "".join(qarn_parts) + "]", \
        "(?![%s])[%s]" % (MALFORMED_STANDINS, "".join(py_parts))


def gen_atom(rng):
    kind = rng.choice(["char", "char", "class", "class", "dot", "property", "string"])
    if kind == "char":
        ch = rng.choice(POOL)
        return ('" "' if ch == " " else ch), escape(ord(ch))
    if kind == "class":
        return gen_class(rng)
    if kind == "dot":
        return ".", "[^\\n%s]" % MALFORMED_STANDINS
    if kind == "property":
        name = rng.choice(sorted(PROPERTIES))
        if rng.random() < 0.3:
            return "\\P{%s}" % name, "(?![%s])[^%s]" % (MALFORMED_STANDINS,
                                                       ranges_text(PROPERTIES[name]))
        return "\\p{%s}" % name, "[%s]" % ranges_text(PROPERTIES[name])
    word = "".join(rng.choice(POOL) for _ in range(rng.randint(1, 3)))
    return '"%s"' % word, "".join(escape(ord(ch)) for ch in word)


def gen_pattern(rng, depth=0):
    if depth >= 2 or rng.random() < 0.4:
        return gen_atom(rng)
    op = rng.choice(["cat", "cat", "alt", "star", "plus", "opt", "count"])
    if op in ("cat", "alt"):
        (q1, p1), (q2, p2) = gen_pattern(rng, depth + 1), gen_pattern(rng, depth + 1)
        if op == "cat":
            return q1 + q2, "(?:%s)(?:%s)" % (p1, p2)
        return "(%s|%s)" % (q1, q2), "(?:%s|%s)" % (p1, p2)
    q, p = gen_pattern(rng, depth + 1)
    suffix = {"star": "*", "plus": "+", "opt": "?", "count": rng.choice(["{2}", "{1,2}"])}[op]
    return "(%s)%s" % (q, suffix), "(?:%s)%s" % (p, suffix)


def gen_rule_set(rng):
    return [gen_pattern(rng) for _ in range(rng.randint(1, 5))]


def spec_text(rules):
    lines = ["%%"]
    for number, (pattern, _) in enumerate(rules, 1):
        lines.append('%s\tprintf("<%d:%%s>", yytext);' % (pattern, number))
    lines += ["%%", "int main(void)", "{", "    while (yylex() != 0) {", "    }",
              "    return 0;", "}", ""]
    return "\n".join(lines)


def gen_input(rng):
    parts = []
    for _ in range(rng.randint(5, 30)):
        r = rng.random()
        if r < 0.1:
            parts.append(rng.choice(MALFORMED))
        elif r < 0.15:
            parts.append(b"\n")
        else:
            parts.append(rng.choice(POOL).encode())
    return b"".join(parts)


def reference_output(rules, data):
    compiled = [re.compile(p, re.S) for _, p in rules]
    text = data.decode("utf-8", errors="surrogateescape")
    out, pos = [], 0
    while pos < len(text):
        best_length, best_rule = 0, 0
        for number, regex in enumerate(compiled, 1):
            for end in range(len(text), pos + best_length, -1):
                if regex.fullmatch(text, pos, end):
                    best_length, best_rule = end - pos, number
                    break
        if best_rule == 0:
            out.append(text[pos])
            pos += 1
        else:
            out.append("<%d:%s>" % (best_rule, text[pos:pos + best_length]))
            pos += best_length
    return "".join(out).encode("utf-8", errors="surrogateescape")


def check_rule_set(index, rules, inputs):
    failures = []
    spec = spec_text(rules)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "rules.l"), "w", encoding="utf-8") as f:
            f.write(spec)
        for form in FORMS:
            r = subprocess.run([qarn] + form.split() + ["rules.l"], cwd=work, env=RUN_ENV,
                               capture_output=True)
            if r.returncode != 0:
                failures.append("set %d %s: qarn failed: %s\n%s" % (index, form,
                                                                   r.stderr.decode(), spec))
                continue
            r = subprocess.run(CC + ["-o", "scanner", "lexyy.c"], cwd=work, capture_output=True)
            if r.returncode != 0:
                failures.append("set %d %s: cc failed: %s" % (index, form, r.stderr.decode()))
                continue
            for data in inputs:
                got = subprocess.run(["./scanner"], cwd=work, input=data, capture_output=True,
                                     env=RUN_ENV).stdout
                expected = reference_output(rules, data)
                if got != expected:
                    failures.append("set %d %s on %r:\n%s\ngot      %r\nexpected %r"
                                    % (index, form, data, spec, got, expected))
    return failures


rng = random.Random(seed)
jobs = []
for index in range(RULE_SETS):
    rules = gen_rule_set(rng)
    jobs.append((index, rules, [gen_input(rng) for _ in range(INPUTS_PER_SET)]))
raise SystemExit(report("%d random -U rule sets, %d forms, seed %d" % (RULE_SETS, len(FORMS), seed),
                        run_in_parallel(check_rule_set, jobs)))
