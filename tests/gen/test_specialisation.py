"""The skeleton is specialised as it is copied: a conditional on the macros qarn decides (the
QARN_* option macros, the tables' names, YY_SKIP_YYWRAP when qarn defines it) is resolved to the
branch it takes, a test that also names other macros keeps only those, and everything else stays
as written. A table of small skeletons shows the rules; then the real skeletons, in every form
and the options that change them, give files with no conditional on a decided macro, no label
twice and, under -D without '^' rules, no start state for the start of a line.

Arguments: path to qarn, source directory, sanitize (unused)."""
import os
import re
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
failures = []
SECTIONS = ["interface", "tables", "routines", "matcher", "dispatch", "closing"]


def run(work, options, spec, skeleton=None):
    with open(os.path.join(work, "spec.l"), "w") as f:
        f.write(spec)
    args = [qarn, "-t", "-L"] + options
    if skeleton is not None:
        with open(os.path.join(work, "test.skel"), "w") as f:
            f.write(skeleton)
        args.append("-Stest.skel")
    return subprocess.run(args + ["spec.l"], cwd=work, env=env, capture_output=True, text=True)


def skeleton_with(section, text):
    """A skeleton whose section holds text between the lines BEGIN and END."""
    return "".join(f"%% {n}\n" + (f"BEGIN\n{text}END\n" if n == section else "")
                   for n in SECTIONS)


# (what, options, specification, section, skeleton text, expected copy)
IFELSE = "#ifdef QARN_DEBUG\nD\n#else\nND\n#endif\n"
CHAIN = ("#if defined(QARN_DIRECT)\nA\n#elif defined(QARN_FULL_TABLE)\nB\n#else\nC\n#endif\n")
CASES = [
    ("#ifdef set", ["-d"], "%%\n", "interface", IFELSE, "D\n"),
    ("#ifdef unset", [], "%%\n", "interface", IFELSE, "ND\n"),
    ("#ifndef", ["-R"], "%%\n", "interface", "#ifndef QARN_REENTRANT\nP\n#endif\nR\n", "R\n"),
    ("&& and !", ["-d"], "%%\n", "interface",
     "#if defined(QARN_DEBUG) && !defined QARN_REENTRANT\nX\n#endif\n", "X\n"),
    ("continued test", ["-R"], "%%\n", "interface",
     "#if defined(QARN_DEBUG) \\\n    || defined(QARN_REENTRANT)\nX\n#endif\n", "X\n"),
    ("first branch of a chain", ["-D"], "%%\n", "interface", CHAIN, "A\n"),
    ("middle branch", ["-f"], "%%\n", "interface", CHAIN, "B\n"),
    ("last branch", [], "%%\n", "interface", CHAIN, "C\n"),
    # A compiler's macro stays for the compiler, with the line's comment; a test that qarn's
    # macros make false takes the whole conditional away.
    ("partly decided, kept", ["-f"], "%%\n", "interface",
     "#if defined(__GNUC__) && defined(QARN_FULL_TABLE) /* why */\nG\n#endif\n",
     "#if defined(__GNUC__) /* why */\nG\n#endif\n"),
    ("partly decided, false", [], "%%\n", "interface",
     "#if defined(__GNUC__) && defined(QARN_FULL_TABLE)\nG\n#endif\n", ""),
    # After a kept branch the branch known to be taken becomes the #else; after dropped ones
    # the first kept branch opens the conditional.
    ("kept, then taken", ["-d"], "%%\n", "interface",
     "#ifdef YY_OWN\nA\n#elif defined(QARN_DEBUG)\nB\n#else\nC\n#endif\n",
     "#ifdef YY_OWN\nA\n#else\nB\n#endif\n"),
    ("dropped, then kept", [], "%%\n", "interface",
     "#if defined(QARN_DEBUG)\nA\n#elif defined(YY_OWN) || defined(QARN_REENTRANT)\nB\n"
     "#else\nC\n#endif\n", "#if defined(YY_OWN)\nB\n#else\nC\n#endif\n"),
    ("nested in a dropped branch", [], "%%\n", "interface",
     "#ifdef QARN_DEBUG\n#ifdef YY_OWN\nA\n#endif\n#endif\nB\n", "B\n"),
    ("foreign tests stay", [], "%%\n", "interface",
     "#if 0\nA\n#endif\n#  ifdef YY_OWN\nB\n#  elif 1\nC\n#  endif\n",
     "#if 0\nA\n#endif\n#  ifdef YY_OWN\nB\n#  elif 1\nC\n#  endif\n"),
    # The table names are decided by -P and -R.
    ("table names", ["-Pzz"], "%%\n", "interface", "#ifndef YY_ACCEPT\nL\n#endif\n", ""),
    # A specification may define YY_SKIP_YYWRAP itself: only qarn's own definition decides.
    ("hook defined by qarn", [], "%option yywrap\n%%\n", "interface",
     "#ifdef YY_SKIP_YYWRAP\nS\n#endif\n", "S\n"),
    ("hook left to the user", [], "%%\n", "interface", "#ifdef YY_SKIP_YYWRAP\nS\n#endif\n",
     "#ifdef YY_SKIP_YYWRAP\nS\n#endif\n"),
    # A macro decided once the rules are read resolves the sections copied after it.
    ("decided later: before", [], "%%\na ;\n", "interface",
     "#ifdef QARN_NO_ANCHORED_RULES\nN\n#endif\n", "#ifdef QARN_NO_ANCHORED_RULES\nN\n#endif\n"),
    ("decided later: after", [], "%%\na ;\n", "routines",
     "#ifdef QARN_NO_ANCHORED_RULES\nN\n#else\nA\n#endif\n", "N\n"),
    ("decided later: anchored", [], "%%\n^a ;\n", "routines",
     "#ifdef QARN_NO_ANCHORED_RULES\nN\n#else\nA\n#endif\n", "A\n"),
]

# (what, skeleton, the error)
ERRORS = [
    ("#endif without #if", "%% interface\nA\n#endif\n" + "".join(f"%% {n}\n" for n in SECTIONS[1:]),
     'qarn: skeleton test.skel, line 3: #elif, #else or #endif without #if in section '
     '"interface"\n'),
    ("#if without #endif", "".join(f"%% {n}\n" for n in SECTIONS) + "#ifdef QARN_DEBUG\nA\n",
     "qarn: skeleton test.skel, line 7: #if without #endif\n"),
]

with tempfile.TemporaryDirectory() as work:
    for what, options, spec, section, text, expected in CASES:
        r = run(work, options, spec, skeleton_with(section, text))
        copied = re.search(r"^BEGIN\n(.*?)^END\n", r.stdout, re.S | re.M)
        if r.returncode != 0 or copied is None or copied.group(1) != expected:
            failures.append(f"{what} {options}: status {r.returncode}, {r.stderr!r}, copied "
                            f"{copied.group(1) if copied else r.stdout[-300:]!r}, "
                            f"expected {expected!r}")
    for what, skeleton, message in ERRORS:
        r = run(work, [], "%%\n", skeleton)
        if r.returncode != 1 or r.stderr != message or r.stdout != "":
            failures.append(f"{what}: status {r.returncode}, {r.stderr!r}")

    # The real skeletons. A decided macro is one the prolog defines, or one of the QARN_* names
    # and table names that it may define.
    decided = re.compile(r"\b(QARN_\w+|YY_ACCEPT|YY_ACCLIST|YY_EC_TABLE|YY_META|YY_BASE|"
                         r"YY_DEF|YY_NXT|YY_CHK|YY_TRANS_OFFSET_TYPE|YY_DEFAULT_ACTION)\b")
    conditional = re.compile(r"^\s*#\s*(if|ifdef|ifndef|elif)\b(.*)$", re.M)
    label = re.compile(r"^ {0,4}(yy_\w+):", re.M)
    plain = "%%\n[a-z]+ ECHO;\n\\n ;\n"
    anchored = "%%\n^[a-z]+ ECHO;\n[a-z]+ ECHO;\n\\n ;\n"
    forms = [[], ["-f"], ["-F"], ["-D"], ["-c"], ["-ce"], ["-cFe"]]
    extras = [[], ["-R"], ["-Pzz", "-Hzz.h"], ["-l"], ["-d"], ["-8"], ["-s"]]
    option_sets = [f + e for f in forms for e in extras] + [["-r"], ["-I"], ["-r", "-R", "-l"]]
    for options in option_sets:
        for spec in (plain, anchored):
            r = run(work, options, spec)
            what = f"{options} {'anchored' if spec is anchored else 'plain'}"
            if r.returncode != 0:
                failures.append(f"{what}: status {r.returncode}, {r.stderr}")
                continue
            for m in conditional.finditer(r.stdout):
                if decided.search(m.group(2)):
                    failures.append(f"{what}: conditional on a decided macro: {m.group(0)}")
            labels = label.findall(r.stdout)
            twice = sorted({name for name in labels if labels.count(name) > 1})
            if twice:
                failures.append(f"{what}: labels written twice: {twice}")
            if "-D" in options:
                at_line_start = "start state of INITIAL at the start of a line" in r.stdout
                if at_line_start != (spec is anchored):
                    failures.append(f"{what}: start state for the start of a line written: "
                                    f"{at_line_start}")

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
