"""Start-condition names cannot break the generated scanner: in each form of scanner, every name
that the generated file itself uses (its locals, parameters, library routines, the words of its
preprocessor lines, comments) and that qarn accepts as a start condition is declared at once, and
the scanner must still compile as C99 and as C++. A name qarn refuses is reported as reserved.
The renamed names of -P (prefix + lex, ...) are not covered."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []

FORMS = [[], ["-f"], ["-F"], ["-r"], ["-I"], ["-R"], ["-l"], ["-U"], ["-s", "-d"], ["-R", "-I"]]
COMPILERS = [["cc", "-std=c99", "-x", "c"], ["c++", "-x", "c++"]]
RULES = "%%\na ;\n%%\n"
NAME = re.compile(r"\b[A-Za-z_][A-Za-z0-9_]*\b")
RESERVED = re.compile(r"Syntax error at line 1:  start condition name (\S+) is reserved\n")


def generate(work, text, options):
    with open(os.path.join(work, "names.l"), "w") as f:
        f.write(text)
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=work)
    return subprocess.run([qarn, "-t"] + options + ["names.l"], cwd=work, env=env,
                          capture_output=True, text=True)


with tempfile.TemporaryDirectory() as work:
    for options in FORMS:
        label = " ".join(options) or "compressed"
        names = sorted(set(NAME.findall(generate(work, RULES, options).stdout)) - {"INITIAL"})
        r = generate(work, "%s " + " ".join(names) + "\n" + RULES, options)
        refused = set(RESERVED.findall(r.stderr))
        if RESERVED.sub("", r.stderr):
            failures.append(f"{label}: {RESERVED.sub('', r.stderr)[:300]}")
            continue
        free = [n for n in names if n not in refused]
        spec = ("%s " + " ".join(free) + "\n%%\n" + "".join(f"<{n}>a ;\n" for n in free) +
                "b ;\n%%\n")
        r = generate(work, spec, options)
        if r.returncode != 0:
            failures.append(f"{label}: qarn refused the free names: {r.stderr[:300]}")
            continue
        for compiler in COMPILERS:
            c = subprocess.run(compiler + ["-c", "-o", os.devnull, "-"], input=r.stdout,
                               capture_output=True, text=True)
            if c.returncode != 0:
                errors = [line for line in c.stderr.splitlines()
                          if "error" in line or "expansion of macro" in line]
                failures.append(f"{label}, {compiler[0]}: " + "\n  ".join(errors[:8]))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"ok: {len(FORMS)} forms")
