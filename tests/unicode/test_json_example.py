"""The JSON tokenizer of examples/ stays true: made with -U in the default, -f and -F forms,
compiled as strict C99, it lexes the UTF-8 names and strings of examples/json.txt into exactly the
tokens of json_example.expected, and reports malformed bytes and bare words as errors."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
examples = os.path.join(source_dir, "examples")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "json_example.expected"),
          "rb") as f:
    expected = f.read()
# A string with a malformed byte stops being a string; the bytes and the rest are reported.
MALFORMED = (b'{"a": "b\xff", \xc3\xa9x \xc3}',
             b"punct   {\nstring  \"a\": characters 1, bytes 1\npunct   :\n"
             b"error   unexpected character \"\nerror   bare word b\n"
             b"error   malformed UTF-8 byte 0xff\nerror   unexpected character \"\npunct   ,\n"
             b"error   bare word \xc3\xa9x\nerror   malformed UTF-8 byte 0xc3\npunct   }\n")
failures = []

with tempfile.TemporaryDirectory() as work:
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    for form in ["", "-f", "-F"]:
        r = subprocess.run([qarn, "-U"] + form.split() + [os.path.join(examples, "json.l")],
                           cwd=work, env=env, capture_output=True)
        if r.returncode != 0:
            failures.append("qarn -U %s: %s" % (form, r.stderr.decode()))
            continue
        r = subprocess.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Wconversion",
                            "-Werror", "-o", "json", "lexyy.c"], cwd=work, capture_output=True)
        if r.returncode != 0:
            failures.append("cc %s: %s" % (form, r.stderr.decode()))
            continue
        with open(os.path.join(examples, "json.txt"), "rb") as f:
            got = subprocess.run(["./json"], cwd=work, stdin=f, capture_output=True).stdout
        if got != expected:
            failures.append("-U %s on json.txt:\n%s" % (form, got.decode(errors="replace")))
        got = subprocess.run(["./json"], cwd=work, input=MALFORMED[0], capture_output=True).stdout
        if got != MALFORMED[1]:
            failures.append("-U %s on malformed input:\n%r" % (form, got))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
