"""The -g picture: the dot file of a specification, parsed back, must hold exactly the states
and transitions of the -T dump of the same run (characters read through its class listing), but
the line-start states of a specification without '^' rules, the accepting rule of each state and
the start-condition names, in every table form; with --graph-condition=NAME, exactly the states
that NAME's start states reach in the dump and their transitions. It must leave "lexyy.c" as it
is, and dot must render it without a word. The documentation's picture is checked
the same way, and its dot text must be the one kept in docs/ (QARN_UPDATE_DOCS=1 rewrites the dot
and SVG files there instead)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from diagnose_common import TABLE_FORMS, parse_char_set, report, run_qarn, source_dir

SPECS = {
    "keywords and conditions": r"""%x STR
%%
if	;
[a-z]+	;
^#.*\n	;
\"	BEGIN(STR);
<STR>[^"\\\n]+	;
<STR>\\.	;
<STR>\"	BEGIN(INITIAL);
[ \t\n]+	;
[\001-\037\0177]	;
""",
    "every character": "%%\n.|\\n\t;\n",
}
CONDITIONS = {"keywords and conditions": ["INITIAL", "STR"], "every character": ["INITIAL"]}
ANCHORED = {"keywords and conditions": True, "every character": False}
DOC_EXAMPLE = os.path.join(source_dir, "docs", "debugging")
NODE = re.compile(r'    (\d+) \[label="((?:[^"\\]|\\.)*)", shape=(\w+)\];')
EDGE = re.compile(r'    (\d+) -> (\d+) \[label="((?:[^"\\]|\\.)*)"\];')


def dot_unescaped(text):
    return re.sub(r'\\(["\\])', r"\1", text)


def parse_dot(text):
    """Nodes as {state: label lines}, edges as {(from, to): set of character codes}."""
    nodes, edges = {}, {}
    for line in text.split("\n"):
        if m := NODE.fullmatch(line):
            nodes[int(m.group(1))] = dot_unescaped(m.group(2)).split("\\n")
        elif m := EDGE.fullmatch(line):
            key = (int(m.group(1)), int(m.group(2)))
            if key in edges:
                raise ValueError(f"two edges {key}")
            edges[key] = parse_char_set(dot_unescaped(m.group(3)), 127)
    return nodes, edges


def parse_dump(trace):
    """States, transitions over characters and accepting rules from a -T trace; accepts is None
    where the trace does not list them (-F)."""
    dump = trace[trace.index("DFA Dump:"):]
    rows, state = {}, None
    for line in dump.split("\n"):
        if m := re.fullmatch(r"state # (\d+):", line):
            state = int(m.group(1))
            rows[state] = {}
        elif m := re.fullmatch(r"\t(\d+)\t(\d+)", line):
            rows[state][int(m.group(1))] = int(m.group(2))
        elif line.startswith("state #"):
            break
    accepts = None
    if "accepts: " in dump:
        accepts = {int(s): [int(r) for r in re.findall(r"\[(-?\d+)\]", rules)] for s, rules in
                   re.findall(r"state # (\d+) accepts: ([^\n]*)", dump)}
    symbol_of = {c: c for c in range(1, 128)}
    if "\nEquivalence Classes:" in dump:
        listing = dump[dump.index("\nEquivalence Classes:"):].split("\n")[3:19]
        for r, row in enumerate(listing, start=1):
            for k, entry in enumerate(e for e in row.split("\t") if e):
                symbol_of[r + 16 * k] = int(entry[5:])
    edges = {}
    for s, row in rows.items():
        for c in range(1, 128):
            if symbol_of[c] in row:
                edges.setdefault((s, row[symbol_of[c]]), set()).add(c)
    return rows, accepts, edges


def check_nodes(label, nodes, accepts, conditions):
    """Start states named after their conditions, every other state labelled with its rules."""
    failures = []
    for s, lines in sorted(nodes.items()):
        if s <= 2 * len(conditions):
            name = ("^" if s % 2 == 0 else "") + conditions[(s - 1) // 2]
            if lines[1:] != [name]:
                failures.append(f"{label}: start state {s} labelled {lines}, not {name}")
            continue
        rules = [int(r) for r in re.findall(r"^rule (\d+) \(", "\n".join(lines[1:]), re.M)]
        if rules != [r for r in accepts.get(s, []) if r > 0] or len(rules) != len(lines) - 1:
            failures.append(f"{label}: state {s} accepts {accepts.get(s)}, labelled {lines}")
    return failures


def reached(edges, starts):
    """The states that edges lead to from starts, the starts included."""
    seen, pending = set(starts), list(starts)
    while pending:
        s = pending.pop()
        for (a, b) in edges:
            if a == s and b not in seen:
                seen.add(b)
                pending.append(b)
    return seen


def check_against_dump(label, spec, conditions, form, compressed_nodes, anchored,
                       condition=None):
    """Checks one form's picture, of the whole automaton or of one condition, against its own -T
    dump; returns its nodes and the failures. The scanners are 7-bit, so that the dump lists 127
    characters."""
    failures = []
    form = "-7 " + form
    chosen = [] if condition is None else [f"--graph-condition={condition}"]
    with tempfile.TemporaryDirectory() as work:
        plain = run_qarn(spec, form.split())
        traced = run_qarn(spec, form.split() + ["-T", "-gdfa.dot"] + chosen,
                          keep=("lexyy.c", "dfa.dot"), work=work)
        if traced.status != 0 or "dfa.dot" not in traced.files:
            return {}, [f"{label}: status {traced.status}, {traced.stderr[-500:]}"]
        graphed = run_qarn(spec, form.split() + ["-gdfa.dot"] + chosen, work=work)
        if graphed.files["lexyy.c"] != plain.files["lexyy.c"]:
            failures.append(f"{label}: -g changed lexyy.c")
        nodes, edges = parse_dot(traced.files["dfa.dot"])
        rows, accepts, dump_edges = parse_dump(traced.stderr)
        end_of_buffer = {s for s, a in (accepts or {}).items() if a == [-3]}
        # Line-start states are left out when no rule begins with '^'.
        line_start = set() if anchored else set(range(2, 2 * len(conditions) + 1, 2))
        expected = set(rows) - end_of_buffer - line_start
        if condition is not None:
            k = conditions.index(condition) + 1
            expected &= reached(dump_edges, {2 * k - 1, 2 * k} - line_start)
        dump_edges = {key: chars for key, chars in dump_edges.items()
                      if key[0] in expected and key[1] in expected}
        if set(nodes) != expected:
            failures.append(f"{label}: nodes {sorted(nodes)}, dump states {sorted(expected)}")
        if edges != dump_edges:
            failures.append(f"{label}: edges differ from the dump:\n{traced.files['dfa.dot']}")
        if accepts is not None:
            failures += check_nodes(label, nodes, accepts, conditions)
        elif nodes != compressed_nodes:
            failures.append(f"{label}: nodes differ from those of the compressed tables")
        failures += render(label, traced.files["dfa.dot"], None)
    return nodes, failures


def render(label, dot_text, svg_path):
    """dot must render the graph without a word; returns the failures."""
    if shutil.which("dot") is None:
        return []
    with tempfile.TemporaryDirectory() as work:
        path = svg_path or os.path.join(work, "dfa.svg")
        r = subprocess.run(["dot", "-Tsvg", "-o", path], input=dot_text, capture_output=True,
                           text=True)
        if r.returncode != 0 or r.stderr:
            return [f"{label}: dot said {r.returncode} {r.stderr}"]
    return []


def check_documentation_picture():
    with open(os.path.join(DOC_EXAMPLE, "keywords.l")) as f:
        spec = f.read()
    run = run_qarn(spec, ["-gkeywords.dot"], keep=("keywords.dot",))
    dot_text = run.files.get("keywords.dot", "")
    kept_dot = os.path.join(DOC_EXAMPLE, "keywords.dot")
    if os.environ.get("QARN_UPDATE_DOCS") == "1":
        with open(kept_dot, "w") as f:
            f.write(dot_text)
        return render("documentation", dot_text, os.path.join(DOC_EXAMPLE, "keywords.svg"))
    with open(kept_dot) as f:
        if f.read() != dot_text:
            return [f"documentation: {kept_dot} is not what qarn -g writes now"]
    return render("documentation", dot_text, None)


def check_eight_bit_labels():
    """Under -8 the labels reach to \\xff and NUL (\\0, never part of a range), and a negated set
    is taken within every byte."""
    run = run_qarn("%%\n[\\x80-\\xff]\t;\n[a-z\\xe9]+\t;\n", ["-8", "-gdfa.dot"],
                   keep=("dfa.dot",))
    labels = {dot_unescaped(m.group(3)) for m in EDGE.finditer(run.files.get("dfa.dot", ""))}
    expected = {r"[^a-z\x80-\xff]", r"[^\x01-\x7f\xe9\0]", r"\xe9", "[a-z]", r"[a-z\xe9]"}
    if labels != expected:
        return [f"-8 labels {sorted(labels)}, expected {sorted(expected)}"]
    return []


def main():
    failures = []
    for name, spec in SPECS.items():
        compressed_nodes = None
        for form in TABLE_FORMS + ["-r"]:
            nodes, found = check_against_dump(f"{name} [{form or 'default'}]", spec,
                                              CONDITIONS[name], form, compressed_nodes,
                                              ANCHORED[name])
            compressed_nodes = compressed_nodes or nodes
            failures += found
        for condition in CONDITIONS[name]:
            condition_nodes = None
            for form in ["", "-F"]:
                nodes, found = check_against_dump(f"{name} {condition} [{form or 'default'}]",
                                                  spec, CONDITIONS[name], form, condition_nodes,
                                                  ANCHORED[name], condition)
                condition_nodes = condition_nodes or nodes
                failures += found
    failures += check_documentation_picture()
    failures += check_eight_bit_labels()
    for flags, message in [(["-gno/such/dir/dfa.dot"],
                            "could not create no/such/dir/dfa.dot: No such file or directory"),
                           (["-g", ""], "-g flag needs a file name"),
                           (["-tgdfa.dot"], "-g flag must be given separately"),
                           (["-gdfa.dot", "--graph-condition=STR"],
                            "--graph-condition names no start condition of the specification: STR"),
                           (["--graph-condition=INITIAL"], "--graph-condition needs -g<file>"),
                           (["-gdfa.dot", "--graph-condition"],
                            "--graph-condition needs the name of a start condition"),
                           (["-gdfa.dot", "--graph-condition=<STR>"],
                            "--graph-condition needs the name of a start condition")]:
        bad = run_qarn("%%\na\t;\n", flags)
        if bad.status != 1 or bad.stderr != f"qarn: {message}\n":
            failures.append(f"{flags}: status {bad.status}, {bad.stderr!r}")
    return report(f"{len(SPECS)} specifications graphed, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
