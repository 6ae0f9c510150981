"""Benchmark 1: qarn's generation time and peak memory against the number of DFA states, for the
(a|b)*a(a|b){n} family (n = 10 to 18, whose DFA doubles with each step of n, up to 524,293
states) and for keyword lists of 100 to 10,000 words, in every table form. Each case is printed
with its time per DFA state, so that a cost that grows faster than the states shows at once.
With --against, a second qarn (an older build) runs the same cases interleaved with the first,
and the time and memory ratios of the two are printed side by side.
Not part of the test suite; see bench/README.md.

Usage: python3 bench/generation_time.py path/to/qarn [--against path/to/other/qarn]
           [--cc] [--forms "default c cfe ..."] [--repeat N]"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("qarn")
parser.add_argument("--against", help="a second qarn to compare with, run in the same rounds")
parser.add_argument("--cc", action="store_true", help="also time cc -O2 on the default form")
parser.add_argument("--forms", help='table forms, e.g. "default cfe F" (default: every form)')
parser.add_argument("--repeat", type=int, default=3)
args = parser.parse_args()

FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe"]
forms = FORMS
if args.forms:
    forms = ["" if f == "default" else f"-{f.lstrip('-')}" for f in args.forms.split()]
programs = [os.path.abspath(args.qarn)] + ([os.path.abspath(args.against)] if args.against else [])
cases = [(f"(a|b)*a(a|b){{{n}}}", rule_sets.doubling_spec(n)) for n in range(10, 19)]
cases += [(f"keywords {n}", rule_sets.keyword_spec(n)) for n in (100, 300, 1000, 3000, 4000, 10000)]


# A process started from python counts python's own resident size as its peak, so qarn is started
# from this small program, which writes the peak of its child in KB to the file it is given.
PEAK_HELPER = r"""#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv)
{
    int status = 0;
    struct rusage usage;
    pid_t child;
    FILE *out;
    if (argc < 3)
        return 2;
    child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0 || wait4(child, &status, 0, &usage) < 0 || (out = fopen(argv[1], "w")) == NULL)
        return 2;
    fprintf(out, "%ld\n", usage.ru_maxrss);
    fclose(out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
"""


def run_once(program, form, work):
    """Wall time, peak resident size in KB and the -v report of one run, or an error text."""
    env = dict(os.environ, QARNPATH=os.path.dirname(program))
    command = [os.path.join(work, "peak"), os.path.join(work, "peak.txt"), program, "-v"]
    start = time.perf_counter()
    r = subprocess.run(command + form.split() + ["spec.l"], cwd=work, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if r.returncode != 0:
        messages = [line for line in r.stderr.splitlines() if line.startswith("qarn:")]
        return None, None, messages[0] if messages else f"status {r.returncode}"
    with open(os.path.join(work, "peak.txt")) as f:
        return elapsed, int(f.read()), r.stderr


def measure(form, work):
    """Per program: best time, peak KB and report over the rounds; the programs alternate."""
    best = [None] * len(programs)
    for _ in range(args.repeat):
        for k, program in enumerate(programs):
            elapsed, peak, text = run_once(program, form, work)
            if elapsed is None:
                return None, text
            if best[k] is None or elapsed < best[k][0]:
                best[k] = (elapsed, peak, text)
    return best, None


print(f"qarn: {programs[0]}" + (f"\nagainst: {programs[1]}" if args.against else ""))
print(f"best of {args.repeat} runs each; peak = peak resident size; us/state = time per DFA state")
with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "peak.c"), "w") as f:
        f.write(PEAK_HELPER)
    subprocess.run(["cc", "-O2", "-o", "peak", "peak.c"], cwd=work, check=True)
    for form in forms:
        print(f"\nform {form or '(default)'}")
        head = f"{'specification':<22} {'DFA states':>10} {'seconds':>8} {'us/state':>9} {'peak MB':>8}"
        if args.against:
            head += f" {'other s':>8} {'other MB':>8} {'time ratio':>10} {'mem ratio':>9}"
        if args.cc and form == "":
            head += f" {'cc -O2 s':>9}"
        print(head)
        for name, text in cases:
            with open(os.path.join(work, "spec.l"), "w") as f:
                f.write(text)
            best, error = measure(form, work)
            if best is None:
                print(f"{name:<22} {error}")
                continue
            elapsed, peak, report = best[0]
            found = re.search(r"(\d+)/\d+ DFA states", report)
            states = int(found.group(1)) if found else 0
            line = (f"{name:<22} {states:>10} {elapsed:8.3f} {1e6 * elapsed / max(states, 1):9.2f}"
                    f" {peak / 1024:8.1f}")
            if args.against:
                other_time, other_peak, _ = best[1]
                line += (f" {other_time:8.3f} {other_peak / 1024:8.1f}"
                         f" {other_time / elapsed:10.2f} {other_peak / peak:9.2f}")
            if args.cc and form == "":
                subprocess.run([programs[0]] + ["spec.l"], cwd=work,
                               env=dict(os.environ, QARNPATH=os.path.dirname(programs[0])),
                               capture_output=True)
                start = time.perf_counter()
                r = subprocess.run(["cc", "-O2", "-c", "-o", "scanner.o", "lexyy.c"], cwd=work,
                                   capture_output=True)
                line += f" {time.perf_counter() - start:9.3f}" if r.returncode == 0 else " failed"
            print(line, flush=True)
