"""qarn inside another project's tree: a project that adds the qarn sources with add_subdirectory
(tests/cmake/in_tree) and sends its programs elsewhere gets qarn::qarn and qarn_add_scanner, and
its scanner is generated, built and run with no install and no QARNPATH or INIT."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
fixture = os.path.join(source_dir, "tests", "cmake")
env = {k: v for k, v in os.environ.items() if k not in ("QARNPATH", "INIT")}

with tempfile.TemporaryDirectory() as work:
    steps = [["cmake", "-S", os.path.join(fixture, "in_tree"), "-B", work,
              f"-DQARN_SOURCE={source_dir}"],
             ["cmake", "--build", work, "--target", "words", "-j2"]]
    for step in steps:
        r = subprocess.run(step, env=env, capture_output=True, text=True)
        if r.returncode != 0:
            print(" ".join(step), "failed:", r.stdout[-2000:], r.stderr[-2000:])
            sys.exit(1)
    if "Generating scanner from words.l" not in r.stdout:
        print("no 'Generating scanner from words.l' line:", r.stdout[-2000:])
        sys.exit(1)
    with open(os.path.join(fixture, "consumer", "input")) as f:
        out = subprocess.run([os.path.join(work, "bin", "words")], stdin=f, env=env,
                             capture_output=True, text=True)
    with open(os.path.join(fixture, "consumer", "expected")) as f:
        expected = f.read()
    if out.stdout != expected:
        print(f"words printed {out.stdout!r}, expected {expected!r}")
        sys.exit(1)
print("ok")
