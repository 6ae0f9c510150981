"""%option lines of the first section: each gives the same lexyy.c as the command-line option it
stands for (the %option line replaced by an empty one, so that line numbers agree), also when the
specification comes through a pipe; an unknown option is a syntax error at its line; a %option
that contradicts the command line or another %option stops with the command line's message; a
"%option" inside a code block is code; the words with a value (outfile, prefix, header-file) do
what -o, -P and -H do, and lose to them when the command line has them too, while the other
words come after the command line and can undo its options; the scanner keeps what yymore()
needs only when the specification names yymore."""
import os
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
env = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
failures = []

RULES = "%%\na+\tECHO;\nb/c\tECHO;\n^x\tECHO;\n.\tECHO;\n<<EOF>>\tyyterminate();\n%%\n"

# (option line, the command-line flags it stands for)
EQUIVALENT = [
    ("%option reject", ["-r"]),
    ("%option full", ["-f"]),
    ("%option fast", ["-F"]),
    ("%option direct yylineno", ["-D", "-l"]),
    ("%option case-insensitive", ["-i"]),
    ("%option caseless", ["-i"]),
    ("%option interactive", ["-I"]),
    ("%option nodefault", ["-s"]),
    ("%option debug", ["-d"]),
    ("%option noline", ["-L"]),
    ("%option yylineno", ["-l"]),
    ("%option reject yylineno\tnodefault", ["-r", "-l", "-s"]),
    ("%option\tyylineno", ["-l"]),
    ("%option stack noyywrap nostack", []),
    ("%option 8bit", []),
    ("%option 7bit", ["-7"]),
    ("%option utf8", ["-U"]),
    ("%option utf8 7bit", ["-7"]),
    ("%option default nodebug noreject", []),
    ("%option reentrant", ["-R"]),
    ('%option prefix="zz"', ["-Pzz"]),
    ("%option prefix=zz reentrant yylineno", ["-Pzz", "-R", "-l"]),
    ('%option header-file="scan.h" prefix="zz"', ["-Hscan.h", "-Pzz"]),
    ("%option always-interactive", ["-I"]),
    ("%option interactive never-interactive batch", []),
    ("%option nowarn backup", ["-w", "-b"]),
    ("%option ecs nometa-ecs", ["-ce"]),
    ("%option nounistd noalign ansi-prototypes noperf-report", []),
]

# (specification, flags, specification with the option line, flags that give the same lexyy.c)
SAME_AS = [
    # Code that defines or declares yywrap gets it called, as with %option yywrap.
    ("\n" + RULES + "int yywrap(void) { return 1; }\n", [], "%option yywrap\n" + RULES +
     "int yywrap(void) { return 1; }\n", []),
    ("\n%{\nint\nyywrap (void);\n%}\n" + RULES, [], "%option yywrap\n%{\nint\nyywrap (void);\n%}\n" +
     RULES, []),
    # An action that names REJECT brings the tables of -r in the compressed forms.
    ("%%\nab\tREJECT;\n.\tECHO;\n", ["-cem"], "%%\nab\tREJECT;\n.\tECHO;\n", ["-r"]),
    # The words as long options of the command line.
    (RULES, ["--reentrant", "--noline", "--prefix=zz", "--header-file", "scan.h"], RULES,
     ["-R", "-L", "-Pzz", "-Hscan.h"]),
    # yytext is a pointer, as %pointer asks.
    ("%option pointer\n" + RULES, [], "\n" + RULES, []),
    ("%pointer\n" + RULES, [], "\n" + RULES, []),
    # A lex family's default output name means qarn's own.
    ('%option outfile="lex.yy.c"\n' + RULES, [], "\n" + RULES, []),
]

# (option line, the command line it comes with, the command line it gives the lexyy.c of): the
# words take effect after the command line's options.
AFTER_COMMAND_LINE = [
    ("%option noreject", ["-r"], []),
    ("%option case-sensitive", ["-i"], []),
    ("%option 7bit", ["-U"], ["-7"]),
    ("%option 8bit", ["-7"], []),
    ("%option default noyylineno", ["-s", "-l"], []),
    ("%option reject", ["-i"], ["-i", "-r"]),
]

# (specification, command-line flags, expected status, expected standard error)
REFUSED = [
    ("%{\n%}\n%option frobnicate\n" + RULES, [], 1,
     "Syntax error at line 3:  unrecognized %option: frobnicate\n"),
    ("%option reject\n" + RULES, ["-f"], 1, "qarn: reject (-r) cannot be used with -f or -F\n"),
    ("%option full\n%option fast\n" + RULES, [], 1,
     "qarn: full table and -F are mutually exclusive\n"),
    ("%option interactive\n" + RULES, ["-F"], 1,
     "qarn: full table and -I are (currently) incompatible\n"),
    ("%option direct\n" + RULES, ["-f"], 1,
     "qarn: direct code (-D) and -f, -F or -c are mutually exclusive\n"),
    ("%option reject\n" + RULES, ["-D"], 1, "qarn: reject (-r) cannot be used with -D\n"),
    ('%option prefix="9lives"\n' + RULES, [], 1,
     "qarn: -P flag needs a prefix that can begin a C name\n"),
    ('%option header-file=""\n' + RULES, [], 1,
     'Syntax error at line 1:  unrecognized %option: header-file=""\n'),
    ("%option c++ noyyfrob\n" + RULES, [], 1,
     "Syntax error at line 1:  %option c++ is not supported by qarn\n"
     "Syntax error at line 1:  unrecognized %option: noyyfrob\n"),
    ("%option array\n%array\n" + RULES, [], 1,
     "Syntax error at line 1:  %option array is not supported by qarn\n"
     "Syntax error at line 2:  %array is not supported by qarn\n"),
    ("%%\na\tECHO;\nb\t{\n\t  REJECT;\n\t}\n", ["-F"], 1,
     "qarn: REJECT in the rule at line 3 (b) needs the compressed tables: -f, -F and -D "
     "cannot reject\n"),
]

# (specification, whether its scanner keeps what yymore() needs)
YYMORE_CASES = [
    (RULES, False),
    ("%%\na\tyymore();\n%%\n", True),
    ("%%\na\tECHO;\n%%\nstatic void more(void) { yymore(); }\n", True),
    ("%{\n#define MORE yymore()\n%}\n" + RULES, True),
    ("%option yymore\n" + RULES, True),
    ("%option noyymore\n%%\na\tyymore();\n%%\n", False),
    ("%%\na\t{ int yymore_count = 0, xyymore = yymore_count; (void) xyymore; }\n%%\n", False),
]


def run(work, spec, flags, stdin=None):
    """qarn on spec (a file name, or standard input when stdin is given); (status, stderr, text)."""
    out = os.path.join(work, "lexyy.c")
    if os.path.exists(out):
        os.remove(out)
    args = [qarn] + flags + ([] if stdin is not None else [spec])
    r = subprocess.run(args, cwd=work, env=env, input=stdin, capture_output=True)
    text = open(out, "rb").read() if os.path.exists(out) else b""
    return r.returncode, r.stderr.decode(), text


with tempfile.TemporaryDirectory() as work:
    def write(name, text):
        with open(os.path.join(work, name), "w") as f:
            f.write(text)
        return name

    for option_line, flags in EQUIVALENT:
        got = run(work, write("spec.l", option_line + "\n" + RULES), [])
        want = run(work, write("spec.l", "\n" + RULES), flags)
        if got != want or want[0] != 0:
            failures.append(f"{option_line!r} differs from {flags}: {got[:2]} {want[:2]}")
        piped = run(work, None, [], stdin=(option_line + "\n" + RULES).encode())
        piped_want = run(work, None, flags, stdin=("\n" + RULES).encode())
        if piped != piped_want:
            failures.append(f"{option_line!r} through a pipe differs from {flags}")

    for spec, flags, same_spec, same_flags in SAME_AS:
        got = run(work, write("spec.l", spec), flags)
        want = run(work, write("spec.l", same_spec), same_flags)
        if got != want or want[0] != 0 or os.path.exists(os.path.join(work, "lex.yy.c")):
            failures.append(f"{spec!r} {flags} differs from {same_spec!r} {same_flags}: {got[:2]}")

    for option_line, flags, same_as in AFTER_COMMAND_LINE:
        got = run(work, write("spec.l", option_line + "\n" + RULES), flags)
        want = run(work, write("spec.l", "\n" + RULES), same_as)
        if got != want or want[0] != 0:
            failures.append(f"{option_line!r} after {flags} differs from {same_as}: {got[:2]}")

    status, err, text = run(work, write("wrap.l", "%option yywrap\n" + RULES), [])
    if status != 0 or b"\n#define YY_SKIP_YYWRAP\n" not in text.split(b"/*")[0]:
        failures.append(f"%option yywrap: no YY_SKIP_YYWRAP in the prolog ({status}, {err})")

    status, err, text = run(work, write("code.l", "%{\n%option reject\n%}\n" + RULES), [])
    if status != 0 or err or b"#define QARN_REJECT_ENABLED" in text or b"%option reject\n" not in text:
        failures.append(f"%option in a code block was taken as an option: {status} {err}")

    # Only a scanner whose specification names yymore as a C name keeps what yymore() needs;
    # %option noyymore leaves it out even then, and a call is then an error of the compiler.
    for spec, wanted in YYMORE_CASES:
        for piped in (False, True):
            status, err, text = (run(work, None, [], stdin=spec.encode()) if piped
                                 else run(work, write("more.l", spec), []))
            if status != 0 or (b"\n#define QARN_YYMORE\n" in text) != wanted:
                failures.append(f"yymore {'piped ' if piped else ''}{spec!r}: {status} {err!r}, "
                                f"expected the define {wanted}")
    status, err, _ = run(work, write("off.l", "%option noyymore\n%%\na\tyymore();\n%%\n"), [])
    r = subprocess.run(["cc", "-c", "-o", os.devnull, "lexyy.c"], cwd=work, capture_output=True,
                       text=True)
    if status != 0 or r.returncode == 0 or "qarn_yymore_needs_option_yymore" not in r.stderr:
        failures.append(f"yymore() without support compiled or said nothing: {r.stderr[:300]!r}")

    for spec, flags, want_status, want_err in REFUSED:
        status, err, _ = run(work, write("refused.l", spec), flags)
        if (status, err) != (want_status, want_err):
            failures.append(f"{spec.splitlines()[0]!r} {flags}: got {status} {err!r}, "
                            f"expected {want_status} {want_err!r}")

    # header-file= writes the header that -H writes; -P and -H on the command line win over
    # prefix= and header-file=.
    header = os.path.join(work, "scan.h")
    run(work, write("spec.l", '%option header-file="scan.h" prefix="zz"\n' + RULES), [])
    from_option = None
    if os.path.exists(header):
        from_option = open(header, "rb").read()
        os.remove(header)
    run(work, write("spec.l", "\n" + RULES), ["-Hscan.h", "-Pzz"])
    if from_option is None or from_option != open(header, "rb").read():
        failures.append("%option header-file: not the header of -H")
    got = run(work, write("spec.l", '%option prefix="aa" header-file="a.h"\n' + RULES),
              ["-Pbb", "-Hscan.h"])
    want = run(work, write("spec.l", "\n" + RULES), ["-Pbb", "-Hscan.h"])
    if got != want or os.path.exists(os.path.join(work, "a.h")):
        failures.append("%option prefix and header-file won over -P and -H")

    # outfile= names the generated file, as -o does; a -o of the command line wins over it.
    write("out.l", '%option outfile="my scanner.c"\n' + RULES)
    r = subprocess.run([qarn, "out.l"], cwd=work, env=env, capture_output=True)
    if r.returncode != 0 or not os.path.exists(os.path.join(work, "my scanner.c")):
        failures.append(f"outfile: {r.returncode} {r.stderr!r} {sorted(os.listdir(work))}")
    r = subprocess.run([qarn, "-oother.c", "out.l"], cwd=work, env=env, capture_output=True)
    if r.returncode != 0 or not os.path.exists(os.path.join(work, "other.c")):
        failures.append(f"-o with outfile: {r.returncode} {r.stderr!r}")
    r = subprocess.run([qarn, "-t", "out.l"], cwd=work, env=env, capture_output=True, text=True)
    if r.returncode != 1 or r.stderr != "qarn: -o and -t are mutually exclusive\n":
        failures.append(f"-t with outfile: {r.returncode} {r.stderr!r}")
    if any(name.startswith(".qarn") for name in os.listdir(work)):
        failures.append(f"temporary output left: {os.listdir(work)}")

print(f"{len(EQUIVALENT) + len(AFTER_COMMAND_LINE)} equivalences, {len(REFUSED)} refusals, "
      f"{len(failures)} failures")
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
