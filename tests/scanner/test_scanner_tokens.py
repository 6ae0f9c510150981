"""The tokens the specification scanner delivers, seen through the -T token trace: one row per
case, the specification text and the standard-error text expected up to the end marker (the
trace with the reports and warnings in between), or the whole standard error and the exit status
when the scanner ends the run itself."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]

NAME_511 = "N" * 511
PAD = "\n" * 399  # puts the next token far enough into the first read for a long token to fit

# (label, specification, expected trace up to "End Marker")
CASES = [
    ("declaration lines",
     "%s A\n%Start B\n%START C\n%x D\n%X E\n%%\n",
     "%s 'A'\n%s 'B'\n%s 'C'\n%x 'D'\n%x 'E'\n%%\n1\tEnd Marker"),
    ("old-style command is a warning only",
     "%a 10\n%\nx\n%%\n",
     "old-style lex command at line 1 ignored:\n\t%a 10\n"
     "old-style lex command at line 2 ignored:\n\t%\nx\n%%\n1\tEnd Marker"),
    ("definition loses its trailing blanks",
     "DIGIT   [0-9]+ \t \n%%\n{DIGIT}x\n",
     "%%\n1\t([0-9]+)x\n2\tEnd Marker"),
    ("incomplete definition",
     "DIGIT\nD2 \t\n%%\n",
     "Syntax error at line 1:  incomplete name definition\n"
     "Syntax error at line 2:  incomplete name definition\n%%\n1\tEnd Marker"),
    ("definition twice keeps the first",
     "D a\nD b\n%%\n{D}\n",
     "Syntax error at line 2:  name defined twice\n%%\n1\t(a)\n2\tEnd Marker"),
    # A scope's "{" and "}" lines are tokens of their own, and its rules may be indented; '<'
    # opens a prefix only where a pattern starts; a definition that begins with '^' starts an
    # anchored rule, and its '$' is read after the group, where it ends the rule.
    ("scopes, '<' in a pattern and anchors in definitions",
     "%s A\nLT <\nB ^x\nE y$\n%%\n<A>{\n  a<b\n  {LT}\n}\n{B}z\n{E}\n<A>{E}\nx{B}\n",
     "%s 'A'\n%%\n1\t<'A'>{\n1\ta\\<b\n2\t(\\<)\n3\t}\n3\t^(x)z\n4\t(y)$\n5\t<'A'>(y)$\n"
     "6\tx(\\^x)\n7\tEnd Marker"),
    ("class text found again",
     "%%\n[abc]\nx[abc]\n[ab]\n",
     "%%\n1\t[abc]\n2\tx[1]\n3\t[ab]\n4\tEnd Marker"),
    ("class edges",
     "%%\n[^-a]\n[a-]\n[a-z]\n[-a]\n[^a\\]]\n[\\n\\0101-]\n",
     "%%\n1\t[^\\-a]\n2\t[a\\-]\n3\t[a-z]\n4\t[\\-a]\n5\t[^a\\]]\n6\t[^JA\\-]\n7\tEnd Marker"),
    ("name expansion, nested, undefined",
     "D [0-9]\nE {D}|x\n%%\n{D}+\n{E}*\n{F}y\n",
     "%%\n1\t([0-9])+\n2\t(([1])|x)*\n"
     "Syntax error at line 6:  undefined {name}\n3\ty\n4\tEnd Marker"),
    ("repetition counts and bad braces",
     "%%\na{2,3}\na{2,}\na{x}\na{x y}\na{2x}\na{2\nb\na{40000}\n",
     "%%\n1\ta{2,3}\n2\ta{2,}\n"
     "3\taSyntax error at line 4:  undefined {name}\n\n"
     "4\taSyntax error at line 5:  bad name in {}'s\n\n"
     "5\ta{2Syntax error at line 6:  bad character inside {}'s\n}\\}\n"
     "6\ta{2Syntax error at line 7:  missing }\n}b\n"
     "7\ta{Syntax error at line 9:  repetition count above 32767 not allowed\n1}\n8\tEnd Marker"),
    ("dollar before a blank or newline only",
     "%%\na$\na$ x\na$b\n",
     "%%\n1\ta$\n2\ta$\n3\ta\\$b\n4\tEnd Marker"),
    ("operators, escapes, caret and strings",
     "%%\n^(a|b)*c+d?e/f.\n\"x*\\\"y\"\nx^\\t\\*\n\"ab\nc\n",
     "%%\n1\t^(a|b)*c+d?e/f.\n2\t\"x\\*\\\"y\"\n3\tx\\^^I\\*\n"
     "4\t\"abSyntax error at line 5:  missing quote\n\"\n5\tc\n6\tEnd Marker"),
    ("start-condition prefix",
     "%s A B\n%%\n<A,B>x\n<A>^y\n<A,#>z\n",
     "%s 'A' 'B'\n%%\n1\t<'A','B'>x\n2\t<'A'>^y\n"
     "3\t<'A',Syntax error at line 5:  bad start condition name\n"
     ">Syntax error at line 5:  bad start condition list\nz\n4\tEnd Marker"),
    ("indented code outside an action",
     "%%\na\n  int x;\n  %{ y\n  /* kept */ z\n",
     "%%\n1\ta\n"
     "Syntax error at line 3:  indented code found outside of action\n"
     "Syntax error at line 4:  indented code found outside of action\n2\tEnd Marker"),
    ("block action after a pattern",
     "%%\na %{\nb\n%}\nc\n",
     "%%\n1\ta\n2\tc\n3\tEnd Marker"),
    ("or-bar action and blank lines",
     "%%\na |\n\n  \nb x\n",
     "%%\n1\ta\n2\tb\n3\tEnd Marker"),
    ("end of section 2 with text after it",
     "%%\na\n%% more\nuser\n",
     "%%\n1\ta\n2\tEnd Marker"),
    ("illegal character gives the rest of its line as a name",
     "@foo bar\n%s A\n%%\n",
     "Syntax error at line 1:  illegal character\n'foo bar\n'%s 'A'\n"
     "Syntax error at line 3:  unknown error processing section 1\n%%\n1\tEnd Marker"),
    ("byte above 127 is copied in a comment and reported in a pattern on its line",
     "/* caf\xe9 */\n%%\n\"\xe9\"\n",
     "%%\n1\t\"Syntax error at line 3:  character above 127 not allowed\n^@\"\n2\tEnd Marker"),
    ("byte above 127 at the start of the line after a newline in the same token",
     "%%\n\xe9\n",
     "%%\nSyntax error at line 2:  character above 127 not allowed\n1\t^@\n2\tEnd Marker"),
    ("escape refused",
     "%%\n\\0\n\\0200\n",
     "%%\nSyntax error at line 2:  escape sequence for null not allowed\n1\t^A\n"
     "Syntax error at line 3:  escape sequence above 127 not allowed\n2\t^A\n3\tEnd Marker"),
    ("token of 511 characters after a refill",
     "\n%s " + NAME_511 + "\n%%\n",
     "%s '" + NAME_511 + "'\n%%\n1\tEnd Marker"),
    ("name of 512 characters or more",
     PAD + "%s " + "N" * 520 + "\n%%\n",
     "%s Syntax error at line 400:  name too long\n'" + NAME_511 + "'\n%%\n1\tEnd Marker"),
    # Tokens longer than the scanner's buffer: a long class, a long definition, a long action.
    ("class text of 5000 characters",
     "%%\n" + PAD + "[" + "a" * 5000 + "]\n",
     "%%\n1\t[" + "a" * 5000 + "]\n2\tEnd Marker"),
    ("definition of 5000 characters",
     PAD + "D " + "a" * 5000 + "\n%%\n{D}\n",
     "%%\n1\t(" + "a" * 5000 + ")\n2\tEnd Marker"),
    ("action line of 100 KB", "%%\na  " + "x;" * 50000 + "\nb ;\n",
     "%%\n1\ta\n2\tb\n3\tEnd Marker"),
    # A definition that reaches itself, directly or through others, is refused where it is
    # used; a reference in quotes, in a class or after a backslash is no reference.
    ("definitions that refer to themselves",
     "A {B}x\nB \"{A}\"|[{A}]|\\{A}|{C}\nC {A}\nD {D}\nE \"{E}\"\n%%\n{A}\n{D}\n{E}\n",
     "%%\nSyntax error at line 7:  definition refers to itself\n1\t\n"
     "Syntax error at line 7:  unrecognized rule\n"
     "Syntax error at line 8:  definition refers to itself\n1\t\n"
     "Syntax error at line 8:  unrecognized rule\n1\t(\"\\{E\\}\")\n2\tEnd Marker"),
    # Only a '[' that starts a class text hides a reference: one that no ']' closes does not; a
    # ']' first in a class, after "[" or "[^", is a member, and a [:name:] item does not end the
    # class.
    ("references after a '[' that starts no class",
     "A [x{A}\nB []{B}]\nC [^]{C}]\nP [[:alpha:]{P}]\n%%\n{A}\n{B}\n{C}\n{P}\n",
     "%%\nSyntax error at line 6:  definition refers to itself\n1\t\n"
     "Syntax error at line 6:  unrecognized rule\n"
     "1\t([\\]\\{B\\}])\n2\t([^\\]\\{C\\}])\n"
     "3\t([[:alpha:]\\{P\\}])\n4\tEnd Marker"),
    # A [:name:] item that would take the closing ']' makes "[:" two characters, so the class
    # ends at its first ']' and the rest is pattern: the same text reads the same the second
    # time (it was taken whole as the known class), and a reference after that ']' counts.
    ("a class text read with its [:name:] items as characters",
     "D [[::]{D}[::]\n%%\n[[::]x[::]\n[[::]x[::]\n{D}\n",
     "%%\n1\t[\\[::]x[::]\n2\t[1]x[2]\nSyntax error at line 5:  definition refers to itself\n"
     "3\t\nSyntax error at line 5:  unrecognized rule\n3\tEnd Marker"),
]

# (label, specification, exact standard error, exit status): the scanner ends the run itself.
FATAL_CASES = [
    ("newline inside a start-condition prefix", "%s A\n%%\n<A\n>x\n",
     "%s 'A'\n%%\n1\t<'A'Syntax error at line 3:  bad start condition list\n", 1),
    ("NUL byte in section 2", "%s A\n%%\na\0b\n",
     "%s 'A'\n%%\n1\tano match in qarn scanner - possible NULL in input\n", 1),
    ("NUL byte in section 1", "%s A\0\n",
     "%s 'A'no match in qarn scanner - possible NULL in input\n", 1),
    ("code block without a final newline", "%{\nint x;",
     "Syntax error at line 1:  unterminated code block\n", 1),
]

failures = []


def run_qarn(text, work):
    path = os.path.join(work, "rules.l")
    with open(path, "wb") as f:
        f.write(text.encode("latin-1"))
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    # 7-bit, as the cases of bytes above 127 expect.
    done = subprocess.run([qarn, "-7", "-T", "-L", "rules.l"], cwd=work, env=env,
                          capture_output=True)
    return done.returncode, done.stderr.decode("latin-1")


with tempfile.TemporaryDirectory() as work:
    for label, spec, expected in CASES:
        status, err = run_qarn(spec, work)
        end = err.find("End Marker")
        trace = err[:end + len("End Marker")] if end >= 0 else err
        # A reported error fails the run; a warning does not.
        if trace != expected or status != (1 if "Syntax error" in expected else 0):
            failures.append("%s: status %d\n  expected %r\n  got      %r"
                            % (label, status, expected, trace))
        # The tables are made (the NFA dump follows the trace) exactly when nothing was
        # reported: a warning does not count as an error.
        if ("beginning dump of nfa" in err) != ("Syntax error" not in expected):
            failures.append("%s: tables made or not against the reports: %r" % (label, err))
    for label, spec, expected, expected_status in FATAL_CASES:
        status, err = run_qarn(spec, work)
        if err != expected or status != expected_status:
            failures.append("%s: status %d (expected %d)\n  expected %r\n  got      %r"
                            % (label, status, expected_status, expected, err))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
