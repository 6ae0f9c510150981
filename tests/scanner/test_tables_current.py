"""The committed tables of the specification scanner are qarn's own output for scanner.l: the
built qarn, reading scanner.l through those very tables, must regenerate them byte for byte."""
import filecmp
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
script = os.path.join(source_dir, "scanner", "make_tables.py")
committed = os.path.join(source_dir, "scanner", "scan_tables.inc")

with tempfile.TemporaryDirectory() as work:
    fresh = os.path.join(work, "scan_tables.inc")
    done = subprocess.run([sys.executable, script, qarn, fresh], capture_output=True, text=True)
    if done.returncode != 0:
        print("make_tables.py failed:", done.stderr)
        sys.exit(1)
    if not filecmp.cmp(fresh, committed, shallow=False):
        diff = subprocess.run(["diff", committed, fresh], capture_output=True, text=True).stdout
        print("scanner/scan_tables.inc differs from qarn's output for scanner.l "
              "(rerun scanner/make_tables.py):")
        print(diff[:4000])
        sys.exit(1)
