"""What the specification scanner copies on its own: section-1 code into lexyy.c in input order
with its line directives, "%{" blocks without their delimiters, the section-2 prolog and every
action (braces, comments, strings and character constants inside them, block actions, "|"
actions) through the action file, and section 3 unchanged, high bytes included. The fixture is
copies/rules.l; each fragment below must appear in lexyy.c after the one before it, once the
directives back to lexyy.c's own lines are taken out (tests/gen/test_line_directives.py checks
them)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
fixture = os.path.join(source_dir, "tests", "scanner", "copies", "rules.l")

FRAGMENTS = [
    # Section 1: comment with the rest of its line, "#" line, indented line, the %{ block after
    # the directive for its first line.
    b"/* header comment */ trailing\n#include <stdio.h>\n int indented;\n"
    b"# line 5 \"rules.l\"\nint in_block;\n",
    # The prolog under the directive for the "%%" line: the newline of that line and the lines
    # before the first rule.
    b"# line 8 \"rules.l\"\n\n\tint prolog_line;\n /* prolog comment */\n",
    # Braces in a character constant, a string and a comment do not count.
    b"{ if (yytext[0] == '}' || yytext[0] == '\"') { count(\"}{\\\"\"); } /* } */ }\n\tYY_BREAK\n",
    # The "|" action copies nothing, so case 2 falls through into case 3, marked for the compiler.
    b"case 2:\n# line 13 \"rules.l\"\n\t/* fall through */\ncase 3:\n",
    b"return '{';\n\tYY_BREAK\n/* between rules */\n",
    # A block action: its lines up to "%}", braces not counted, the "%}" line left out.
    b"\n\t{ unbalanced\n\n\tYY_BREAK\n",
    b"\"multi\nline?\" ;\n\tYY_BREAK\n",
    b"{\n\tspans_lines();\n\t}\n\tYY_BREAK\n",
    # Section 3 from the second "%" of its "%%" line on, byte for byte.
    b"# line 23 \"rules.l\"\n tail of the line\nsection three \xe9 bytes\n",
]

failures = []
with tempfile.TemporaryDirectory() as work:
    shutil.copy(fixture, os.path.join(work, "rules.l"))
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    done = subprocess.run([qarn, "rules.l"], cwd=work, env=env, capture_output=True)
    if done.returncode != 0 or done.stderr:
        failures.append("qarn: status %d, %r" % (done.returncode, done.stderr))
    with open(os.path.join(work, "lexyy.c"), "rb") as f:
        generated = re.sub(rb'(?m)^# line \d+ "lexyy\.c"\n', b"", f.read())
    at = 0
    for fragment in FRAGMENTS:
        found = generated.find(fragment, at)
        if found < 0:
            failures.append("not found after offset %d: %r" % (at, fragment))
        else:
            at = found + len(fragment)
    if not generated.endswith(FRAGMENTS[-1]):
        failures.append("lexyy.c does not end with section 3")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
