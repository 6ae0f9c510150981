"""Benchmark: what a keyword list costs to compile as direct code. For 500, 2,000 and 2,700
keywords (the keyword rules of rule_sets plus an identifier rule), the size of qarn -D's lexyy.c
next to re2c's output for the same rules, and the time gcc -O2 and clang -O2 take to compile each
(best of the given rounds, the compilations taking turns), with the ratios of qarn's to re2c's.
qarn's default (compressed) form is compiled too, as the measure of a table-driven scanner.
re2c is used when it is installed (Debian package re2c); nothing else depends on it. Not part of
the test suite; see README.md.

Usage: python3 bench/compile_cost.py path/to/qarn [--counts "500 2000 2700"] [--rounds 1]
           [--compilers "gcc clang"] [--forms "D default"]"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("qarn")
parser.add_argument("--counts", default="500 2000 2700")
parser.add_argument("--rounds", type=int, default=1)
parser.add_argument("--compilers", default="gcc clang")
parser.add_argument("--forms", default="D default", help='qarn forms, e.g. "D default"')
args = parser.parse_args()
qarn = os.path.abspath(args.qarn)
compilers = [c for c in args.compilers.split() if shutil.which(c)]
forms = ["" if f == "default" else f"-{f.lstrip('-')}" for f in args.forms.split()]


def re2c_source(words):
    """The keyword rules for re2c: the same words in the same order, then [a-z]+, then any byte;
    the input is read whole and ends in a NUL sentinel."""
    keywords = "".join(f'        "{w}" {{ ++tokens; continue; }}\n' for w in words)
    return r"""#include <stdio.h>
#include <stdlib.h>

static long count_tokens(const unsigned char *YYCURSOR, const unsigned char *YYLIMIT)
{
    const unsigned char *YYMARKER = YYCURSOR;
    long tokens = 0;
    for (;;) {
        /*!re2c
        re2c:define:YYCTYPE = "unsigned char";
        re2c:yyfill:enable = 0;
        re2c:eof = 0;

        $ { return tokens; }
""" + keywords + r"""        [a-z]+ { ++tokens; continue; }
        * { continue; }
        */
    }
}

int main(void)
{
    size_t size = 0, room = 1 << 20, n;
    unsigned char *text = malloc(room + 1);
    while (text != NULL && (n = fread(text + size, 1, room - size, stdin)) > 0) {
        size += n;
        if (size == room)
            text = realloc(text, (room *= 2) + 1);
    }
    if (text == NULL)
        return 1;
    text[size] = 0;
    printf("%ld tokens\n", count_tokens(text, text + size));
    return 0;
}
"""


def compile_seconds(compiler, folder, source):
    start = time.perf_counter()
    r = subprocess.run([compiler, "-O2", "-c", "-o", "out.o", source], cwd=folder,
                       capture_output=True, text=True)
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        raise SystemExit(f"{compiler} failed on {folder}/{source}: {r.stderr[:500]}")
    return elapsed


with tempfile.TemporaryDirectory() as work:
    rows = []  # (count, name, folder, source file)
    have_re2c = shutil.which("re2c") is not None
    for count in [int(c) for c in args.counts.split()]:
        words = rule_sets.keyword_words(count)
        base = os.path.join(work, str(count))
        os.mkdir(base)
        with open(os.path.join(base, "spec.l"), "w") as f:
            f.write(rule_sets.keyword_spec(count))
        for form in forms:
            folder = os.path.join(base, form.strip("-") or "default")
            os.mkdir(folder)
            env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
            subprocess.run([qarn] + form.split() + ["../spec.l"], cwd=folder, env=env,
                           check=True, capture_output=True)
            rows.append((count, f"qarn {form or 'default'}", folder, "lexyy.c"))
        if have_re2c:
            folder = os.path.join(base, "re2c")
            os.mkdir(folder)
            with open(os.path.join(folder, "keywords.re"), "w") as f:
                f.write(re2c_source(words))
            subprocess.run(["re2c", "-W", "-o", "keywords.c", "keywords.re"], cwd=folder,
                           check=True, capture_output=True)
            rows.append((count, "re2c", folder, "keywords.c"))

    best = {}
    for _ in range(args.rounds):
        for count, name, folder, source in rows:
            for compiler in compilers:
                t = compile_seconds(compiler, folder, source)
                print(f"  {count} keywords, {name}, {compiler}: {t:.2f} s", file=sys.stderr,
                      flush=True)
                key = (count, name, compiler)
                best[key] = min(best.get(key, t), t)

    print(f"compile time: best of {args.rounds} rounds, {' and '.join(compilers)} -O2 -c; "
          f"ratios to re2c's output for the same keywords")
    header = f"{'keywords':>8} {'output':<14} {'bytes':>10} {'size ratio':>10}"
    for compiler in compilers:
        header += f" {compiler + ' s':>9} {'ratio':>6}"
    print(header)
    for count, name, folder, source in rows:
        size = os.path.getsize(os.path.join(folder, source))
        re2c_row = [r for r in rows if r[0] == count and r[1] == "re2c"]
        re2c_size = (os.path.getsize(os.path.join(re2c_row[0][2], re2c_row[0][3]))
                     if re2c_row else None)
        line = f"{count:>8} {name:<14} {size:>10}"
        line += f" {size / re2c_size:10.2f}" if re2c_size else f" {'-':>10}"
        for compiler in compilers:
            t = best[(count, name, compiler)]
            r = best.get((count, "re2c", compiler))
            line += f" {t:9.2f}" + (f" {t / r:6.2f}" if r else f" {'-':>6}")
        print(line)
