"""The layout of the generated file, seen through skeletons whose sections are marked by plain
words: the prolog macros for each option, the order of skeleton sections, section-1 code, tables,
section-2 prolog, action cases and section 3, the marker rules (a "%%" line ends a section
whatever follows it, a "%" line is copied, text after the last section used never appears, a long
line is copied whole even where a piece of it begins with "%%", and a line of an action that
begins with "%%" is action text), line directives, and the define that says no rule begins
with '^'.

Arguments: path to qarn, source directory, sanitize (unused)."""
import os
import subprocess
import sys
import tempfile

from e2e_common import qarn, report

failures = []

SPEC = """%{
int section_one;
%}
%%
\tint prolog_line;
a\treturn 1;
b\t{ /*
%% a comment line of an action
*/ }
%%
int section_three;
"""

LONG_LINE = "/*" + "x" * 509 + "%% not a marker */\n"  # its second 511-byte piece begins with "%%"


def skeleton(sections):
    text = "S1\n% one percent sign is copied\n" + LONG_LINE
    for k in range(2, sections + 1):
        text += f"%% marker {k - 1}, the rest of this line is dropped\nS{k}\n"
    return text + "%% one marker too many\nNEVER\n"


def generate(flags, sections):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "spec.l"), "w") as f:
            f.write(SPEC)
        with open(os.path.join(work, "test.skel"), "w") as f:
            f.write(skeleton(sections))
        r = subprocess.run([qarn, "-Stest.skel"] + flags + ["spec.l"], cwd=work,
                           capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"{flags}: qarn exited {r.returncode}: {r.stderr}")
            return ""
        with open(os.path.join(work, "lexyy.c")) as f:
            return f.read()


def check(label, condition, detail=""):
    if not condition:
        failures.append(f"{label}: {detail}")


def in_order(label, text, pieces):
    at = 0
    for piece in pieces:
        found = text.find(piece, at)
        if found < 0:
            failures.append(f"{label}: {piece!r} missing or out of order")
            return
        at = found + len(piece)


ECHO_LINE = "#define YY_DEFAULT_ACTION ECHO;\n"
JAM_LINE = '#define YY_DEFAULT_ACTION YY_FATAL_ERROR( "qarn scanner jammed" );\n'

# The prolog for each option set: the default action, then the option defines in fixed order.
prologs = [
    ([], 4, ECHO_LINE + "#define QARN_USE_ECS\n#define QARN_USE_MECS\nS1\n"),
    (["-s", "-c"], 4, JAM_LINE + "S1\n"),
    (["-d", "-I", "-r"], 4, ECHO_LINE + "#define QARN_DEBUG\n#define QARN_USE_ECS\n"
     "#define QARN_USE_MECS\n#define QARN_INTERACTIVE_SCANNER\n#define QARN_REJECT_ENABLED\nS1\n"),
    (["-f"], 6, ECHO_LINE + "#define QARN_FULL_TABLE\nS1\n"),
    (["-F"], 6, ECHO_LINE + "S1\n"),
    (["-cFe"], 6, ECHO_LINE + "#define QARN_USE_ECS\nS1\n"),
    (["-D"], 6, ECHO_LINE + "#define QARN_DIRECT\nS1\n"),
]
for flags, sections, head in prologs:
    text = generate(["-L"] + flags, sections)
    check(f"prolog {flags}", text.startswith(head), repr(text[:300]))

# The whole order, compressed tables: four sections.
text = generate(["-L"], 4)
in_order("compressed order", text, [
    "S1\n% one percent sign is copied\n" + LONG_LINE, "#define INITIAL 0", "int section_one;",
    "static short int b[", "S2\n", "\tint prolog_line;\n", "S3\n", "case 1:\n", "return 1;",
    "\tYY_BREAK\n", "case 2:\n", "{ /*\n%% a comment line of an action\n*/ }",
    "case 3:\nYY_DEFAULT_ACTION;\n\tYY_BREAK\n", "S4\n", "int section_three;\n"])
check("marker lines dropped", "rest of this line" not in text and "end of prolog" not in text)
check("nothing after the last section", "NEVER" not in text and "S5" not in text)
check("-L writes no line directive", "# line" not in text)

# Full tables: six sections, the tables between S2 and S3, the direct code of -D (nothing for
# the others) between S4 and S5; -F declares its offset type first.
text = generate(["-L", "-F"], 6)
in_order("-F order", text, ["S1\n", "#define YY_TRANS_OFFSET_TYPE short\n", "S2\n",
                            "yy_transition[", "yy_state_ptr[", "S3\n", "prolog_line", "S4\nS5\n",
                            "case 1:", "S6\n", "int section_three;"])
text = generate(["-L", "-f"], 6)
in_order("-f order", text, ["S1\n", "int section_one;", "static short int n[][", "S2\n",
                            "static char l[", "S3\n", "prolog_line", "S4\nS5\n", "case 1:",
                            "S6\n", "int section_three;"])
text = generate(["-L", "-D"], 6)
in_order("-D order", text, ["S1\n", "int section_one;", "S2\nS3\n", "prolog_line", "S4\n",
                            "switch (yy_state) {", "yy_state_1:", "S5\n", "case 1:", "S6\n",
                            "int section_three;"])
check("-D writes no tables", " n[" not in text and " l[" not in text and " e[" not in text)

# Line directives: line 1 after the first section, and the line of the "%%" before section 3.
text = generate([], 4)
in_order("line directives", text, ['S1\n% one percent sign is copied\n' + LONG_LINE +
                                   '# line 1 "spec.l"\n', 'S4\n# line 10 "spec.l"\n\nint section_three;'])

# Only a specification without '^' rules tells the skeleton that the character before a token
# does not matter; one '^' rule in any condition, or after a prefix, keeps the test.
for rules, anchored in [("a\tECHO;\n", False), ("a\tECHO;\n^b\tECHO;\n", True),
                        ("%s C\n%%\n<C>^b\tECHO;\n", True)]:
    spec = rules if rules.startswith("%s") else "%%\n" + rules
    for flags in ([], ["-f"], ["-F"], ["-D"]):
        r = subprocess.run([qarn, "-t"] + flags, input=spec, capture_output=True, text=True)
        said = "#define QARN_NO_ANCHORED_RULES\n" in r.stdout
        check(f"anchored {rules!r} {flags}", r.returncode == 0 and said != anchored,
              f"status {r.returncode}, define written: {said}")

sys.exit(report(f"{len(failures)} failures", failures))
