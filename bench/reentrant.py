"""Benchmark: the throughput of a reentrant scanner (qarn -R) next to the plain one, built from the
same C-like token set in the same table form, on the same tens of MB of C-like text. The plain
scanner counts its tokens in a static variable; the reentrant one in the user data its object
carries (yyextra), as a program with several scanners would. Both are compiled with cc -O2, run
on the whole input from a file in turns, round after round, and each one's median time is
printed with the ratio of the reentrant to the plain one (the goal: within 5%, a ratio of at
most 1.05). Both must count the same tokens. Not part of the test suite; see README.md.

Usage: python3 bench/reentrant.py path/to/qarn [--megabytes 32] [--rounds 7]
           [--forms "default cfe F ..."]"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("qarn")
parser.add_argument("--megabytes", type=int, default=32)
parser.add_argument("--rounds", type=int, default=7)
parser.add_argument("--forms", default="default cem f cfe F cFe",
                    help='table forms, e.g. "default cfe F"')
args = parser.parse_args()
FORMS = ["" if f == "default" else f"-{f.lstrip('-')}" for f in args.forms.split()]

# The reentrant scanner's program: the count lives in the object's user data.
REENTRANT_HEADER = """%{
#define YY_EXTRA_TYPE long *
#define tokens (*yyextra)
%}
"""
REENTRANT_MAIN = """%%
int main(void)
{
    long count = 0;
    yyscan_t scanner;
    if (yylex_init_extra(&count, &scanner) != 0)
        return 1;
    yyset_in(stdin, scanner);
    while (yylex(scanner) != 0) {
    }
    yylex_destroy(scanner);
    printf("%ld tokens\\n", count);
    return 0;
}
"""


def reentrant_spec():
    spec = rule_sets.c_like_spec()
    assert spec.startswith(rule_sets.HEADER) and spec.endswith(rule_sets.MAIN)
    body = spec[len(rule_sets.HEADER):len(spec) - len(rule_sets.MAIN)]
    return REENTRANT_HEADER + body + REENTRANT_MAIN


def build(work, name, spec, form):
    return rule_sets.build_scanner(args.qarn, os.path.join(work, name), spec, form.split())


with tempfile.TemporaryDirectory() as work:
    input_path = os.path.join(work, "input.c")
    with open(input_path, "wb") as f:
        f.write(rule_sets.c_like_text(args.megabytes << 20))
    size_mb = os.path.getsize(input_path) / (1 << 20)
    programs = []
    for form in FORMS:
        label = form or "default"
        programs.append((label, "plain", build(work, label + "_plain", rule_sets.c_like_spec(),
                                                 form)))
        programs.append((label, "-R", build(work, label + "_reentrant", reentrant_spec(),
                                              "-R " + form)))
    times = {(label, kind): [] for label, kind, _ in programs}
    outputs = {}
    for _ in range(args.rounds):
        for label, kind, path in programs:
            elapsed, out = rule_sets.timed_run(path, input_path)
            times[(label, kind)].append(elapsed)
            outputs[(label, kind)] = out

    median = {key: statistics.median(t) for key, t in times.items()}
    print(f"input: {size_mb:.1f} MB of C-like text; scanners compiled with cc -O2; "
          f"median of {args.rounds} rounds, the programs taking turns")
    print(f"{'form':<8} {'plain s':>8} {'-R s':>8} {'plain MB/s':>10} {'-R MB/s':>8} "
          f"{'-R/plain':>8}  tokens")
    for form in FORMS:
        label = form or "default"
        plain, reentrant = median[(label, "plain")], median[(label, "-R")]
        tokens = outputs[(label, "plain")].decode().split()[0]
        agree = outputs[(label, "plain")] == outputs[(label, "-R")]
        print(f"{label:<8} {plain:8.3f} {reentrant:8.3f} {size_mb / plain:10.1f} "
              f"{size_mb / reentrant:8.1f} {reentrant / plain:8.3f}  {tokens}"
              f"{'' if agree else '  (the two counts differ)'}")
