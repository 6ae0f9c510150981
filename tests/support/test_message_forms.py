"""The forms of qarn's messages. Under --messages=gnu every error and warning is one line,
FILE:LINE: error|warning: TEXT (FILE: warning: TEXT for a warning about the whole specification),
with the name a message is about after its text, and fatal errors are "qarn: error: TEXT"; the
same specifications without the option give the classic messages. --fatal-warnings fails a run
that warned, after reporting everything, and leaves the files of an earlier run as they were; -w
keeps such a run from failing. A file that cannot be created is reported with the system's
reason."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
ENV = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
NO_DIR = "could not create no-such-dir/out.c: No such file or directory"
failures = []

# (what, specification, options, exact standard error with --messages=gnu, exact standard error
# without it, status). Each specification is the file s.l of the command line.
CASES = [
    ("names in errors", "D [0-9]\nD x\n%%\n{DIGT}+\t;\n<FOO>y\t;\n[[:digits:]]\t;\n", [],
     "s.l:2: error: name defined twice D\n"
     "s.l:4: error: undefined {name} DIGT\ns.l:4: error: unrecognized rule\n"
     "s.l:5: error: undeclared start condition FOO\n"
     "s.l:6: error: unknown POSIX class name digits\n",
     "Syntax error at line 2:  name defined twice\n"
     "Syntax error at line 4:  undefined {name}\nSyntax error at line 4:  unrecognized rule\n"
     "Syntax error at line 5:  undeclared start condition\n"
     "Syntax error at line 6:  unknown POSIX class name inside [: :]\n", 1),
    ("a Unicode property and a self-reference", "D a{D}\n%%\n\\p{Script=Greek}\t;\n{D}\t;\n",
     ["-U"],
     "s.l:3: error: unknown Unicode property Script=Greek\n"
     "s.l:4: error: definition refers to itself D\ns.l:4: error: unrecognized rule\n",
     "Syntax error at line 3:  unknown Unicode property in \\p{...}\n"
     "Syntax error at line 4:  definition refers to itself\n"
     "Syntax error at line 4:  unrecognized rule\n", 1),
    ("warnings with their lines", "%a 2000\n%%\n\\p\t;\nab\t;\n[a-z]+\t;\nab\t;\n", [],
     "s.l:1: warning: old-style lex command ignored: %a 2000\n"
     "s.l:3: warning: \\p is the letter p; write \\p{...} for a Unicode property under -U only\n"
     "s.l:6: warning: rule cannot be matched (the rule at line 4 matches the same text first)\n",
     "old-style lex command at line 1 ignored:\n\t%a 2000\n"
     "Warning at line 3:  \\p is the letter p; write \\p{...} for a Unicode property under -U "
     "only\nWarning at line 6:  rule cannot be matched\n"
     "\t(the rule at line 4 matches the same text first)\n", 0),
    ("the -s check, one line per gap",
     "%x C\n%%\n[a-z]+\t;\n<C>\"*/\"\tBEGIN(INITIAL);\n", ["-s", "-7"],
     "s.l: warning: -s given but the default rule can be matched, for example by the input "
     "\"!\" in start condition INITIAL\n"
     "s.l: warning: -s given but the default rule can be matched, for example by the input "
     "\"!\" in start condition C\n"
     "s.l: warning: -s given but the default rule can be matched, for example by the input "
     "\"\\200\" in every start condition: bytes above 127 are outside the 7-bit character set\n",
     "Warning:  -s given but the default rule can be matched\n"
     "\tfor example by the input \"!\" in start condition INITIAL\n"
     "\tfor example by the input \"!\" in start condition C\n"
     "\tfor example by the input \"\\200\" in every start condition: bytes above 127 are outside "
     "the 7-bit character set\n", 0),
    ("fatal errors", "%s A\n%x A\n%%\n", [], "qarn: error: start condition A declared twice\n",
     "qarn: start condition A declared twice\n", 1),
    ("a file that cannot be created", "%%\na\t;\n", ["-ono-such-dir/out.c"],
     f"qarn: error: {NO_DIR}\n", f"qarn: {NO_DIR}\n", 1),
    ("a missing skeleton", "%%\na\t;\n", ["-Sno-such.qrn"],
     "qarn: error: can't open skeleton file no-such.qrn; looked in the current directory and in "
     f"{os.path.dirname(qarn)} (QARNPATH)\n",
     "qarn: can't open skeleton file no-such.qrn\nqarn: looked in the current directory and in "
     f"{os.path.dirname(qarn)} (QARNPATH)\n", 1),
]


def run(args, work, stdin=None):
    return subprocess.run([qarn] + args, cwd=work, env=ENV, input=stdin, capture_output=True,
                          text=True)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


with tempfile.TemporaryDirectory() as work:
    spec = os.path.join(work, "s.l")
    for what, text, options, gnu, classic, status in CASES:
        write(spec, text)
        for form, expected in ((["--messages=gnu"], gnu), ([], classic)):
            r = run(form + options + ["s.l"], work)
            if r.returncode != status or r.stderr != expected:
                failures.append(f"{what} {form}: status {r.returncode}, {r.stderr!r}")

    # Standard input is <stdin>; a style other than gnu is refused.
    r = run(["--messages=gnu", "-t"], work, stdin="%%\n{X}\t;\n")
    if r.returncode != 1 or r.stderr != ("<stdin>:2: error: undefined {name} X\n"
                                         "<stdin>:2: error: unrecognized rule\n"):
        failures.append(f"standard input: status {r.returncode}, {r.stderr!r}")
    r = run(["--messages", "gnu", "-t"], work, stdin="%%\n{X}\t;\n")
    if r.returncode != 1 or not r.stderr.startswith("<stdin>:2: error: undefined {name} X\n"):
        failures.append(f"--messages gnu: status {r.returncode}, {r.stderr!r}")
    r = run(["--messages=emacs", "s.l"], work)
    if r.returncode != 1 or r.stderr != "qarn: --messages takes gnu, not \"emacs\"\n":
        failures.append(f"--messages=emacs: status {r.returncode}, {r.stderr!r}")

    # --fatal-warnings: (specification, options, status); a failed run keeps the earlier
    # lexyy.c and header, a run that succeeds writes both.
    earlier = "/* an earlier run */\n"
    shadowed = "%%\nab\t;\n[a-z]+\t;\nab\t;\n"
    for text, options, status in [(shadowed, [], 1), ("%%\n\\p\t;\n", [], 1),
                                  ("%x C\n%%\n<C>a\t;\n", ["-s"], 1),
                                  (shadowed, ["-w"], 0), ("%%\nab\t;\n", [], 0)]:
        write(spec, text)
        write(os.path.join(work, "lexyy.c"), earlier)
        write(os.path.join(work, "s.h"), earlier)
        r = run(["--fatal-warnings", "-Hs.h"] + options + ["s.l"], work)
        plain = run(options + ["-t", "s.l"], work)
        with open(os.path.join(work, "lexyy.c")) as f, open(os.path.join(work, "s.h")) as h:
            kept = f.read() == earlier and h.read() == earlier
        label = f"--fatal-warnings {options} on {text!r}"
        if r.returncode != status or r.stderr != plain.stderr or kept != (status == 1):
            failures.append(f"{label}: status {r.returncode}, files kept {kept}, {r.stderr!r}")
    # With -t standard output ends where the warning made the run fail: before the tables.
    write(spec, shadowed)
    r = run(["--fatal-warnings", "-t", "s.l"], work)
    full = run(["-t", "s.l"], work).stdout
    if r.returncode != 1 or not full.startswith(r.stdout) or "yy_accept" in r.stdout:
        failures.append(f"--fatal-warnings -t: status {r.returncode}, {len(r.stdout)} of "
                        f"{len(full)} bytes out")

for failure in failures:
    print("FAIL", failure)
print(f"{len(CASES)} message cases, {len(failures)} failures")
sys.exit(1 if failures else 0)
