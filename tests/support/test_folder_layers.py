"""The folders form one order, bottom to top, and every #include of a source file names its own
folder or one below it: the option flags, run streams and terminate_run are reached through
support/run_state.h, gen/ takes what it writes as parameters instead of reading the phases'
stores, and the packed store of compress/ sits below the DFA construction that fills it. A
subsystem folder missing from the order fails too, so that a new folder is given its place."""
import os
import re
import sys

# The order of docs/architecture.md ("How the folders depend on each other"), lowest first.
LAYERS = ["support", "unicode", "classes", "gen", "scanner", "grammar", "compress", "dfa",
          "diagnose", "driver"]

source_dir = sys.argv[2]
SUBSYSTEMS = re.search(r"set\(QARN_SUBSYSTEMS ([^)]*)\)",
                       open(os.path.join(source_dir, "CMakeLists.txt")).read()).group(1).split()
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/', re.M)

failures = []
if sorted(SUBSYSTEMS) != sorted(LAYERS):
    failures.append("the layer order %s does not list the subsystems %s" % (LAYERS, SUBSYSTEMS))
for folder in SUBSYSTEMS:
    for name in sorted(os.listdir(os.path.join(source_dir, folder))):
        if not name.endswith((".cpp", ".h", ".inc")):
            continue
        text = open(os.path.join(source_dir, folder, name), encoding="utf-8").read()
        for included in sorted(set(INCLUDE.findall(text))):
            if included not in LAYERS:
                continue  # tests/, the build tree's generated headers
            if folder not in LAYERS or LAYERS.index(included) > LAYERS.index(folder):
                failures.append("%s/%s includes %s/, a higher folder" % (folder, name, included))

for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
