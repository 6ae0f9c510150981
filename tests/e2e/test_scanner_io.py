"""How generated scanners meet their input: a token of 1 MiB is matched whole in every table form
(the buffer grows), 300 keyword rules pick the right rule in every form, 200 longer keywords need
the -F table's long offsets, and an interactive scanner (-I) answers each line as soon as it is
written to its pipe, while the pipe is still open, instead of waiting for more input, yet matches
a token that spans a line end whole.

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import random
import select
import subprocess
import sys
import tempfile
import time

from e2e_common import C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, sanitize, source_dir

CC = ["cc"] + C99_FLAGS + (SANITIZE_FLAGS if sanitize else [])
FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D", "-r"]
failures = []

LONG_TOKEN_SPEC = r'''%%
a+	printf("a:%d\n", yyleng);
a+/b	printf("a/b:%d\n", yyleng);
\n	;
%%
int main(void)
{
    while (yylex() != 0) {
    }
    return 0;
}
'''


def build(work, spec_text, form):
    with open(os.path.join(work, "rules.l"), "w") as f:
        f.write(spec_text)
    r = subprocess.run([qarn] + form.split() + ["rules.l"], cwd=work, env=RUN_ENV,
                       capture_output=True)
    if r.returncode != 0 or r.stderr:
        return f"qarn {form}: status {r.returncode}: {r.stderr.decode()[:1000]}"
    r = subprocess.run(CC + ["-o", "scanner", "lexyy.c"], cwd=work, capture_output=True)
    if r.returncode != 0:
        return f"cc {form}: {r.stderr.decode()[:2000]}"
    return None


def check_every_form(label, spec_text, input_bytes, expected, timeout):
    """Builds spec_text in every table form and runs it on input_bytes; records any difference."""
    with tempfile.TemporaryDirectory() as work:
        for form in FORMS:
            error = build(work, spec_text, form)
            if error:
                failures.append(error)
                continue
            r = subprocess.run([os.path.join(work, "scanner")], input=input_bytes, env=RUN_ENV,
                               capture_output=True, timeout=timeout)
            if r.stdout != expected or r.returncode != 0:
                failures.append(f"{label} [{form or 'default'}]: got {r.stdout[:200]!r}, "
                                f"expected {expected[:200]!r}, status {r.returncode} "
                                f"{r.stderr[:500]!r}")


# A 1 MiB token, then one of 1 MiB + 1 whose trailing context is given back.
mib = 1 << 20
long_input = b"a" * mib + b"\n" + b"a" * (mib + 1) + b"b\n"
# The "b" after the trailing context matches no rule: the default action echoes it.
long_expected = b"a:%d\na/b:%d\nb" % (mib, mib + 1)
check_every_form("long token", LONG_TOKEN_SPEC, long_input, long_expected, 120)


# 300 keyword rules: more than 127, so the accepting tables (and with -r the lists) are shorts.
# Each word of the input is one token: a keyword's rule when the word is one, else [a-z]+.
rng = random.Random(300)
keywords = sorted({"".join(rng.choice("abcdefgh") for _ in range(rng.randint(2, 6)))
                   for _ in range(400)})[:300]
many_rules_spec = "%%\n" + "".join(f'{w}\tprintf("%d ", {i});\n' for i, w in
                                   enumerate(keywords, 1))
many_rules_spec += '[a-z]+\tprintf("0 ");\n\\n\tprintf("\\n");\n.\t;\n%%' + LONG_TOKEN_SPEC.split("%%")[2]
words = [rng.choice(keywords) if rng.random() < 0.7 else
         "".join(rng.choice("abcdefghij") for _ in range(rng.randint(1, 8))) for _ in range(2000)]
many_input = " ".join(words).encode() + b"\n"
index = {w: i for i, w in enumerate(keywords, 1)}
many_expected = "".join(f"{index.get(w, 0)} " for w in words).encode() + b"\n"
check_every_form("300 rules", many_rules_spec, many_input, many_expected, 60)

# 200 keywords of 3 to 8 letters beside [a-z]+: the -F transition table passes 32766 entries, so
# its offsets must be longs, and the input follows the large ones: every keyword, each prefix of
# it (a shorter keyword or [a-z]+) and extensions of it ([a-z]+ unless they are keywords too).
rng = random.Random(200)
long_keywords = sorted({"".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                                for _ in range(rng.randint(3, 8))) for _ in range(200)})
long_index = {w: i for i, w in enumerate(long_keywords, 1)}
offsets_spec = "%%\n" + "".join(f'{w}\tprintf("%d ", {i});\n' for w, i in long_index.items())
offsets_spec += '[a-z]+\tprintf("0 ");\n\\n\tprintf("\\n");\n.\t;\n%%' + \
    LONG_TOKEN_SPEC.split("%%")[2]
probe_words = [v for w in long_keywords for v in [w[:k] for k in range(1, len(w))] +
               [w, w + "q", w + "zz"]]
offsets_input = " ".join(probe_words).encode() + b"\n"
offsets_expected = "".join(f"{long_index.get(w, 0)} " for w in probe_words).encode() + b"\n"
check_every_form("200 keywords", offsets_spec, offsets_input, offsets_expected, 60)
with tempfile.TemporaryDirectory() as work:
    if build(work, offsets_spec, "-F") is None:
        with open(os.path.join(work, "lexyy.c")) as f:
            if "#define YY_TRANS_OFFSET_TYPE long\n" not in f.read():
                failures.append("200 keywords: the -F table is small enough for short offsets")


def read_available(stream, want, timeout):
    """Reads from stream until want has arrived or timeout seconds have passed."""
    data = b""
    deadline = time.time() + timeout
    while not data.endswith(want) and time.time() < deadline:
        ready, _, _ = select.select([stream], [], [], max(0.0, deadline - time.time()))
        if not ready:
            break
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            break
        data += chunk
    return data


# The interactive fixture: each line's answer must come before the next line is sent.
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(source_dir, "tests", "e2e", "interactive", "rules.l")) as f:
        spec = f.read()
    error = build(work, spec, "-I")
    if error:
        failures.append(error)
    else:
        p = subprocess.Popen([os.path.join(work, "scanner")], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env=RUN_ENV)
        exchanges = [(b"hello 42\n", b"word hello\nnumber 42\n"), (b"abc\n", b"word abc\n"),
                     (b"quit\n", b"bye\n")]
        for line, answer in exchanges:
            p.stdin.write(line)
            p.stdin.flush()
            got = read_available(p.stdout, answer, 10)
            if got != answer:
                failures.append(f"-I: after {line!r} expected {answer!r} at once, got {got!r}")
                break
        p.stdin.close()
        if p.wait(timeout=10) != 0:
            failures.append(f"-I: status {p.returncode}")

# -I with a token that spans a line end: after the first line the scanner must wait for the
# next one, since the token may go on, and then match both lines as one token.
SPANNING_SPEC = r'''%%
[0-9]+\n[0-9]+	{ printf("pair %d\n", yyleng); fflush(stdout); }
[0-9]+	{ printf("number %s\n", yytext); fflush(stdout); }
quit	return 0;
[ \n]	;
%%
int main(void)
{
    while (yylex() != 0) {
    }
    return 0;
}
'''
with tempfile.TemporaryDirectory() as work:
    error = build(work, SPANNING_SPEC, "-I")
    if error:
        failures.append(error)
    else:
        p = subprocess.Popen([os.path.join(work, "scanner")], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, env=RUN_ENV)
        p.stdin.write(b"12\n")
        p.stdin.flush()
        early = read_available(p.stdout, b"\n", 0.5)
        p.stdin.write(b"345 quit\n")
        p.stdin.flush()
        got = early + read_available(p.stdout, b"pair 6\n", 10)
        if got != b"pair 6\n":
            failures.append(f"-I: a token across a line end gave {got!r}")
        p.stdin.close()
        if p.wait(timeout=10) != 0:
            failures.append(f"-I spanning token: status {p.returncode}")

sys.exit(report(f"{len(failures)} failures", failures))
