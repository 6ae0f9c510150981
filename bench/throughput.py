"""Benchmark 2: the throughput of generated scanners in each table form on tens of MB of C-like
text, next to the same token set written for re2c (a generator of direct code, the reference)
and to a loop that only reads the same input. Every scanner is compiled with cc -O2 and run on
the whole input from a file; the programs take turns, round after round, and each one's median
time is printed with its ratio to re2c's and to the read loop's, so that a change of the
machine's load during the run touches all of them alike. All scanners must count the same
tokens. re2c is used when it is installed (Debian package re2c); nothing else depends on it.
Not part of the test suite; see README.md.

With --against, the scanners of a second qarn (an older build, with the skeletons beside it) run
in the same rounds, each printed next to the first qarn's form of the same name. With --cpu, a
program's time is the processor time it used (user and system) instead of the time it took, which
a loaded machine disturbs less. With --pin, every program runs on the one processor named, which
keeps a virtual machine's moves between processors out of the times.

Usage: python3 bench/throughput.py path/to/qarn [--against other/qarn] [--megabytes 32]
           [--rounds 5] [--forms "default cfe F ..."] [--cpu] [--pin 3]"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("qarn")
parser.add_argument("--against", help="a second qarn whose scanners run in the same rounds")
parser.add_argument("--megabytes", type=int, default=32)
parser.add_argument("--rounds", type=int, default=5)
parser.add_argument("--forms", help='table forms, e.g. "default cfe F" (default: every form)')
parser.add_argument("--cpu", action="store_true",
                    help="time each program by its user and system processor time")
parser.add_argument("--pin", type=int, metavar="CPU",
                    help="run every program on this one processor")
parser.add_argument("--clang-forms", default="D F f",
                    help='forms also compiled with clang -O2, next to re2c\'s scanner compiled '
                         'with it (default: "D F f"; "" for none)')
args = parser.parse_args()
if args.pin is not None:
    os.sched_setaffinity(0, {args.pin})  # the programs started from here inherit it
FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D", "-I"]
if args.forms:
    FORMS = ["" if f == "default" else f"-{f.lstrip('-')}" for f in args.forms.split()]
megabytes, rounds = args.megabytes, args.rounds

READ_LOOP = r"""#include <stdio.h>
/* Reads standard input in the scanner's block size and touches every byte, nothing more. */
int main(void)
{
    static char buf[16384];
    size_t n, i;
    unsigned long sum = 0;
    while ((n = fread(buf, 1, sizeof buf, stdin)) > 0)
        for (i = 0; i < n; ++i)
            sum += (unsigned char) buf[i];
    printf("%lu\n", sum);
    return 0;
}
"""


# The -F scanner's table loop alone, over the copy of the table that the scanner makes, with
# the longest match and the start-of-line state, and none of the interface: no yytext, no held
# character, no buffer refills, no action switch. It shows how near re2c a table-driven loop
# gets on this machine at best. It includes the generated scanner to reach the copy, so it
# follows the full-speed skeleton's internals (yy_initialize, yy_full, YY_FULL_STRIDE,
# YY_FULL_RULES); when those change, this row reports that it no longer compiles.
BARE_LOOP = r"""#define main scanner_main
#include "lexyy.c"
#undef main
#include <stdlib.h>

int main(void)
{
    size_t size = 0, room = 1 << 20, n;
    char *text = malloc(room + 1);
    long count = 0;
    while (text != NULL && (n = fread(text + size, 1, room - size, stdin)) > 0) {
        size += n;
        if (size == room)
            text = realloc(text, (room *= 2) + 1);
    }
    if (text == NULL)
        return 1;
    text[size] = 0;
    yy_initialize();
    if (yy_full == NULL)
        return 2;
    {
        const unsigned int *table = yy_full;
        const char *cp = text;
        while (*cp != 0) {
            const char *start = cp, *last_match = cp;
            unsigned int last_place = 0, move, c = (unsigned char) *cp;
            int bol = cp == text || cp[-1] == '\n';
            const unsigned int *row = table + (1 + bol) * YY_FULL_STRIDE;
            for (;;) {
                move = row[c];
                if (move == 0)
                    break;
                c = (unsigned char) *++cp;
                row = table + move;
                if (move % 2 != 0) {
                    last_place = move;
                    last_match = cp;
                    YY_KEEP_BRANCH;
                }
            }
            if (last_place == 0)
                last_match = start + 1;
            else
                count += table[YY_FULL_RULES + last_place / YY_FULL_STRIDE] != WHITESPACE_RULE;
            cp = last_match;
        }
    }
    printf("%ld tokens\n", count);
    return 0;
}
"""


def build_bare_loop(work, qarn):
    """The bare table loop over the -F scanner of the C-like rules, or why it could not be built."""
    folder = os.path.join(work, "bare")
    os.mkdir(folder)
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    r = subprocess.run([qarn, "-F", "../spec.l"], cwd=folder, env=env, capture_output=True,
                       text=True)
    if r.returncode != 0:
        return None, f"qarn failed: {r.stderr.strip()}"
    with open(os.path.join(folder, "bare.c"), "w") as f:
        f.write(BARE_LOOP)
    # Rules are numbered from 1 in the order of the rules section; whitespace is not counted.
    rules = rule_sets.c_like_spec().split("%%\n")[1].splitlines()
    whitespace = 1 + rules.index("[ \\t\\n]+\t;")
    r = subprocess.run(["cc", "-O2", f"-DWHITESPACE_RULE={whitespace}", "-o", "bare", "bare.c"],
                       cwd=folder, capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"cc failed: {r.stderr.strip().splitlines()[0]}"
    return os.path.join(folder, "bare"), None


def cpu_seconds():
    """The user and system time used so far by the children that have ended."""
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(program, input_path):
    clock = cpu_seconds if args.cpu else time.perf_counter
    with open(input_path, "rb") as stdin:
        start = clock()
        r = subprocess.run([program], stdin=stdin, capture_output=True)
        elapsed = clock() - start
    if r.returncode != 0:
        raise SystemExit(f"{program} failed: {r.stderr.decode()[:500]}")
    return elapsed, r.stdout


def build_qarn_form(work, qarn, tag, form, compiler="cc"):
    """The scanner program of one table form, or the reason it could not be built."""
    folder = os.path.join(work, tag + (form.strip("-") or "default") +
                          ("" if compiler == "cc" else "-" + compiler))
    os.mkdir(folder)
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    r = subprocess.run([qarn] + form.split() + ["../spec.l"], cwd=folder, env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"qarn failed: {r.stderr.strip()}"
    r = subprocess.run([compiler, "-O2", "-o", "scanner", "lexyy.c"], cwd=folder,
                       capture_output=True, text=True)
    if r.returncode != 0:
        return None, f"cc failed: {r.stderr.strip().splitlines()[0]}"
    return os.path.join(folder, "scanner"), None


def build_re2c(work, compiler="cc"):
    if shutil.which("re2c") is None:
        return None, "re2c not installed (apt-get install re2c)"
    if shutil.which(compiler) is None:
        return None, f"{compiler} not installed"
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "c_like.re")
    r = subprocess.run(["re2c", "-W", "-o", "c_like.c", source], cwd=work, capture_output=True,
                       text=True)
    if r.returncode != 0:
        return None, f"re2c failed: {r.stderr.strip()}"
    program = os.path.join(work, "re2c_scanner" + ("" if compiler == "cc" else "_" + compiler))
    subprocess.run([compiler, "-O2", "-o", program, "c_like.c"], cwd=work, check=True)
    return program, None


with tempfile.TemporaryDirectory() as work:
    input_path = os.path.join(work, "input.c")
    with open(input_path, "wb") as f:
        f.write(rule_sets.c_like_text(megabytes << 20))
    size_mb = os.path.getsize(input_path) / (1 << 20)
    with open(os.path.join(work, "spec.l"), "w") as f:
        f.write(rule_sets.c_like_spec())
    with open(os.path.join(work, "readloop.c"), "w") as f:
        f.write(READ_LOOP)
    subprocess.run(["cc", "-O2", "-o", "readloop", "readloop.c"], cwd=work, check=True)

    programs = [("read loop", os.path.join(work, "readloop"), None)]
    programs.append(("re2c",) + build_re2c(work))
    programs.append(("bare -F loop",) + build_bare_loop(work, os.path.abspath(args.qarn)))
    qarns = [("", os.path.abspath(args.qarn))]
    if args.against:
        qarns.append(("other ", os.path.abspath(args.against)))
    for form in FORMS:
        for tag, qarn in qarns:
            programs.append((tag + (form or "default"),) +
                            build_qarn_form(work, qarn, tag.strip(), form))
    # The same scanners compiled with clang, each measured against re2c's compiled with clang.
    clang_forms = [f"-{f.lstrip('-')}" for f in args.clang_forms.split()]
    if clang_forms and shutil.which("clang"):
        programs.append(("re2c clang",) + build_re2c(work, "clang"))
        for form in clang_forms:
            for tag, qarn in qarns:
                programs.append((tag + form + " clang",) +
                                build_qarn_form(work, qarn, tag.strip(), form, "clang"))
    times = {name: [] for name, path, _ in programs if path}
    outputs = {}
    for _ in range(rounds):
        for name, path, _ in programs:
            if path:
                elapsed, out = run(path, input_path)
                times[name].append(elapsed)
                outputs[name] = out

    median = {name: statistics.median(t) for name, t in times.items()}
    reference = median.get("re2c")
    print(f"input: {size_mb:.1f} MB of C-like text; scanners compiled with cc -O2; "
          f"median of {rounds} rounds, the programs taking turns; "
          f"{'processor' if args.cpu else 'wall'} time"
          f"{f'; on processor {args.pin}' if args.pin is not None else ''}")
    if args.against:
        print(f"other: {os.path.abspath(args.against)}")
    print(f"{'program':<16} {'seconds':>8} {'MB/s':>8} {'re2c ratio':>10} {'read ratio':>10}"
          f"  tokens")
    for name, path, error in programs:
        if path is None:
            print(f"{name:<16} {error}")
            continue
        seconds = median[name]
        base = median.get("re2c clang") if name.endswith(" clang") else reference
        ratio = f"{seconds / base:10.2f}" if base else f"{'-':>10}"
        tokens = outputs[name].decode().split()[0] if name != "read loop" else ""
        print(f"{name:<16} {seconds:8.3f} {size_mb / seconds:8.1f} {ratio} "
              f"{seconds / median['read loop']:10.2f}  {tokens}")
    for tag, _ in qarns:
        if tag + "default" in median and tag + "-I" in median:
            print(f"{tag}-I against the {tag}default form: "
                  f"{median[tag + '-I'] / median[tag + 'default']:.2f}")
    counts = {out for name, out in outputs.items() if name != "read loop"}
    if len(counts) > 1:
        print("WARNING: the scanners disagree on the token count")
