"""The fuzzing replay compiles the scanner of every accepted specification that it judges free of
C code; a wrong judgement fails the campaign on C that the user wrote. Each case here is one the
judge once got wrong, or one next to it: a specification read as code-free must be accepted by
qarn and give a scanner that compiles, and one that holds code must not be read as code-free.

Arguments: path to qarn, source directory.
"""
import os
import subprocess
import sys

qarn = os.path.abspath(sys.argv[1])
source_dir = os.path.abspath(sys.argv[2])
sys.path.insert(0, os.path.join(source_dir, "tests", "fuzz"))
import fuzz_corpus  # noqa: E402

# (specification, whether it is code-free)
CASES = [
    (b"%%\na\t;\nb\tECHO;\nc\t|\nd\n", True),
    (b"D [ \\t]\n%%\n{D}+\t;\n[[:alpha:] ]\t;\n", True),
    (b"%%\n\"a b\"\t;\n[^]a]\t;\nx{2,3}\t;\n", True),
    (b"%%\nz\t|\n%%\n", True),
    # A '}' that no '{' opened: the blank after it ends the pattern.
    (b"%%\n}\t\\\n", False),
    (b"%%\n(})\tG\n", False),
    # A ']' first in a class is a member, so the blank inside the brackets is one too; "[]"
    # with no ']' after it starts no class, and the blank after it ends the pattern.
    (b"%%\n[]\"\"\t]\n", True),
    (b"%%\n[]\t\"\n", False),
    # Start-condition scopes, their lines kept whole.
    (b"%s A\n%%\n<A>{\na\t;\n<*>{\nb\tECHO;\n}\n}\n", True),
    # A [:name:] item that would take the closing ']' is text, so the class ends at its first
    # ']' and the blank after it ends the pattern.
    (b"%%\n[[::]\t[::]\n", False),
    (b"%%\n[[:alpha:]\t;\n", True),
    # A line that starts with "\r" is code, and so is a comment that starts a line.
    (b"%%\n\r+\n", False),
    (b"%%\n/*\"\"\"*/\"\"\"\n", False),
    # A "|" at the end of the input, with no newline, is the action's text, and so is one after
    # a carriage return.
    (b"%%\nz\t|", False),
    (b"%%\nx\t\r|\n", False),
    # A blank in a definition ends the pattern that uses it.
    (b"D x) (y\n%%\n{D}\t;\n", False),
]

failures = 0
for spec, code_free in CASES:
    judged = fuzz_corpus.is_code_free(spec)
    problem = None
    if judged != code_free:
        problem = f"judged code-free: {judged}, expected {code_free}"
    elif code_free:
        run = subprocess.run([qarn, "-t"], input=spec, capture_output=True,
                             env=dict(os.environ, QARNPATH=os.path.join(source_dir, "skeletons")))
        if run.returncode != 0:
            problem = "refused: " + run.stderr.decode("latin-1")
        else:
            cc = subprocess.run(["cc", "-std=c99", "-fsyntax-only", "-x", "c", "-"],
                                input=run.stdout, capture_output=True)
            if cc.returncode != 0:
                problem = "does not compile: " + cc.stderr.decode("latin-1")[:500]
    if problem:
        failures += 1
        print(f"FAIL {spec!r}: {problem}")
print(f"code-free judge: {len(CASES) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
