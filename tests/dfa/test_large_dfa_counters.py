"""Counters that a big input pushes past 2^31: [0-9]+9.{17}9 makes a DFA of more than 2^17 states,
whose registry walks count billions of saved hash collisions. The run must end cleanly (under the
sanitizers too, where a signed overflow is a report), and every figure of the -v report must be
the true, non-negative count. The run shows its progress only when standard error is a
terminal."""
import os
import pty
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []

with tempfile.TemporaryDirectory() as work:
    with open(os.path.join(work, "big.l"), "w") as f:
        f.write("%%\n[0-9]+9.{17}9\tECHO;\n")
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=work)
    r = subprocess.run([qarn, "-v", "-t", "big.l"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, timeout=300)
    report = r.stderr
    states = re.search(r"\n  (\d+)/\d+ DFA states", report)
    saved = re.search(r"\n  (-?\d+) \((-?\d+) saved\) hash collisions", report)
    if r.returncode != 0 or "runtime error" in report:
        failures.append(f"status {r.returncode}: {report[-2000:]}")
    elif not states or int(states.group(1)) < 1 << 17:
        failures.append(f"fewer DFA states than 2^17: {report}")
    elif not saved or int(saved.group(2)) < 1 << 31:
        failures.append(f"the saved hash collisions stay below 2^31: {report}")
    negative = re.findall(r"-\d+", report.split("usage statistics:")[-1])
    if negative:
        failures.append(f"negative figures in the report: {negative}")

    if "DFA states made" in report:
        failures.append("progress shown on a standard error that is no terminal")

    # On a terminal the same run shows its progress: states made and the rate, and at the end
    # the final count, which a run past the threshold shows however fast it is.
    master, slave = pty.openpty()
    p = subprocess.Popen([qarn, "-t", "big.l"], cwd=work, env=env, stdout=subprocess.DEVNULL,
                         stderr=slave)
    os.close(slave)
    shown = b""
    while True:
        try:
            piece = os.read(master, 4096)
        except OSError:  # the terminal is gone once qarn has ended
            break
        if not piece:
            break
        shown += piece
    os.close(master)
    p.wait(timeout=300)
    counts = re.findall(rb"qarn: (\d+) DFA states made, \d+ states/s(\r?\n)?", shown)
    if p.returncode != 0 or not counts or states is None or \
            int(counts[-1][0]) != int(states.group(1)) or not counts[-1][1]:
        failures.append(f"progress on a terminal: status {p.returncode}, shown {shown[-300:]!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
