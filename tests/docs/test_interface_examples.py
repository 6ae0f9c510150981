"""The complete examples of docs/scanner-interface.md stay true: each paragraph "A complete
example" is followed by code blocks whose first line names the file and the commands that build
it ("/* calc.l, built with: qarn ... */", "/* main.c: cc ... */"); the blocks are written to
those files, the commands are run as given with warnings as errors added to every cc, and the
program is run on a small input and held to its output.

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
env = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
STRICT = ["-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Wconversion", "-Werror"]
failures = []

# For each example, in the order of the document: the files its program reads, and what it
# writes (as a set of lines where threads may finish in any order).
RUNS = [
    ({"numbers.txt": "12 ab 7\n", "words.txt": "hi 3 there\n"},
     "num(12)word(hi) ab num(7) 3 word(there)\n\n", False),
    ({}, "four five: 2 words\none two three: 3 words\n", True),
]

with open(os.path.join(source_dir, "docs", "scanner-interface.md"), encoding="utf-8") as f:
    sections = f.read().split("A complete example")[1:]
if len(sections) != len(RUNS):
    failures.append(f"{len(sections)} complete examples found, {len(RUNS)} expected")

for number, (section, (inputs, expected, any_order)) in enumerate(zip(sections, RUNS), 1):
    section = re.split(r"^## ", section, maxsplit=1, flags=re.M)[0]
    blocks = re.findall(r"^```\n(.*?)^```$", section, re.M | re.S)
    with tempfile.TemporaryDirectory() as work:
        commands = []
        for block in blocks:
            head = re.match(r"/\* ([^\s,:]+)(?:, built with:|:) (.*) \*/\n", block)
            if head is None:
                failures.append(f"example {number}: a block without its file and commands")
                continue
            with open(os.path.join(work, head.group(1)), "w") as f:
                f.write(block)
            commands += [c.split() for c in head.group(2).split("&&")]
        for name, text in inputs.items():
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        program = None
        for command in commands:
            if command[0] == "qarn":
                command = [qarn] + command[1:]
            elif command[0] == "cc":
                command = ["cc"] + STRICT + command[1:]
                program = command[command.index("-o") + 1]
            r = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True)
            if r.returncode != 0 or r.stderr:
                failures.append(f"example {number}: {' '.join(command)}: status {r.returncode}"
                                f"\n{r.stderr[:2000]}")
                break
        else:
            if program is None:
                failures.append(f"example {number}: no cc command builds a program")
                continue
            r = subprocess.run([os.path.join(work, program)], cwd=work, env=env,
                               capture_output=True, text=True, timeout=60)
            got = "".join(sorted(r.stdout.splitlines(True))) if any_order else r.stdout
            if r.returncode != 0 or got != expected:
                failures.append(f"example {number}: status {r.returncode}, output {r.stdout!r},"
                                f" expected {expected!r}")

print(f"{len(sections)} complete examples, {len(failures)} failures")
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
