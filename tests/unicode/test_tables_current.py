"""The committed Unicode tables are what unicode/make_tables.py makes from the Unicode Character
Database files installed on this machine (Debian's unicode-data)."""
import filecmp
import os
import subprocess
import sys
import tempfile

source_dir = sys.argv[2]
script = os.path.join(source_dir, "unicode", "make_tables.py")
committed = os.path.join(source_dir, "unicode", "unicode_tables.inc")

with tempfile.TemporaryDirectory() as work:
    fresh = os.path.join(work, "unicode_tables.inc")
    done = subprocess.run([sys.executable, script, fresh], capture_output=True, text=True)
    if done.returncode != 0:
        print("make_tables.py failed:", done.stderr)
        sys.exit(1)
    if not filecmp.cmp(fresh, committed, shallow=False):
        diff = subprocess.run(["diff", committed, fresh], capture_output=True, text=True).stdout
        print("unicode/unicode_tables.inc differs from make_tables.py's output "
              "(rerun unicode/make_tables.py):")
        print(diff[:4000])
        sys.exit(1)
