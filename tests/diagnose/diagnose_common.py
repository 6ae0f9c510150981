"""Helpers shared by the diagnosis scripts: the script arguments, a qarn run on a specification
text in a fresh directory, and the table forms every analysis must agree in."""
import os
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
source_dir = os.path.abspath(sys.argv[2])
RUN_ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QARNPATH=os.path.dirname(qarn))

# Compressed forms first; -f, -F and -D cannot be combined with -r.
TABLE_FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D"]


class Run:
    """One finished qarn run: its status, standard error, and the files it left behind."""

    def __init__(self, status, stderr, files):
        self.status, self.stderr, self.files = status, stderr, files


def run_qarn(spec, flags, keep=("lexyy.c",), work=None):
    """Runs qarn with flags (a list) on spec (text) in work, or in a fresh directory; returns a Run
    with the files named in keep that exist afterwards, read as text."""
    def go(folder):
        with open(os.path.join(folder, "rules.l"), "w") as f:
            f.write(spec)
        r = subprocess.run([qarn] + flags + ["rules.l"], cwd=folder, env=RUN_ENV,
                           capture_output=True, text=True)
        files = {}
        for name in keep:
            path = os.path.join(folder, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    files[name] = f.read()
        return Run(r.returncode, r.stderr, files)
    if work is not None:
        return go(work)
    with tempfile.TemporaryDirectory() as folder:
        return go(folder)


def report(summary, failures):
    print(summary)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


MAIN_C = "int yylex(void);\nint main(void)\n{\n    while (yylex() != 0) {\n    }\n    return 0;\n}\n"


def compile_scanner(work):
    """Compiles work/lexyy.c with a main that scans standard input to its end; returns (scanner
    path, error text or None)."""
    with open(os.path.join(work, "main.c"), "w") as f:
        f.write(MAIN_C)
    scanner = os.path.join(work, "scanner")
    r = subprocess.run(["cc", "-std=c99", "-o", scanner, "lexyy.c", "main.c"], cwd=work,
                       capture_output=True, text=True)
    return (scanner, None) if r.returncode == 0 else (None, f"cc failed: {r.stderr[:2000]}")


ESCAPE_CODES = {"n": 10, "t": 9, "r": 13, "f": 12, "v": 11, "b": 8, "a": 7}


def parse_char(text, i):
    """The character at text[i] in the notation of qarn's character sets; returns (code, next)."""
    if text[i] != "\\":
        return ord(text[i]), i + 1
    letter = text[i + 1]
    if letter in ESCAPE_CODES:
        return ESCAPE_CODES[letter], i + 2
    if letter == "x":
        return int(text[i + 2:i + 4], 16), i + 4
    return ord(letter), i + 2


def parse_char_set(text, last):
    """The codes of a character-set text (one character, [...] or [^...] over 1..last)."""
    if not text.startswith("["):
        code, end = parse_char(text, 0)
        if end != len(text):
            raise ValueError(f"not one character: {text!r}")
        return {code}
    negated = text.startswith("[^")
    i, members = (2 if negated else 1), set()
    while text[i] != "]":
        low, i = parse_char(text, i)
        if text[i] == "-":
            high, i = parse_char(text, i + 1)
            members |= set(range(low, high + 1))
        else:
            members.add(low)
    if i != len(text) - 1:
        raise ValueError(f"text after the class: {text!r}")
    return set(range(1, last + 1)) - members if negated else members
