"""Benchmark 2: the throughput of generated scanners in each table form on tens of MB of C-like
text, next to a loop that only reads the same input, in MB/s and as a ratio to that loop. Every
scanner is compiled with cc -O2 and timed on the whole input from a file, best of 3 runs; its
token count is checked to be the same in every form. Not part of the test suite; see README.md.

Usage: python3 bench/throughput.py path/to/qarn [megabytes, default 32]"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

qarn = os.path.abspath(sys.argv[1])
megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 32
env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe"]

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


def best_run(program, input_path, repeat=3):
    best, out = None, b""
    for _ in range(repeat):
        with open(input_path, "rb") as stdin:
            start = time.perf_counter()
            r = subprocess.run([program], stdin=stdin, capture_output=True)
            elapsed = time.perf_counter() - start
        if r.returncode != 0:
            raise SystemExit(f"{program} failed: {r.stderr.decode()[:500]}")
        best, out = (elapsed if best is None else min(best, elapsed)), r.stdout
    return best, out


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
    base, _ = best_run(os.path.join(work, "readloop"), input_path)
    print(f"input: {size_mb:.1f} MB of C-like text; scanners compiled with cc -O2; best of 3")
    print(f"{'form':<10} {'seconds':>8} {'MB/s':>8} {'read-loop time ratio':>21}  tokens")
    print(f"{'read loop':<10} {base:8.3f} {size_mb / base:8.1f} {1.0:21.2f}")
    counts = set()
    for form in FORMS:
        folder = os.path.join(work, form.strip("-") or "default")
        os.mkdir(folder)
        r = subprocess.run([qarn] + form.split() + ["../spec.l"], cwd=folder, env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(f"{form or 'default':<10} qarn failed: {r.stderr.strip()}")
            continue
        r = subprocess.run(["cc", "-O2", "-o", "scanner", "lexyy.c"], cwd=folder,
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(f"{form or 'default':<10} cc failed: {r.stderr.strip().splitlines()[0]}")
            continue
        elapsed, out = best_run(os.path.join(folder, "scanner"), input_path)
        counts.add(out)
        print(f"{form or 'default':<10} {elapsed:8.3f} {size_mb / elapsed:8.1f} "
              f"{elapsed / base:21.2f}  {out.decode().split()[0]}")
    if len(counts) > 1:
        print("WARNING: the forms disagree on the token count")
