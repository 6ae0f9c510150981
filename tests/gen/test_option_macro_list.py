"""The header comment of the generated file lists every option macro that qarn can write, one
line each, and no other: the list is checked against the macros that qarn writes before the
tables over runs that set every option, and against the macro names that gen/ holds, so that a
macro added there without its line fails. Both skeletons give the same list.

Arguments: path to qarn, source directory, sanitize (unused)."""
import glob
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []
SECTIONS = ["interface", "tables", "routines", "matcher", "dispatch", "closing"]
LISTED = re.compile(r"^ \*   ([A-Z][A-Z0-9_]+) {2,}\S", re.M)
DEFINE = re.compile(r"^#define ([A-Z][A-Z0-9_]*)\b", re.M)
# The routines that noNAME words leave out, as support/run_state.h lists them.
LEFT_OUT_ROUTINES = re.findall(r'"(\w+)"', re.search(
    r"LEFT_OUT_ROUTINES\[\] = \{(.*?)\}", open(os.path.join(source_dir, "support", "run_state.h")).read(),
    re.S).group(1))


def run(work, options, spec, skeleton=None):
    with open(os.path.join(work, "spec.l"), "w") as f:
        f.write(spec)
    extra = ["-S" + skeleton] if skeleton else []
    r = subprocess.run([qarn, "-t", "-L"] + options + extra + ["spec.l"], cwd=work, env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"{options}: status {r.returncode}, {r.stderr}")
    return r.stdout


with tempfile.TemporaryDirectory() as work:
    # The list as each skeleton gives it, from the file's first comment.
    listed = {}
    for options in ([], ["-f"]):
        text = run(work, options, "%%\n")
        header = text[text.find("/*"):text.find("*/")]
        listed[tuple(options)] = LISTED.findall(header)
    lists = list(listed.values())
    if lists[0] != lists[1]:
        failures.append(f"the skeletons list different macros: {lists}")
    names = lists[0]
    if len(set(names)) != len(names):
        failures.append(f"a macro listed twice: {names}")

    # What qarn writes: with a skeleton of one line per section, every #define up to the
    # tables is qarn's own, the start condition INITIAL apart.
    naming = os.path.join(work, "naming.skel")
    with open(naming, "w") as f:
        f.write("".join(f"%% {n}\n<{n}>\n" for n in SECTIONS))
    specs = ["%%\na ECHO;\n", "%option yywrap\n%%\n^a yymore();\n%%\nint yywrap(void) { return 1; }\n"]
    option_sets = [[], ["-d", "-I"], ["-r"], ["-f"], ["-F"], ["-D"], ["-8", "-l"], ["-R"],
                   ["-Pzz", "-Hzz.h"], ["-c"],
                   ["-R", "--bison-locations", "--noyyalloc", "--noyyrealloc", "--noyyfree",
                    "--nostdinit", "--main", "--extra-type=int"],
                   ["--no" + routine for routine in LEFT_OUT_ROUTINES]]
    written = set()
    for options in option_sets:
        for spec in specs:
            text = run(work, options, spec, naming)
            written |= set(DEFINE.findall(text[:text.find("<tables>")])) - {"INITIAL"}
    if written != set(names):
        failures.append(f"written but not listed: {sorted(written - set(names))}; listed but "
                        f"never written: {sorted(set(names) - written)}")

    # Every option macro name in gen/'s sources (the header guard's prefix apart).
    in_sources = set()
    for path in glob.glob(os.path.join(source_dir, "gen", "*.cpp")):
        in_sources |= set(re.findall(r'"((?:QARN|YY)_[A-Z0-9_]+)"', open(path).read()))
    # A name that ends in "_" is the prefix of a family (YY_NO_ + the routine a word leaves out).
    unlisted = {n for n in in_sources - set(names)
                if not (n.endswith("_") and any(m.startswith(n) for m in names))}
    if unlisted:
        failures.append(f"named in gen/ but not listed: {sorted(unlisted)}")

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
