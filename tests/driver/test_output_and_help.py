"""The command line seen by a build system: -o<file> writes the scanner there instead of lexyy.c
(its line directives name the specification or that file, never lexyy.c; -L leaves none),
--help lists every option and --version prints the project version, both with status 0, and any
other long option that names no option is an error that names it and points to --help."""
import os
import re
import string
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []
env = dict(os.environ, QARNPATH=os.path.dirname(qarn))

SPEC = ("%{\n#include <stdio.h>\n%}\n%%\n[a-z]+ printf(\"word\\n\");\n"
        "%%\nint main(void) { return yylex(); }\n")


def run(args, cwd, **extra):
    return subprocess.run([qarn] + args, cwd=cwd, env=env, capture_output=True, text=True,
                          **extra)


with tempfile.TemporaryDirectory() as work:
    spec = os.path.join(work, "in.l")
    with open(spec, "w") as f:
        f.write(SPEC)
    os.makedirs(os.path.join(work, "gen"))
    for options in ([], ["-L"]):
        output = os.path.join("gen", "out.c")
        r = run(options + ["-o" + output, "in.l"], work)
        label = f"-o {options}"
        if r.returncode != 0 or os.path.exists(os.path.join(work, "lexyy.c")):
            failures.append(f"{label}: status {r.returncode}, {r.stderr!r}, lexyy.c written")
            continue
        with open(os.path.join(work, output)) as f:
            text = f.read()
        named = set(re.findall(r'^# line \d+ "([^"]*)"', text, re.M))
        if named != (set() if options else {"in.l", output}):
            failures.append(f"{label}: line directives name {sorted(named)}")
        c = subprocess.run(["cc", "-std=c99", "-c", "-o", os.path.join(work, "out.o"),
                            os.path.join(work, output)], capture_output=True, text=True)
        if c.returncode != 0:
            failures.append(f"{label}: does not compile: {c.stderr[:300]}")

    r = run(["--help"], work)
    if r.returncode != 0 or not r.stdout.startswith("usage: qarn "):
        failures.append(f"--help: status {r.returncode}, {r.stdout[:40]!r}")
    listed = {line.split()[0][:2] for line in r.stdout.split("\n") if line.startswith("  -")}
    # Every letter the command line takes (any that is not an "unknown flag") has its line.
    for letter in string.ascii_letters + string.digits:
        probe = run(["-" + letter, "-t", "in.l"], work, input="")
        if f"unknown flag {letter}" not in probe.stderr and "-" + letter not in listed:
            failures.append(f"--help has no line for -{letter}")
    for option in ("--help", "--version"):
        if option[:2] not in listed or f"  {option} " not in r.stdout:
            failures.append(f"--help has no line for {option}")

    with open(os.path.join(source_dir, "CMakeLists.txt")) as f:
        version = re.search(r"project\(qarn VERSION (\S+)", f.read()).group(1)
    r = run(["--version"], work)
    if r.returncode != 0 or r.stdout != f"qarn {version}\n":
        failures.append(f"--version: status {r.returncode}, {r.stdout!r}")
    with open("/dev/full", "w") as full:
        r = subprocess.run([qarn, "--help"], stdout=full, stderr=subprocess.PIPE)
    if r.returncode != 1:
        failures.append(f"--help into a full device: status {r.returncode}")

    for argument in ("--helpme", "--output=x.c", "--nohelp"):
        r = run([argument, "in.l"], work)
        expected = f"qarn: unknown option {argument} (qarn --help lists the options)\n"
        if r.returncode != 1 or r.stderr != expected:
            failures.append(f"{argument}: status {r.returncode}, {r.stderr!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
