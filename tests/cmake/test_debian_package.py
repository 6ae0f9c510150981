"""The Debian package: cpack -G DEB makes qarn_<version>_<arch>.deb from this build, holding qarn,
both skeletons, the compressed manual page, the copyright file and changelog and the CMake package
under /usr, and lintian finds no error in it; unpacked into a temporary root with dpkg-deb -x, its
qarn generates the wordcount example with no QARNPATH or INIT, and the scanner compiles and runs.
cpack run without -B, from another directory (the source tree, say), writes nothing there."""
import gzip
import os
import shutil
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
                 "usr/share/man/man1/qarn.1.gz", "usr/share/doc/qarn/copyright",
                 "usr/share/doc/qarn/changelog.gz", "usr/lib/cmake/qarn/qarnConfig.cmake",
                 "usr/lib/cmake/qarn/qarnConfigVersion.cmake",
                 "usr/lib/cmake/qarn/qarnFunctions.cmake"):
        if not os.path.isfile(os.path.join(root, path)):
            failures.append(f"{path} is not in the package")

    man_page = os.path.join(root, "usr/share/man/man1/qarn.1.gz")
    with open(os.path.join(source_dir, "docs", "qarn.1"), "rb") as f:
        if os.path.isfile(man_page) and gzip.open(man_page).read() != f.read():
            failures.append("the packaged manual page is not docs/qarn.1")

    if shutil.which("lintian") is not None:
        r = subprocess.run(["lintian", package], capture_output=True, text=True)
        errors = [line for line in r.stdout.splitlines() if line.startswith("E:")]
        if errors:
            failures.append("lintian: " + "; ".join(errors))
    else:
        failures.append("lintian is not installed (.ci/run installs it)")

    # Without -B, cpack leaves the current directory as it was.
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(elsewhere)
    r = subprocess.run(["cpack", "--config", os.path.join(build_dir, "CPackConfig.cmake"),
                        "-G", "DEB"], cwd=elsewhere, env=env, capture_output=True, text=True)
    if r.returncode != 0 or os.listdir(elsewhere):
        failures.append(f"cpack without -B: status {r.returncode}, left {os.listdir(elsewhere)}")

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
