"""Line directives in the generated file. After each piece of specification text under a directive
(section-1 code, the section-2 prolog, each action) a directive sends the compiler back to the
generated file's own next line, named "lexyy.c" (the -o name, "<stdout>" with -t), so that a warning in
skeleton or table text names lexyy.c and its true line while warnings in the specification's
code name the rules file and its line. -L and standard input write no directive at all. The
generated text itself keeps its order: for a few fixtures the output with -L, made with a
skeleton whose every section is a line naming it, is the golden file in directives/golden byte
for byte, and so is the output without -L once its directives are dropped. The skeletons' own
text is left out so that a change to a skeleton needs no new golden file; rerun with --update
after an intended change to the text that qarn writes."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
update = "--update" in sys.argv[3:]
here = os.path.join(source_dir, "tests", "gen", "directives")
fixtures = os.path.join(source_dir, "tests", "e2e")
env = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
failures = []

FORMS = [[], ["-f"], ["-F"], ["-D"]]
# Specification in directives/golden (copies of three end-to-end fixtures, kept apart so that a
# change to a fixture does not move its golden file), table form: one for each skeleton, and
# the direct code of -D.
GOLDEN = [("trailing", []), ("startconds", ["-f"]), ("shared_actions", ["-F"]),
          ("trailing", ["-D"])]
DIRECTIVE = re.compile(rb'# line (\d+) "([^"]*)"')


def run_qarn(work, options, rules, stdin=None):
    # 7-bit, as the golden files are.
    done = subprocess.run([qarn, "-7"] + options + ([rules] if rules else []), cwd=work, env=env,
                          input=stdin, capture_output=True)
    if done.returncode != 0:
        failures.append("qarn %s %s: status %d, %r" % (" ".join(options), rules,
                                                       done.returncode, done.stderr))
        return b""
    if "-t" in options:
        return done.stdout
    with open(os.path.join(work, "lexyy.c"), "rb") as f:
        return f.read()


def check_returns(text, own_name, what):
    """Every directive naming the generated file names the line after it; the last directive
    before the tables and before the end of the action switch names the generated file."""
    lines = text.split(b"\n")
    returns = 0
    for number, line in enumerate(lines, start=1):
        m = DIRECTIVE.fullmatch(line)
        if m and m.group(2) == own_name:
            returns += 1
            if int(m.group(1)) != number + 1:
                failures.append("%s: line %d says %s" % (what, number, line.decode()))
    if returns == 0:
        failures.append("%s: no directive back to %s" % (what, own_name.decode()))
    for marker in (b"#define YY_JAM ", b"yy_transition[", b"end of the action switch"):
        at = text.find(marker)
        if at < 0:
            continue
        last = [m.group(2) for m in DIRECTIVE.finditer(text, 0, at)][-1:]
        if last != [own_name]:
            failures.append("%s: %r is under a directive for %s" % (what, marker, last))


SECTIONS = ["interface", "tables", "routines", "matcher", "dispatch", "closing"]
# A skeleton whose every section is one line naming it: the generated text in its order, with
# the skeletons' own text (specialised for each form) left out.
NAMING_SKELETON = "".join("%%%% %s\n<skeleton section %s>\n" % (n, n) for n in SECTIONS)


def without_directives(text):
    return b"".join(l for l in text.splitlines(keepends=True) if not DIRECTIVE.match(l))


with tempfile.TemporaryDirectory() as work:
    # Every fixture in every table form, into lexyy.c and onto standard output.
    for name in sorted(os.listdir(fixtures)):
        rules = os.path.join(fixtures, name, "rules.l")
        if not os.path.isfile(rules):
            continue
        shutil.copy(rules, os.path.join(work, "rules.l"))
        flags_file = os.path.join(fixtures, name, "flags")
        flags = open(flags_file).read().split() if os.path.isfile(flags_file) else []
        # -r and -I allow only the compressed tables; a fixture's skip_forms leave out forms.
        skip_file = os.path.join(fixtures, name, "skip_forms")
        skip = [set(line.split()) for line in open(skip_file)] if os.path.isfile(skip_file) else []
        for form in FORMS if not {"-r", "-I"} & set(flags) else FORMS[:1]:
            if any(left_out and left_out <= set(form) for left_out in skip):
                continue
            form = form + flags
            what = "%s %s" % (name, " ".join(form))
            check_returns(run_qarn(work, form, "rules.l"), b"lexyy.c", what)
            check_returns(run_qarn(work, form + ["-t"], "rules.l"), b"<stdout>", what + " -t")
            for options, stdin in ((form + ["-L"], None), (form, open(rules, "rb").read())):
                text = run_qarn(work, options, None if stdin else "rules.l", stdin)
                if b"# line" in text:
                    failures.append("%s: directive with %s" % (
                        what, "standard input" if stdin else "-L"))

    # Compiler messages: the specification's own code is reported against rules.l and its line;
    # the tables (char with -2 under -funsigned-char) and the macros of the skeleton and the
    # tables that the rules leave unused (-Wunused-macros) against lexyy.c and the line holding
    # them. Start-condition macros stand among the section-1 code and are reported with it.
    rules = os.path.join(here, "rules.l")
    shutil.copy(rules, os.path.join(work, "rules.l"))
    rule_lines = open(rules, "rb").read().split(b"\n")
    for form in FORMS:
        text = run_qarn(work, form, "rules.l")
        lines = text.split(b"\n")
        done = subprocess.run(["cc", "-std=c99", "-c", "-Wall", "-Wextra", "-Wconversion",
                               "-Wunused-macros", "-funsigned-char", "lexyy.c", "-o", "lexyy.o"],
                              cwd=work, capture_output=True)
        warnings = re.findall(rb"^([^:\n]+):(\d+):(?:\d+:)? warning: ([^\n]*)", done.stderr,
                              re.M)
        named = set()
        for file_name, line, message in warnings:
            line = int(line)
            variable = re.search(rb"\xe2\x80\x98(unused_\w+)\xe2\x80\x99", message)
            macro = re.match(rb'macro "(\w+)" is not used', message)
            in_rules = rule_lines[line - 1] if file_name == b"rules.l" and line <= len(rule_lines) \
                else None
            in_lexyy = lines[line - 1] if file_name == b"lexyy.c" and line <= len(lines) else None
            if variable and in_rules is not None and variable.group(1) in in_rules:
                named.add(variable.group(1))
            elif macro and macro.group(1) == b"INITIAL" and in_rules is not None:
                pass
            elif macro and in_lexyy is not None and b"#define " + macro.group(1) in in_lexyy:
                named.add(b"macro")
            elif not variable and not macro and in_lexyy is not None and b"-2" in in_lexyy:
                named.add(b"table")
            else:
                failures.append("%s: %s:%d: %s" % (form, file_name.decode(), line,
                                                   message.decode(errors="replace")))
        expected = {b"unused_in_section_1", b"unused_after_block", b"unused_in_prolog",
                    b"unused_in_action", b"macro"}
        if form not in (["-F"], ["-D"]):
            expected.add(b"table")  # the -F tables hold no char, and -D has none
        if named != expected:
            failures.append("%s: warnings found for %s, expected %s" % (form, named, expected))

    # With -o the directives that point back name the file as -o gives it; -L leaves none.
    os.makedirs(os.path.join(work, "gen"))
    for options in (["-ogen/scanner.c"], ["-f", "-ogen/scanner.c"], ["-L", "-ogen/scanner.c"]):
        done = subprocess.run([qarn] + options + ["rules.l"], cwd=work, env=env,
                              capture_output=True)
        what = " ".join(options)
        if done.returncode != 0:
            failures.append("%s: status %d, %r" % (what, done.returncode, done.stderr))
            continue
        with open(os.path.join(work, "gen", "scanner.c"), "rb") as f:
            text = f.read()
        if "-L" not in options:
            check_returns(text, b"gen/scanner.c", what)
        elif b"# line" in text:
            failures.append("%s: directive with -L" % what)

    # The generated text in its order, against the golden files.
    with open(os.path.join(work, "naming.skel"), "w") as f:
        f.write(NAMING_SKELETON)
    for name, form in GOLDEN:
        shutil.copy(os.path.join(here, "golden", name + ".l"), os.path.join(work, "rules.l"))
        golden_path = os.path.join(here, "golden", "%s%s.c" % (name, "".join(form)))
        sections = ["-S" + os.path.join(work, "naming.skel")]
        plain = run_qarn(work, form + sections + ["-L"], "rules.l")
        if update:
            os.makedirs(os.path.dirname(golden_path), exist_ok=True)
            with open(golden_path, "wb") as f:
                f.write(plain)
            continue
        golden = open(golden_path, "rb").read()
        if plain != golden:
            failures.append("%s %s -L differs from its golden file" % (name, form))
        if without_directives(run_qarn(work, form + sections, "rules.l")) != golden:
            failures.append("%s %s without its directives differs from its golden file"
                            % (name, form))

for failure in failures:
    print("FAIL", failure)
if any("golden" in failure for failure in failures):
    print("If the generated text was meant to change, rerun this script with --update and "
          "commit tests/gen/directives/golden.")
sys.exit(1 if failures else 0)
