"""Small scanners, each the smallest specification that shows one behaviour of a generated
scanner, in the compressed, the full-speed and the direct-coded form: what a -U class, property,
'.' and trailing context match, byte by byte; a quote and a backslash as bytes of their own;
that input() cancels a pending yymore(); that
yy_scan_bytes with a negative length scans nothing (always under AddressSanitizer); that
yylex_destroy() starts the next scan in INITIAL.

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import subprocess
import sys
import tempfile

from e2e_common import (C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, run_in_parallel,
                        sanitize)

FORMS = ["", "-F", "-D"]

# Prints every token as <text> (the default rule echoes what no rule matches) and scans
# standard input.
SHOW = 'printf("<%s>", yytext);'
MAIN = "%%\nint main(void)\n{\n    while (yylex() != 0) {\n    }\n    return 0;\n}\n"

# (name, qarn flags, rules, section 3 or None for MAIN, input (text or bytes), expected output,
# always under ASan)
CASES = [
    # Everything but U+1F600 is one token, the characters just below it and beyond U+E000 too;
    # U+1F600 itself goes to the default rule.
    ("-U negated class of one character", ["-U"], "[^\\u{1F600}]\t" + SHOW + "\n", None,
     "😀a\ue000\U0001f5ff\U0001f601😀", "😀<a><\ue000><\U0001f5ff><\U0001f601>😀", False),
    ("-U property outside a class", ["-U"],
     '\\p{Braille}\tprintf("<%d>", (int) yyleng);\n', None, "⠀⠁a", "<3><3>a", False),
    ("-U '.' takes carriage return, vertical tab and form feed", ["-U"],
     '.\tprintf("<%d>", (int) yyleng);\n', None, "\r\v\f\n", "<1><1><1>\n", False),
    ("-U trailing context after a head of 1- and 2-byte characters", ["-U"],
     "[aé]/x\t" + SHOW + "\n", None, "axéxé", "<a>x<é>xé", False),
    # A head or trail of alternatives of one byte length has that length.
    ("-U trailing context of alternatives of one byte length", ["-U"],
     "x+/(ab|é)\t" + SHOW + "\né|à/x+\tprintf(\"[%s]\", yytext);\n", None,
     "xxéàxxabxé", "<xx>é[à]<xx>ab<x>é", False),
    # A quote and a backslash as the byte of a move: -D writes them as character constants.
    ("quote and backslash", [], "'[^'\\n]*'\t" + SHOW + "\n\\\\.\tprintf(\"[%s]\", yytext);\n",
     None, "'ab'\\n'", "<'ab'>[\\n]'", False),
    # A class that ends one byte before the last leaves the last byte out.
    ("-8 class up to \\xFE", ["-8"], '[\\x80-\\xFE]+\tprintf("<%d>", (int) yyleng);\n', None,
     b"\x80\xfe\xff", "<2>\\xff", False),
    # An octal escape ends at the first digit that is not octal: \018 is \001 and then 8.
    ("octal escape before a digit 8", [], '\\018\tprintf("<%d>", (int) yyleng);\n', None,
     b"\x018\x018", "<2><2>", False),
    ("input() cancels a pending yymore()", [],
     "a\t{ yymore(); (void) input(); }\nb\t" + SHOW + "\n", None, "axb", "<b>", False),
    ("yy_scan_bytes with a negative length", [], ".|\\n\t" + SHOW + "\n",
     "%%\nint main(void)\n{\n    YY_BUFFER_STATE buffer = yy_scan_bytes(\"ab\", -1);\n"
     "    while (yylex() != 0) {\n    }\n    yy_delete_buffer(buffer);\n"
     "    printf(\"done\\n\");\n    return yylex_destroy();\n}\n", "", "done\n", True),
    ("yylex_destroy resets the start condition", [],
     "%x SEEN\n%%\na\t{ printf(\"a\"); BEGIN(SEEN); }\n<SEEN>a\tprintf(\"S\");\n",
     "%%\nint main(void)\n{\n    int round;\n    for (round = 0; round < 2; ++round) {\n"
     "        yy_scan_string(\"aa\");\n        while (yylex() != 0) {\n        }\n"
     "        yylex_destroy();\n    }\n    return 0;\n}\n", "", "aSaS", False),
]


def check(name, flags, rules, code, text, expected, always_sanitized, form):
    label = f"{name} [{form or 'default'}]"
    with tempfile.TemporaryDirectory() as work:
        head = "" if rules.startswith("%") else "%%\n"
        with open(os.path.join(work, "rules.l"), "w", encoding="utf-8") as f:
            f.write(head + rules + (code if code is not None else MAIN))
        r = subprocess.run([qarn] + flags + form.split() + ["rules.l"], cwd=work, env=RUN_ENV,
                           capture_output=True, text=True)
        if r.returncode != 0:
            return [f"{label}: qarn status {r.returncode}: {r.stderr}"]
        cc = ["cc"] + C99_FLAGS + (SANITIZE_FLAGS if sanitize or always_sanitized else [])
        r = subprocess.run(cc + ["-o", "scanner", "lexyy.c"], cwd=work, capture_output=True,
                           text=True)
        if r.returncode != 0:
            return [f"{label}: does not compile: {r.stderr[:2000]}"]
        r = subprocess.run([os.path.join(work, "scanner")], cwd=work, env=RUN_ENV,
                           input=text if isinstance(text, bytes) else text.encode(),
                           capture_output=True, timeout=60)
        got = r.stdout.decode("utf-8", errors="backslashreplace")
        if r.returncode != 0 or got != expected or r.stderr:
            return [f"{label}: status {r.returncode}, output {got!r}, expected {expected!r}, "
                    f"stderr {r.stderr[:2000]!r}"]
    return []


jobs = [case + (form,) for case in CASES for form in FORMS]
sys.exit(report(f"{len(CASES)} small scanners in {len(FORMS)} forms",
                run_in_parallel(check, jobs)))
