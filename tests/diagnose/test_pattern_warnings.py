"""Warnings for pattern text that does not mean what it seems: each case is a specification and
the exact standard error expected (empty: silent), and the exit status. -w must take the
warnings out and change nothing else, "lexyy.c" included."""
import re
import sys

from diagnose_common import report, run_qarn


def warning(line, text):
    return f"Warning at line {line}:  {text}\n"


CASES = [
    ("a C escape that is a letter here", "%%\na\\vb\t;\n\"\\e[\"\t;\n[\\a]\t;\n",
     warning(3, "\\e is the letter e; write \\033 for the escape character")),
    ("class escapes of other pattern languages", "%%\n\\d+\t;\n\\W\t;\n",
     warning(2, "\\d is the letter d; write [0-9] for a digit")
     + warning(3, "\\W is the letter W; write [^A-Za-z0-9_] for anything but a word character")),
    ("a letter without a usual meaning, and a digit", "%%\n\\q\t;\n[\\177]\t;\n\\9\t;\n",
     warning(2, "\\q is the letter q") + warning(4, "\\9 is the digit 9")),
    # A warning about a definition's text names the definition's line, once for all its uses.
    ("one warning for a definition used twice", "E \\e\n%%\n{E}x{E}\t;\n{E}\t;\n",
     warning(1, "\\e is the letter e; write \\033 for the escape character")),
    ("a class left open", "%%\n[a-z\t;\n", warning(
        2, "no ] closes this [ on its line, so it and what follows are plain characters")),
    ("a comment in a definition, and the error it leads to", "D [0-9] /* digits */\n%%\n{D}\t;\n",
     warning(1, 'the definition of D holds "/*", which is part of its pattern, not a comment')
     + "Syntax error at line 1:  unrecognized rule\n", 1),
    ("escapes and classes that mean what they seem", "%%\n\\n\\t\\r\\f\\b\t;\n\\\\\\.\\[\\\"\t;\n"
     "\\0101\t;\n[\\]\\-[]\t;\n\"[x\"\t;\n\\a\\v\\1\\x41\t;\n[]a]\t;\n[^]\\n]\t;\n", ""),
    ("a quoted or escaped comment start in a definition", 'C "/*"\nE \\/\\*\nK [/*]\n%%\n{C}x\t;\n'
     "{E}y\t;\n{K}\t;\n", ""),
]


def main():
    failures = []
    for name, spec, expected, *status in CASES:
        warned = run_qarn(spec, [])
        quiet = run_qarn(spec, ["-w"])
        unwarned = re.sub(r"Warning at line \d+:  [^\n]*\n", "", expected)
        if warned.status != (status or [0])[0] or warned.stderr != expected:
            failures.append(f"{name}: status {warned.status}, stderr\n{warned.stderr}expected\n"
                            f"{expected}")
        if quiet.stderr != unwarned or quiet.files.get("lexyy.c") != warned.files.get("lexyy.c"):
            failures.append(f"{name}: -w run said {quiet.stderr!r} or wrote another lexyy.c")
    return report(f"{len(CASES)} pattern-warning cases, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
