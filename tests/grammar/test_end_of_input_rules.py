"""<<EOF>> rules and <*> as qarn writes them: one YY_STATE_EOF case label per start condition an
end-of-input rule covers (a bare <<EOF>> covers every condition without one yet, exclusive ones
too; a condition named twice gets one label), and the errors: a second end-of-input rule for a
condition, a bare one when every condition has one, an undeclared condition."""
import os
import re
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
env = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
failures = []
HEAD = "%s SHARED\n%x ALONE\n%%\na\tECHO;\n"

# (rules after HEAD, the EOF labels in order, or the expected error)
CASES = [
    ("<ALONE><<EOF>>\treturn 1;\n<<EOF>>\treturn 2;\n",
     ["ALONE", "INITIAL", "SHARED"], None),
    ("<SHARED,SHARED,ALONE><<EOF>>\treturn 1;\n", ["SHARED", "ALONE"], None),
    ("<*><<EOF>>\treturn 1;\n", ["INITIAL", "SHARED", "ALONE"], None),
    ("<ALONE><<EOF>>\treturn 1;\n<ALONE><<EOF>>\treturn 2;\n", None,
     "Syntax error at line 6:  multiple <<EOF>> rules for start condition ALONE\n"),
    ("<*><<EOF>>\treturn 1;\n<<EOF>>\treturn 2;\n", None,
     "Syntax error at line 6:  all start conditions already have <<EOF>> rules\n"),
    ("<NOPE><<EOF>>\treturn 1;\n", None, "Syntax error at line 5:  undeclared start condition\n"),
]

with tempfile.TemporaryDirectory() as work:
    for rules, labels, error in CASES:
        with open(os.path.join(work, "spec.l"), "w") as f:
            f.write(HEAD + rules)
        r = subprocess.run([qarn, "-t", "spec.l"], cwd=work, env=env, capture_output=True,
                           text=True)
        got = re.findall(r"^case YY_STATE_EOF\((\w+)\):$", r.stdout, re.M)
        if error is None and (r.returncode != 0 or r.stderr or got != labels):
            failures.append(f"{rules!r}: labels {got}, expected {labels}; {r.stderr}")
        if error is not None and r.stderr != error:
            failures.append(f"{rules!r}: stderr {r.stderr!r}, expected {error!r}")

# <*> files a rule under every condition: the exclusive one matches it too.
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "spec.l"), "w") as f:
        f.write("%x ALONE\n%%\n<*>a\tprintf(\"<a in %d>\", YY_START);\nb\tBEGIN(ALONE);\n"
                "%%\nint main(void) { while (yylex()) {} return 0; }\n")
    subprocess.run([qarn, "spec.l"], cwd=work, env=env, check=True)
    subprocess.run(["cc", "-o", "scanner", "lexyy.c"], cwd=work, check=True)
    r = subprocess.run(["./scanner"], cwd=work, input="aba", capture_output=True, text=True)
    if r.stdout != "<a in 0><a in 2>":
        failures.append(f"<*>a: {r.stdout!r}")

print(f"{len(CASES) + 1} cases, {len(failures)} failures")
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
