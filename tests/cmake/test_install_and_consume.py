"""The CMake package: qarn installed from this build into a prefix that is then moved elsewhere
serves a consumer project (tests/cmake/consumer) through find_package and qarn_add_scanner with
no QARNPATH or INIT: the scanners are generated at build time with a "Generating scanner from"
line, built warning-free, run, and generated again when their .l file or a skeleton changes, and
only then. One of them has a HEADER, which the program's own source includes to call the
scanner, and which is written again with its .l file. A fault in a specification fails the build
with a message that names the file and line (qarn_add_scanner passes --messages=gnu).
find_package asking for another major version fails."""
import os
import re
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
    """Builds the consumer and checks that each program of expected prints its text; returns the
    names of the specifications whose scanners were generated."""
    r = run(["cmake", "--build", binary_dir, "-j2"])
    if r.returncode != 0:
        failures.append(f"build: {r.stdout[-1500:]} {r.stderr[-1500:]}")
        return set()
    for program, text in expected.items():
        with open(os.path.join(fixture, "input")) as f:
            out = subprocess.run([os.path.join(binary_dir, program)], stdin=f, env=env,
                                 capture_output=True, text=True)
        if out.stdout != text:
            failures.append(f"{program}: {out.stdout!r}, expected {text!r}")
    return set(re.findall(r"Generating scanner from (\S+)", r.stdout))


def edit(path, old, new):
    """Replaces old by new in the file at path, a second after the last write, so that even
    coarse file times see the change."""
    time.sleep(1.1)
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(text.replace(old, new))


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
        counts = f.read()
    expected = {"words": counts, "words_full": counts, "tokens": counts}
    header = os.path.join(binary, "tokens.h")
    generated = build_and_run(binary, expected)
    if generated != {"words.l", "tokens.l"}:
        failures.append(f"first build generated the scanners of {sorted(generated)}")
    generated = build_and_run(binary, expected)
    if generated:
        failures.append(f"a build with nothing changed generated {sorted(generated)} again")

    # A changed specification is generated again, and only that one.
    edit(os.path.join(source, "words.l"), "%d words, %d numbers", "%d names, %d numbers")
    expected.update(words=counts.replace("words", "names"),
                    words_full=counts.replace("words", "names"))
    generated = build_and_run(binary, expected)
    if generated != {"words.l"}:
        failures.append(f"a changed words.l generated {sorted(generated)}")

    # The header is written again with its specification: a new start condition appears in it.
    edit(os.path.join(source, "tokens.l"), "%%\n", "%x SKIP\n%%\n")
    generated = build_and_run(binary, expected)
    with open(header) as f:
        declares_skip = re.search(r"^#define SKIP \d+$", f.read(), re.M) is not None
    if generated != {"tokens.l"} or not declares_skip:
        failures.append(f"a changed tokens.l generated {sorted(generated)}, "
                        f"the header {'has' if declares_skip else 'lacks'} its new condition")

    # All are generated again when a skeleton changes.
    time.sleep(1.1)
    os.utime(os.path.join(prefix, "share", "qarn", "skel.qrn"))
    generated = build_and_run(binary, expected)
    if generated != {"words.l", "tokens.l"}:
        failures.append(f"a changed skeleton generated {sorted(generated)}")

    # A fault fails the build with the file and line, as a compiler's error would.
    edit(os.path.join(source, "words.l"), "[0-9]+      numbers++;", "{DIGIT}+    numbers++;")
    r = run(["cmake", "--build", binary, "-j2"])
    message = f"{os.path.join(source, 'words.l')}:7: error: undefined {{name}} DIGIT"
    if r.returncode == 0 or message not in r.stdout + r.stderr:
        failures.append(f"a faulty words.l: status {r.returncode}, no {message!r} in "
                        f"{r.stdout[-1000:]} {r.stderr[-1000:]}")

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
