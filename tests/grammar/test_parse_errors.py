"""The parser behind the real specification scanner: every error of a specification reported
with its own line and the run going on, a parse that fails at the end of input, the fatal repeat
of a start condition, the -T token trace, and a rule's case head in the generated file."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
skeleton_dir = os.path.dirname(qarn)
failures = []


def error(line, message):
    return f"Syntax error at line {line}:  {message}\n"


CLOSE_WITHOUT_OPEN = "unbalanced parenthesis: ) without ("
OPEN_WITHOUT_CLOSE = "unbalanced parenthesis: ( without )"


# Each case: a name, the specification, the options, the exit status and the exact standard
# error (or, for the trace, its exact beginning).
CASES = [
    ("errors everywhere, all reported",
     "%s A B\n%x \n%s\n%%\na)  x;\nb  y;\n<A,>c  z;\n(d  w;\n<Q>e ;\nf/g/h ;\nx{2,1} ;\n"
     "[z-a] ;\ni*/j* ;\n%%\n",
     [], 1,
     error(3, "bad start condition list") + error(4, "unknown error processing section 1") +
     error(5, CLOSE_WITHOUT_OPEN) + error(7, "bad start condition list") +
     error(8, OPEN_WITHOUT_CLOSE) + error(9, "undeclared start condition") +
     error(10, "trailing context used twice") + error(11, "bad iteration values") +
     error(12, "negative range in character class") + error(13, "illegal trailing context")),
    ("error then end of input", "%%\nab)", [], 1,
     error(2, CLOSE_WITHOUT_OPEN) + "qarn: fatal parse error at line 2\n"),
    ("a pattern the parser cannot read", "%%\n(a|*b) ;\nc ;\n", [], 1,
     error(2, "unrecognized rule")),
    # The faults that the specification scanner finds are reported as what they are, at their
    # line: an unclosed quote (the next line stays a rule of its own), a newline inside a
    # start-condition prefix, a last line without its newline; these end the run but the quote.
    ("quote left open", '%%\n"ab ;\n(a|"b) ;\nc ;\n', [], 1,
     error(2, "missing quote") + error(3, "missing quote") + error(3, OPEN_WITHOUT_CLOSE)),
    ("quote left open at the end of input", '%%\n"ab', [], 1,
     error(2, "missing quote") + error(2, "unrecognized rule") +
     "qarn: fatal parse error at line 2\n"),
    ("newline inside a start-condition prefix", "%s A\n%%\na ;\n<A\n>x ;\n", [], 1,
     error(4, "bad start condition list")),
    ("code before the rules without a final newline", "%%\n  int x;", [], 1,
     error(2, "missing newline at the end of the file")),
    ("start condition declared twice", "%s A\n%x A\n%%\na ;\n", [], 1,
     "qarn: start condition A declared twice\n"),
    # Start-condition names that would break the generated scanner once #defined: keywords, the
    # yy, YY and QARN_ prefixes, the scanner's own names, and the tables of the run's form (-F
    # has no "l", "n" or "d"). Names like the scanner's old locals are free.
    ("reserved start-condition names",
     "%s int yyfoo YYBAR QARN_X ECHO malloc ch buf\n%x l n\n%%\n", [], 1,
     "".join(error(1, f"start condition name {n} is reserved")
             for n in ("int", "yyfoo", "YYBAR", "QARN_X", "ECHO", "malloc")) +
     error(2, "start condition name l is reserved") +
     error(2, "start condition name n is reserved")),
    # Text that the file ends inside is reported at the line where it began.
    ("action left open", "%%\na  ;\nb\t{ x;\nc ;\n", [], 1, error(3, "unterminated action")),
    ("block action left open", "%%\na %{\nx;\n", [], 1, error(2, "unterminated action")),
    ("string in an action left open", '%%\na { s = "x;\n', [], 1,
     error(2, "unterminated action")),
    ("comment in an action left open", "%%\n\na { /* x\n\n", [], 1,
     error(3, "unterminated comment")),
    ("comment in section 2 left open", "%%\na ;\n/* x\n", [], 1,
     error(3, "unterminated comment")),
    # An error inside a definition is reported once, at the definition's line, however many
    # rules use it (a reference inside a definition too); the messages come in the order of their
    # lines, the %option error read ahead of the rest among them, and an error next to a
    # definition's text in a rule stays at the rule's line.
    ("errors in definitions, in the order of the lines",
     "D [z-a]\nE a{3,2}\nF x{G}\n%option bogus\n%%\n{D}x ;\n{D}y ;\nb{E} ;\n{F} ;\n{F} ;\n"
     "z{3,2}{E} ;\n", [], 1,
     error(1, "negative range in character class") + error(2, "bad iteration values") +
     error(3, "undefined {name}") + error(4, "unrecognized %option: bogus") +
     error(11, "bad iteration values")),
    # Start-condition scopes: a "}" that closes none, and scopes left open at the end of section 2
    # (at the "%%" line, or at the end of the file), each reported at the line of its "{".
    ("scope closed twice", "%s A\n%%\n<A>{\na ;\n}\n}\nb ;\n", [], 1,
     error(6, "} closes no start-condition scope")),
    ("scopes left open", "%s A B\n%%\n<A>{\n<B>{\na ;\n}\n<*>{\nb ;\n%%\n", [], 1,
     error(3, "start-condition scope not closed") + error(7, "start-condition scope not closed")),
    ("scope left open at the end of the file", "%s A\n%%\na ;\n  x ;\n<A>{\n  a ;\n", [], 1,
     error(4, "indented code found outside of action") +
     error(5, "start-condition scope not closed")),
    ("scope of an undeclared condition", "%%\n<Q>{\na ;\n}\n", [], 1,
     error(2, "undeclared start condition")),
    ("%top block left open", "%top{\nint x = '}';\n%%\na ;\n", [], 1,
     error(1, "unterminated %top block") + "qarn: fatal parse error at line 5\n"),
    ("code block in the rules' prolog left open", "%%\n%{\nint x;\n", [], 1,
     error(2, "unterminated code block")),
    ("code block left open", "%{\nint x;\n%%\n", [], 1,
     error(1, "unterminated code block") + "qarn: fatal parse error at line 4\n"),
    # Under -P the renamed external names and tables begin with the prefix, so such names are
    # taken as the yy names are; %option prefix is the same.
    ("prefixed names under -P", "%s zzlex zzb zz_scan_string yylex ch\n%%\n", ["-Pzz"], 1,
     "".join(error(1, f"start condition name {n} is reserved")
             for n in ("zzlex", "zzb", "zz_scan_string", "yylex"))),
    ("prefixed names under %option prefix", '%option prefix="calc"\n%s calclex\n%%\n', [], 1,
     error(2, "start condition name calclex is reserved")),
    ("one-letter names free in -F", "%s l n d\n%%\n", ["-F"], 0, ""),
    # The parser's stack of 150 entries holds about 140 nested groups.
    ("140 nested groups", "%%\n" + "(" * 140 + "a" + ")" * 140 + " ;\n", [], 0, ""),
    ("150 nested groups", "%%\n" + "(" * 150 + "a" + ")" * 150 + " ;\n", [], 1,
     "qarn: fatal parse error at line 2\n"),
    ("token trace", "%s A\n%%\nab\n", ["-T"], 0, "%s 'A'\n%%\n1\tab\n2\tEnd Marker"),
]

with tempfile.TemporaryDirectory() as work:
    env = dict(os.environ, QARNPATH=skeleton_dir, TMPDIR=work)
    spec = os.path.join(work, "spec.l")
    for name, text, options, status, expected in CASES:
        with open(spec, "w") as f:
            f.write(text)
        r = subprocess.run([qarn, "-t"] + options + ["spec.l"], cwd=work, env=env,
                           capture_output=True, text=True)
        got = r.stderr if "-T" not in options else r.stderr[:len(expected)]
        if r.returncode != status or got != expected:
            failures.append(f"{name}: status {r.returncode}, stderr:\n{r.stderr}")

    # The case head of a rule with trailing context comes before its action text (the directives
    # back to the generated file's lines are checked by tests/gen/test_line_directives.py).
    with open(spec, "w") as f:
        f.write("%%\nab/c  x;\n%%\n")
    r = subprocess.run([qarn, "-t", "spec.l"], cwd=work, env=env, capture_output=True, text=True)
    head = ("case 1:\nYY_DO_BEFORE_SCAN; /* undo effects of setting up yytext */\n"
            "yy_c_buf_p = yy_b_buf_p + 1;\nYY_DO_BEFORE_ACTION; /* set up yytext again */\n"
            "# line 2 \"spec.l\"\nx;\n\tYY_BREAK\ncase 2:\n# line 3 \"spec.l\"\n")
    if r.returncode != 0 or head not in re.sub(r'(?m)^# line \d+ "<stdout>"\n', "", r.stdout):
        failures.append(f"case head: status {r.returncode}, stderr:\n{r.stderr}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
