"""The CMake package: qarn installed from this build into a prefix that is then moved elsewhere
serves a consumer project (tests/cmake/consumer) through find_package and qarn_add_scanner with
no QARNPATH or INIT: the scanners are generated at build time with a "Generating scanner from"
line, built warning-free, run, and generated again when the .l file or a skeleton changes, and
only then. find_package asking for another major version fails."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
build_dir = os.path.dirname(qarn)
fixture = os.path.join(source_dir, "tests", "cmake", "consumer")
env = {k: v for k, v in os.environ.items() if k not in ("QARNPATH", "INIT")}
failures = []


def run(command, **options):
    return subprocess.run(command, env=env, capture_output=True, text=True, **options)


def build_and_run(binary_dir, expected):
    """Builds the consumer; returns whether a scanner was generated, after checking both programs."""
    r = run(["cmake", "--build", binary_dir, "-j2"])
    if r.returncode != 0:
        failures.append(f"build: {r.stdout[-1500:]} {r.stderr[-1500:]}")
        return False
    for program in ("words", "words_full"):
        with open(os.path.join(fixture, "input")) as f:
            out = subprocess.run([os.path.join(binary_dir, program)], stdin=f, env=env,
                                 capture_output=True, text=True)
        if out.stdout != expected:
            failures.append(f"{program}: {out.stdout!r}, expected {expected!r}")
    return "Generating scanner from words.l" in r.stdout


with tempfile.TemporaryDirectory() as work:
    staged, prefix = os.path.join(work, "staged"), os.path.join(work, "moved", "prefix")
    r = run(["cmake", "--install", build_dir, "--prefix", staged])
    if r.returncode != 0:
        print("install failed:", r.stdout, r.stderr)
        sys.exit(1)
    os.makedirs(os.path.dirname(prefix))
    os.rename(staged, prefix)

    source, binary = os.path.join(work, "src"), os.path.join(work, "build")
    shutil.copytree(fixture, source)
    r = run(["cmake", "-S", source, "-B", binary, f"-DCMAKE_PREFIX_PATH={prefix}",
             "-DCMAKE_C_FLAGS=-std=c99 -Wall -Wextra -Wconversion -Werror"])
    if r.returncode != 0:
        print("configure failed:", r.stdout, r.stderr)
        sys.exit(1)
    with open(os.path.join(fixture, "expected")) as f:
        expected = f.read()
    if not build_and_run(binary, expected):
        failures.append("first build printed no 'Generating scanner from words.l'")
    if build_and_run(binary, expected):
        failures.append("a build with nothing changed generated the scanner again")

    # A changed specification is generated again (a second later, for coarse file times).
    time.sleep(1.1)
    spec = os.path.join(source, "words.l")
    with open(spec) as f:
        text = f.read()
    with open(spec, "w") as f:
        f.write(text.replace("%d words, %d numbers", "%d names, %d numbers"))
    if not build_and_run(binary, expected.replace("words", "names")):
        failures.append("a changed words.l was not generated again")

    # So is one whose skeleton changed.
    time.sleep(1.1)
    os.utime(os.path.join(prefix, "share", "qarn", "skel.qrn"))
    if not build_and_run(binary, expected.replace("words", "names")):
        failures.append("a changed skeleton did not generate the scanner again")

    # The version file refuses another major version.
    other = os.path.join(work, "other")
    os.makedirs(other)
    with open(os.path.join(other, "CMakeLists.txt"), "w") as f:
        f.write("cmake_minimum_required(VERSION 3.20)\nproject(other NONE)\n"
                "find_package(qarn 2.0 REQUIRED)\n")
    r = run(["cmake", "-S", other, "-B", os.path.join(other, "build"),
             f"-DCMAKE_PREFIX_PATH={prefix}"])
    if r.returncode == 0:
        failures.append("find_package(qarn 2.0) was accepted")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
