"""The Debian package: cpack -G DEB makes qarn_<version>_<arch>.deb from this build, holding qarn,
both skeletons, the manual page and the CMake package under /usr; unpacked into a temporary root
with dpkg-deb -x, its qarn generates the wordcount example with no QARNPATH or INIT, and the
scanner compiles and runs."""
import os
import re
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
build_dir = os.path.dirname(qarn)
env = {k: v for k, v in os.environ.items() if k not in ("QARNPATH", "INIT")}
failures = []

with open(os.path.join(source_dir, "CMakeLists.txt")) as f:
    version = re.search(r"project\(qarn VERSION (\S+)", f.read()).group(1)

with tempfile.TemporaryDirectory() as work:
    r = subprocess.run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
                        "-G", "DEB", "-B", work], env=env, capture_output=True, text=True)
    packages = [name for name in os.listdir(work) if name.endswith(".deb")]
    if r.returncode != 0 or len(packages) != 1:
        print("cpack failed:", r.stdout, r.stderr, packages)
        sys.exit(1)
    package = os.path.join(work, packages[0])
    if not packages[0].startswith(f"qarn_{version}_"):
        failures.append(f"package named {packages[0]}")
    info = subprocess.run(["dpkg-deb", "-f", package, "Package", "Version"],
                          capture_output=True, text=True).stdout
    if info != f"Package: qarn\nVersion: {version}\n":
        failures.append(f"control fields {info!r}")

    root = os.path.join(work, "root")
    subprocess.run(["dpkg-deb", "-x", package, root], check=True)
    for path in ("usr/bin/qarn", "usr/share/qarn/skel.qrn", "usr/share/qarn/fastskel.qrn",
                 "usr/share/man/man1/qarn.1", "usr/lib/cmake/qarn/qarnConfig.cmake",
                 "usr/lib/cmake/qarn/qarnConfigVersion.cmake",
                 "usr/lib/cmake/qarn/qarnFunctions.cmake"):
        if not os.path.isfile(os.path.join(root, path)):
            failures.append(f"{path} is not in the package")

    # The unpacked qarn, run from an empty directory, finds the skeletons beside its bin/.
    run_dir = os.path.join(work, "run")
    os.makedirs(run_dir)
    examples = os.path.join(source_dir, "examples")
    for options in ([], ["-F"]):
        r = subprocess.run([os.path.join(root, "usr", "bin", "qarn")] + options +
                           ["-owc.c", os.path.join(examples, "wordcount.l")], cwd=run_dir,
                           env=env, capture_output=True, text=True)
        if r.returncode != 0:
            failures.append(f"qarn {options}: {r.stderr}")
            continue
        subprocess.run(["cc", "-std=c99", "-o", "wc", "wc.c"], cwd=run_dir, check=True)
        with open(os.path.join(examples, "wordcount.txt")) as f:
            out = subprocess.run(["./wc"], cwd=run_dir, stdin=f, capture_output=True, text=True)
        if out.returncode != 0 or "3 lines, 31 words, 3 numbers" not in out.stdout:
            failures.append(f"wordcount {options}: {out.stdout!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
