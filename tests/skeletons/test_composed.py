"""The skeletons are what their parts give: skeletons/compose.py, run afresh, writes the same
skel.qrn and fastskel.qrn as the build put beside qarn (else a part changed without a rebuild)
and as skeletons/ holds (else a composed file was edited by hand, or a part changed without
recomposing); and its check fails on a file that differs by one line.

Arguments: path to qarn, source directory, sanitize (unused)."""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
compose = os.path.join(source_dir, "skeletons", "compose.py")
failures = []
NAMES = ("skel.qrn", "fastskel.qrn")

with tempfile.TemporaryDirectory() as work:
    r = subprocess.run([sys.executable, compose, work], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"compose.py: status {r.returncode}, {r.stderr}")
    for name in NAMES:
        fresh = os.path.join(work, name)
        for where, label in ((os.path.dirname(qarn), "the build's (rebuild)"),
                             (os.path.join(source_dir, "skeletons"),
                              "skeletons/ (run python3 skeletons/compose.py skeletons)")):
            if not filecmp.cmp(fresh, os.path.join(where, name), shallow=False):
                failures.append(f"{name} differs from {label}")

    # The check sees a line edited by hand.
    edited = os.path.join(work, "edited")
    os.makedirs(edited)
    for name in NAMES:
        shutil.copy(os.path.join(work, name), edited)
    with open(os.path.join(edited, "fastskel.qrn"), "a") as f:
        f.write("/* edited */\n")
    r = subprocess.run([sys.executable, compose, "--check", edited], capture_output=True, text=True)
    if r.returncode != 1 or "fastskel.qrn" not in r.stdout or "skel.qrn," in r.stdout:
        failures.append(f"--check on an edited fastskel.qrn: status {r.returncode}, {r.stdout!r}")

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
