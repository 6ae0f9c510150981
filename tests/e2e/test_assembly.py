"""The layout of the generated file, seen through skeletons whose sections hold plain words: the
prolog macros for each option, the order of skeleton sections, section-1 code, tables,
section-2 prolog, action cases and section 3, the marker rules (a "%% name" line begins the
section of that name whatever follows the name, the sections may stand in any order, a "%" line
is copied, text before the first marker never appears, a long line is copied whole even where a
piece of it begins with "%%", and a line of an action that begins with "%%" is action text), the
errors of a skeleton whose sections are not those qarn needs, line directives, and the define
that says no rule begins with '^'.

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


SECTIONS = ["interface", "tables", "routines", "matcher", "dispatch", "closing"]


def skeleton(order=SECTIONS):
    """A skeleton whose section "name" holds the line "S_name"; the first also a "%" line and
    the long line. The markers' names end in a ';', a blank or a tab in turn."""
    text = "NEVER: a note before the first marker\n"
    for k, name in enumerate(order):
        end = [";", " ", "\t"][k % 3]
        text += f"%% {name}{end} the rest of this line is dropped\nS_{name}\n"
        if name == "interface":
            text += "% one percent sign is copied\n" + LONG_LINE
    return text


def run_with(flags, skeleton_text):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "spec.l"), "w") as f:
            f.write(SPEC)
        with open(os.path.join(work, "test.skel"), "w") as f:
            f.write(skeleton_text)
        r = subprocess.run([qarn, "-Stest.skel"] + flags + ["spec.l"], cwd=work,
                           capture_output=True, text=True)
        text = ""
        if os.path.exists(os.path.join(work, "lexyy.c")):
            with open(os.path.join(work, "lexyy.c")) as f:
                text = f.read()
        return r, text


def generate(flags, order=SECTIONS):
    r, text = run_with(flags, skeleton(order))
    if r.returncode != 0:
        failures.append(f"{flags}: qarn exited {r.returncode}: {r.stderr}")
        return ""
    return text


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
# Scanners are 8-bit unless -7 is given, and NUL is a character in them but under -D.
FIRST = "S_interface\n"
EIGHT_BIT = "#define QARN_8BIT\n#define QARN_NUL_CHAR\n"
prologs = [
    ([], ECHO_LINE + "#define QARN_USE_ECS\n#define QARN_USE_MECS\n" + EIGHT_BIT + FIRST),
    (["-7"], ECHO_LINE + "#define QARN_USE_ECS\n#define QARN_USE_MECS\n" + FIRST),
    (["-s", "-c", "-7"], JAM_LINE + FIRST),
    (["-d", "-I", "-r"], ECHO_LINE + "#define QARN_DEBUG\n#define QARN_USE_ECS\n"
     "#define QARN_USE_MECS\n#define QARN_INTERACTIVE_SCANNER\n#define QARN_REJECT_ENABLED\n" +
     EIGHT_BIT + FIRST),
    (["-f"], ECHO_LINE + "#define QARN_FULL_TABLE\n" + EIGHT_BIT + FIRST),
    (["-F", "-7"], ECHO_LINE + FIRST),
    (["-cFe"], ECHO_LINE + "#define QARN_USE_ECS\n" + EIGHT_BIT + FIRST),
    (["-D"], ECHO_LINE + "#define QARN_DIRECT\n#define QARN_8BIT\n" + FIRST),
]
for flags, head in prologs:
    text = generate(["-L"] + flags)
    check(f"prolog {flags}", text.startswith(head), repr(text[:300]))

# The whole order, compressed tables: the tables between S_tables and S_routines, the direct
# code of -D (nothing for the others) between S_matcher and S_dispatch.
text = generate(["-L"])
in_order("compressed order", text, [
    FIRST + "% one percent sign is copied\n" + LONG_LINE, "#define INITIAL 0", "int section_one;",
    "S_tables\n", "static short int b[", "S_routines\n", "\tint prolog_line;\n",
    "S_matcher\nS_dispatch\n", "case 1:\n", "return 1;",
    "\tYY_BREAK\n", "case 2:\n", "{ /*\n%% a comment line of an action\n*/ }",
    "case 3:\nYY_DEFAULT_ACTION;\n\tYY_BREAK\n", "S_closing\n", "int section_three;\n"])
check("marker lines dropped", "rest of this line" not in text and "end of prolog" not in text)
check("nothing before the first marker", "NEVER" not in text)
check("-L writes no line directive", "# line" not in text)
# The sections are taken by name, wherever they stand in the file.
check("sections in another order", generate(["-L"], SECTIONS[::-1]) == text)

text = generate(["-L", "-F"])
in_order("-F order", text, [FIRST, "#define YY_TRANS_OFFSET_TYPE short\n", "S_tables\n",
                            "yy_transition[", "yy_state_ptr[", "S_routines\n", "prolog_line",
                            "S_matcher\nS_dispatch\n", "case 1:", "S_closing\n",
                            "int section_three;"])
text = generate(["-L", "-f"])
in_order("-f order", text, [FIRST, "int section_one;", "static short int n[][", "S_tables\n",
                            "static char l[", "S_routines\n", "prolog_line",
                            "S_matcher\nS_dispatch\n", "case 1:", "S_closing\n",
                            "int section_three;"])
text = generate(["-L", "-D"])
in_order("-D order", text, [FIRST, "int section_one;", "S_tables\n", "yy_direct_first[",
                            "S_routines\n", "prolog_line", "S_matcher\n", "switch (yy_state) {",
                            "yy_resume_1:", "S_dispatch\n", "case 1:", "S_closing\n",
                            "int section_three;"])
check("-D writes no tables", " n[" not in text and " l[" not in text and " e[" not in text)

# Line directives: line 1 after the first section, and the line of the "%%" before section 3.
text = generate([])
in_order("line directives", text, [FIRST + '% one percent sign is copied\n' + LONG_LINE +
                                   '# line 1 "spec.l"\n',
                                   'S_closing\n# line 10 "spec.l"\n\nint section_three;'])

# A skeleton whose sections are not those qarn needs ends the run before anything is written,
# naming the file, the section and, for a marker, its line.
bad_skeletons = [
    ("missing", skeleton([n for n in SECTIONS if n != "dispatch"]),
     'qarn: skeleton test.skel has no section "dispatch"\n'),
    ("unknown", skeleton() + "%% tabels\n",
     'qarn: skeleton test.skel, line 16: unknown section "tabels"\n'),
    ("twice", skeleton() + "%% tables; again\n",
     'qarn: skeleton test.skel, line 16: second section "tables"\n'),
    ("unnamed", "%%\n" + skeleton(), 'qarn: skeleton test.skel, line 1: a "%%" line that names no section\n'),
]
for label, text, message in bad_skeletons:
    for flags in ([], ["-D"]):
        r, out = run_with(flags, text)
        check(f"{label} skeleton {flags}", r.returncode == 1 and r.stderr == message and out == "",
              f"status {r.returncode}, {r.stderr!r}, output {out[:80]!r}")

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
