"""The ends of the folder order: support/ (with the run state) includes no other folder, and no
folder but driver/ includes driver/, so that the option flags, the run streams and terminate_run
are reached through support/run_state.h. Reads the includes of every source file."""
import os
import re
import sys

source_dir = sys.argv[2]
SUBSYSTEMS = re.search(r"set\(QARN_SUBSYSTEMS ([^)]*)\)",
                       open(os.path.join(source_dir, "CMakeLists.txt")).read()).group(1).split()
INCLUDE = re.compile(r'^#include "([a-z_]+)/', re.M)

failures = []
for folder in SUBSYSTEMS:
    for name in sorted(os.listdir(os.path.join(source_dir, folder))):
        if not name.endswith((".cpp", ".h", ".inc")):
            continue
        text = open(os.path.join(source_dir, folder, name), encoding="utf-8").read()
        for included in set(INCLUDE.findall(text)):
            if folder == "support" and included != "support":
                failures.append("support/%s includes %s/" % (name, included))
            if included == "driver" and folder != "driver":
                failures.append("%s/%s includes driver/" % (folder, name))

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
