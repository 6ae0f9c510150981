"""Benchmark 1: qarn's generation time for specifications of growing size, next to the time cc -O2
takes to compile the scanner it wrote, with the DFA's size, so that the growth of both costs with
the number of DFA states shows. Not part of the test suite; see bench/README.md.

Usage: python3 bench/generation_time.py path/to/qarn [table options, default none]"""
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

qarn = os.path.abspath(sys.argv[1])
form = sys.argv[2:]
env = dict(os.environ, QARNPATH=os.path.dirname(qarn))


def best_time(command, cwd, repeat=3):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        r = subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True)
        elapsed = time.perf_counter() - start
        if r.returncode != 0:
            messages = [line for line in r.stderr.splitlines() if line.startswith("qarn:")]
            return None, messages[0] if messages else f"status {r.returncode}"
        best = elapsed if best is None else min(best, elapsed)
    return best, r.stderr


cases = [(f"keywords {n}", rule_sets.keyword_spec(n)) for n in (100, 300, 1000, 3000)]
cases.append(("C-like tokens", rule_sets.c_like_spec()))
cases += [(f"(a|b)*a(a|b){{{n}}}", rule_sets.doubling_spec(n)) for n in (4, 6, 8, 10, 12, 14)]

print(f"qarn {' '.join(form) or '(default tables)'}: best of 3 runs each")
print(f"{'specification':<20} {'DFA states':>10} {'qarn s':>9} {'cc -O2 s':>9} "
      f"{'cc/qarn':>8} {'lexyy.c KB':>10}")
with tempfile.TemporaryDirectory() as work:
    for name, text in cases:
        with open(os.path.join(work, "spec.l"), "w") as f:
            f.write(text)
        gen, stderr = best_time([qarn, "-v"] + form + ["spec.l"], work)
        if gen is None:
            print(f"{name:<20} qarn failed: {stderr}")
            continue
        states = re.search(r"(\d+)/\d+ DFA states", stderr)
        comp, err = best_time(["cc", "-O2", "-o", "scanner", "lexyy.c"], work, repeat=1)
        size = os.path.getsize(os.path.join(work, "lexyy.c")) / 1024
        comp_text = f"{comp:9.3f}" if comp is not None else f"{'failed':>9}"
        ratio = f"{comp / gen:8.1f}" if comp is not None else f"{'-':>8}"
        print(f"{name:<20} {states.group(1) if states else '?':>10} {gen:9.3f} {comp_text} "
              f"{ratio} {size:10.0f}")
