"""The -v report of whole runs: which lines each table form prints, and the total that each form
adds up (compressed: both table halves, the class map and the meta map; -f: the full table;
-D: none, with the moves of its code instead)."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
skeleton_dir = os.path.dirname(qarn)
failures = []

SPEC = 'D [0-9]\n%%\n{D}+ return 1;\n[a-z]+ return 2;\n"if" return 3;\n%%\n'
BAD = '%%\na{2,1} return 1;\nab return 1;\n"unterminated\nb return 2;\n'


def report(spec, options, work, tmp):
    path = os.path.join(work, "in.l")
    with open(path, "w") as f:
        f.write(spec)
    env = dict(os.environ, QARNPATH=skeleton_dir, TMPDIR=tmp)
    # 7-bit, as the figures checked here are.
    r = subprocess.run([qarn, "-v", "-7"] + options + [path], cwd=work, env=env,
                       capture_output=True, text=True)
    lines = r.stderr.split("\n")
    start = lines.index("qarn usage statistics:") if "qarn usage statistics:" in lines else 0
    return r.returncode, lines[:start], lines[start:]


def number(lines, pattern, group=1):
    for line in lines:
        m = re.fullmatch(pattern, line)
        if m:
            return int(m.group(group))
    failures.append(f"no line {pattern!r} in {lines}")
    return 0


def check(label, condition, detail=""):
    if not condition:
        failures.append(f"{label}: {detail}")


with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as tmp:
    for options in ([], ["-c"], ["-cm"], ["-ce"], ["-F"], ["-cFe"]):
        status, _, rep = report(SPEC, options, work, tmp)
        label = " ".join(options) or "default"
        check(label + " status", status == 0, status)
        states = number(rep, r"  (\d+)/\d+ DFA states \(\d+ words\)")
        base_def = number(rep, r"  (\d+)/\d+ base/def entries created")
        cells = number(rep, r"  (\d+)/\d+ \(peak \d+\) nxt/chk entries created")
        templates = number(rep, r"  (\d+) templates created, \d+ uses")
        check(label + " base/def", base_def == states + templates, (base_def, states, templates))
        total = 2 * (states + templates + cells)
        ecs = "-ce" in options or "-cFe" in options or not options
        mecs = "-cm" in options or not options
        classes = 127
        if ecs:
            classes = number(rep, r"  (\d+)/127 equivalence classes created")
            total += 127
        else:
            check(label + " no ec line", not any("equivalence classes created" in l and
                                                   "meta" not in l for l in rep), rep)
        if mecs:
            number(rep, r"  (\d+)/127 meta-equivalence classes created")
            total += classes
        check(label + " total", number(rep, r"  (\d+) total table entries needed") == total,
              (total, rep))
    for options, with_ecs in ((["-f"], False), (["-cfe"], True)):
        status, _, rep = report(SPEC, options, work, tmp)
        states = number(rep, r"  (\d+)/\d+ DFA states \(\d+ words\)")
        classes = number(rep, r"  (\d+)/127 equivalence classes created") if with_ecs else 127
        entries = number(rep, r"  (\d+) table entries")
        check(f"{options} entries", entries == states * classes, (entries, states, classes))
        check(f"{options} total", number(rep, r"  (\d+) total table entries needed") ==
              entries + (127 if with_ecs else 0), rep)
        check(f"{options} no compressed lines", not any("base/def" in l for l in rep), rep)

    # -D: the states of the default form (no end-of-buffer state), no tables, and one move for
    # every byte that leads somewhere: the nonzero entries of -f's table outside its
    # end-of-buffer column.
    status, _, rep = report(SPEC, ["-D"], work, tmp)
    check("-D status", status == 0, status)
    _, _, default_rep = report(SPEC, [], work, tmp)
    check("-D states", number(rep, r"  (\d+)/\d+ DFA states \(\d+ words\)") ==
          number(default_rep, r"  (\d+)/\d+ DFA states \(\d+ words\)"), rep)
    report(SPEC, ["-f", "-L"], work, tmp)
    with open(os.path.join(work, "lexyy.c")) as f:
        found = re.search(r"short int n\[\]\[(\d+)\] =\s*\{(.*?)\} ;", f.read(), re.S)
    width, table = int(found.group(1)), found.group(2)
    entries = [int(v) for v in table.replace(",", " ").split()]
    moves = sum(1 for i, v in enumerate(entries) if i % width != 0 and v != 0)
    check("-D moves",
          number(rep, r"  (\d+) direct-coded moves \(bytes that move a state\)") == moves,
          (moves, rep))
    check("-D total", number(rep, r"  (\d+) total table entries needed") == 0, rep)
    check("-D no table lines", not any("base/def" in l or "table entries" in l and
                                       "total" not in l for l in rep), rep)

    # A run that ends before any class is made (here at the input file) says so.
    status, _, rep = report(SPEC, [os.path.join(work, "missing.l")], work, tmp)
    check("missing input status", status == 1, status)
    check("no classes line", "  no character classes" in rep, rep)

    # Errors: every one reported with its line, no tables, status 1, zero DFA counts.
    lexyy = os.path.join(work, "lexyy.c")
    with open(lexyy, "rb") as f:
        last_good = f.read()
    status, before, rep = report(BAD, [], work, tmp)
    check("errors status", status == 1, status)
    errors = [l for l in before if l.startswith("Syntax error at line ")]
    check("errors reported with lines", errors == [
        "Syntax error at line 2:  bad iteration values",
        "Syntax error at line 4:  missing quote"], before)
    check("errors leave no DFA", number(rep, r"  (\d+)/\d+ DFA states \(\d+ words\)") == 0, rep)
    check("action file removed", os.listdir(tmp) == [], os.listdir(tmp))
    with open(lexyy, "rb") as f:
        check("lexyy.c of the last good run kept", f.read() == last_good)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
