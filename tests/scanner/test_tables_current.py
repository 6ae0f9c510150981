"""The committed tables of the specification scanner and the enum of its action tags are qarn's
own output for scanner.l: the built qarn, reading scanner.l through those very tables, must
regenerate both byte for byte."""
import filecmp
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
script = os.path.join(source_dir, "scanner", "make_tables.py")
GENERATED = ["scan_tables.inc", "scan_action_names.inc"]

with tempfile.TemporaryDirectory() as work:
    done = subprocess.run([sys.executable, script, qarn, os.path.join(work, GENERATED[0])],
                          capture_output=True, text=True)
    if done.returncode != 0:
        print("make_tables.py failed:", done.stderr)
        sys.exit(1)
    stale = False
    for name in GENERATED:
        fresh, committed = os.path.join(work, name), os.path.join(source_dir, "scanner", name)
        if not filecmp.cmp(fresh, committed, shallow=False):
            diff = subprocess.run(["diff", committed, fresh], capture_output=True,
                                  text=True).stdout
            print("scanner/%s differs from qarn's output for scanner.l "
                  "(rerun scanner/make_tables.py):" % name)
            print(diff[:4000])
            stale = True
    sys.exit(1 if stale else 0)
