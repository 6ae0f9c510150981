"""The examples of docs/specification-format.md stay true: every `lex` block there is a complete
specification that qarn takes without a message (with the options its first line may name as
"/* qarn OPTIONS */"), whose scanner compiles as warning-free C99 and
runs on a sample input; the blocks whose behaviour the text spells out are held to it."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
failures = []

SAMPLE = "if ifs 12 /* note */ end\n#define X 1\nend\n2024-01-02 abab colour 5px\n"

# (a line that identifies the block, its input, the exact output)
OUTPUTS = [
    ('if          printf("IF\\n");', "if ifs", "IF\n NAME ifs\n"),
    ("[0-9]+/\"px\"", "5px end\n#x\n", "pixels 5\nend of line\ndirective\n"),
    ("<AFTER>end", "end /* c */end", "end\n end after a comment\n"),
    ("while   printf", "if else  x", "keyword if\nkeyword else\n"
                                      "x, in a block action that spans lines\n"),
    ("\\p{Greek}+", "\u03b1\u03b2\u03b3 abc \U0001F600 \"\u03c9x\"\n",
     "greek \u03b1\u03b2\u03b3\nascii abc\ngrin\nstring \"\u03c9x\"\n"),
    ("%option case-insensitive", "SELECT Users", "SELECT\nname Users\n"),
    ("<STR><<EOF>>", 'a "xy"\n"ab', "string xy\nline end\nstring ab\nunclosed string\n"),
    ("<STR><<EOF>>", "a\n", "line end\ndone\n"),
    # Start-condition scopes, anchors in definitions, %top and %{ %} before the first rule.
    ("unclosed comment", "a /* b\n*/ c /* d", "a  c unclosed comment\n"),
    ("{INCLUDE}", "  include x end;\nx include end; y\n",
     "include at a line start\nend; at a line end\n"),
    ("_POSIX_C_SOURCE", "ab 1 cd\n", "ab\ncd\n"),
    ("tokens++", "ab cd\n", "1\n2\n"),
]

with open(os.path.join(source_dir, "docs", "specification-format.md"), encoding="utf-8") as f:
    blocks = re.findall(r"^```lex\n(.*?)^```$", f.read(), re.M | re.S)
if len(blocks) < 5:
    failures.append(f"only {len(blocks)} lex blocks found")

with tempfile.TemporaryDirectory() as work:
    for number, spec in enumerate(blocks, 1):
        spec_path = os.path.join(work, f"ex{number}.l")
        c_path, program = os.path.join(work, f"ex{number}.c"), os.path.join(work, f"ex{number}")
        with open(spec_path, "w", encoding="utf-8") as f:
            f.write(spec)
        options = re.match(r"/\* qarn (.*) \*/\n", spec)
        options = options.group(1).split() if options else []
        r = subprocess.run([qarn] + options + ["-o" + c_path, spec_path], env=env,
                           capture_output=True, text=True)
        if r.returncode != 0 or r.stderr:
            failures.append(f"block {number}: qarn said {r.stderr!r}")
            continue
        c = subprocess.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Werror", "-o", program,
                            c_path], capture_output=True, text=True)
        if c.returncode != 0:
            failures.append(f"block {number}: {c.stderr[:400]}")
            continue
        inputs = [(text, output) for key, text, output in OUTPUTS if key in spec]
        for text, expected in inputs or [(SAMPLE, None)]:
            run = subprocess.run([program], input=text, capture_output=True,
                                 encoding="utf-8", timeout=10)
            if run.returncode != 0 or (expected is not None and run.stdout != expected):
                failures.append(f"block {number} on {text!r}: status {run.returncode}, "
                                f"{run.stdout!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"ok: {len(blocks)} examples")
