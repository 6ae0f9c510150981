"""The transcripts of docs/debugging.md stay true: each block that begins with "$ qarn" is run on
the page's example, docs/debugging/keywords.l, changed as the text around it says (the last rule
taken out for -s, the page's ".." rule added for the second -b run), and qarn must succeed (fail
under --fatal-warnings) and print exactly the rest of the block on standard error."""
import os
import re
import shlex
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
env = dict(os.environ, QARNPATH=os.path.dirname(qarn), ASAN_OPTIONS="detect_leaks=0")
docs = os.path.join(source_dir, "docs")
failures = []

with open(os.path.join(docs, "debugging.md"), encoding="utf-8") as f:
    page = f.read()
with open(os.path.join(docs, "debugging", "keywords.l"), encoding="utf-8") as f:
    example = f.read()
blocks = re.findall(r"^```\n(.*?)^```$", page, re.M | re.S)
transcripts = [b for b in blocks if b.startswith("$ qarn ")]
prefix_rule = [b for b in blocks if b.startswith('".."\t')]

without_last_rule = "".join(l for l in example.splitlines(keepends=True) if not l.startswith(".\t"))
with_prefix_rule = example.replace('"..."\t', (prefix_rule or ["(missing)"])[0] + '"..."\t', 1)
# The example as each transcript in turn reads it.
SPECS = [example, without_last_rule, example, with_prefix_rule, example, without_last_rule]

if len(transcripts) != len(SPECS) or not prefix_rule:
    failures.append(f"{len(transcripts)} transcripts and {len(prefix_rule)} '..' rule blocks, "
                    f"expected {len(SPECS)} and 1")
for transcript, spec in zip(transcripts, SPECS):
    command, _, expected = transcript.partition("\n")
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "keywords.l"), "w") as f:
            f.write(spec)
        args = shlex.split(command)[2:]
        r = subprocess.run([qarn] + args, cwd=work, env=env, capture_output=True, text=True)
        status = 1 if "--fatal-warnings" in args else 0
        if r.returncode != status or r.stderr != expected:
            failures.append(f"{command}: status {r.returncode}, printed\n{r.stderr}"
                            f"the page shows\n{expected}")

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
