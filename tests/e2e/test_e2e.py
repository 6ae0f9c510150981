"""End-to-end scanners: every fixture folder (rules.l, input, expected) is generated in every table
form, compiled as C99 and checked as C++ (and as C99 by clang where it is installed) with warnings
as errors, pedantic, shadowing and conversion warnings included, run on its input and compared
with its expected output, so that all forms agree with each other and with the fixture; two of
the forms run once more with a name prefix.

Optional files in a fixture folder: "flags" (extra qarn options on one line; -r and -I limit the
fixture to the compressed forms), "expected_stderr" and "expected_status" (the scanner's standard
error and exit status, default empty and 0), "also_forms" (more forms to run in, one a line, such
as -r or -I for a fixture of the scanner's interface that must hold under them too), "skip_forms"
(options whose forms are left out, one set a line, such as -D for a feature that -D refuses), "leak_check" (the sanitized scanner runs with the leak
checker on, for scanners that free everything before they exit). Every other file is copied beside the scanner, for
actions that open files of their own.

Arguments: path to qarn, source directory, and 1 to build the scanners under AddressSanitizer and
UndefinedBehaviorSanitizer as well."""
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_common import (C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, run_in_parallel,
                        sanitize, source_dir)

fixture_root = os.path.join(source_dir, "tests", "e2e")

COMPRESSED_FORMS = ["", "-c", "-ce", "-cm", "-cem"]
FULL_FORMS = ["-f", "-cfe", "-F", "-cFe", "-D"]
# Optimised, so that the warnings that need data-flow analysis (uninitialised values) show too;
# with the stricter warnings that users often add, since the scanner is compiled into their code.
STRICT_WARNINGS = ["-Wpedantic", "-Wshadow", "-Wconversion"]
CC_FLAGS = C99_FLAGS + STRICT_WARNINGS + ["-O2"]
CXX_FLAGS = ["-x", "c++", "-O2", "-Wall", "-Wextra", "-Werror"] + STRICT_WARNINGS + \
    ["-c", "-o", "/dev/null"]
# clang, where it is installed, checks the C99 text as well: its warnings differ from gcc's.
CLANG = shutil.which("clang")


def forms_for(flags, also=()):
    """The table forms a fixture runs in: -r and -I need the compressed tables. The first and the
    last form run once more with a prefix (-P), under which the fixture's yy names must work
    as before; the fixture's also_forms follow."""
    if "-r" in flags.split():
        forms = ["-r" + (" " + f if f else "") for f in COMPRESSED_FORMS]
    elif "-I" in flags.split():
        forms = COMPRESSED_FORMS
    else:
        forms = COMPRESSED_FORMS + FULL_FORMS
    return forms + [(f + " -Pzz").strip() for f in (forms[0], forms[-1])] + list(also)


def read(path, mode="rb", default=b""):
    if not os.path.exists(path):
        return default
    with open(path, mode) as f:
        return f.read()


def build_scanner(work, form, flags, spec="rules.l", extra_cc=()):
    """Runs qarn in work and compiles lexyy.c there; returns (scanner path, error text or None)."""
    args = [qarn] + form.split() + flags.split() + [spec]
    r = subprocess.run(args, cwd=work, env=RUN_ENV, capture_output=True)
    if r.returncode != 0:
        return None, f"qarn {' '.join(args[1:])} exited {r.returncode}: {r.stderr.decode()}"
    compilers = [["cc"] + CC_FLAGS + list(extra_cc) + ["-o", "scanner", "lexyy.c"],
                 ["g++"] + CXX_FLAGS + ["lexyy.c"]]
    if CLANG:
        compilers.append([CLANG, "-fsyntax-only"] + CC_FLAGS + ["lexyy.c"])
    for command in compilers:
        r = subprocess.run(command, cwd=work, capture_output=True)
        if r.returncode != 0:
            return None, f"{' '.join(command)} failed:\n{r.stderr.decode()[:3000]}"
    return os.path.join(work, "scanner"), None


def run_fixture_form(name, form):
    """One fixture in one table form; returns a list of failure texts."""
    folder = os.path.join(fixture_root, name)
    flags = read(os.path.join(folder, "flags"), "r", "").strip()
    expected = read(os.path.join(folder, "expected"))
    expected_err = read(os.path.join(folder, "expected_stderr"))
    expected_status = int(read(os.path.join(folder, "expected_status"), "r", "0").strip())
    builds = [("plain", [])] + ([("sanitized", SANITIZE_FLAGS)] if sanitize else [])
    leak_env = dict(RUN_ENV, ASAN_OPTIONS="detect_leaks=1")
    check_leaks = os.path.exists(os.path.join(folder, "leak_check"))
    failures = []
    for kind, extra in builds:
        with tempfile.TemporaryDirectory() as work:
            for entry in os.listdir(folder):
                shutil.copy(os.path.join(folder, entry), work)
            scanner, error = build_scanner(work, form, flags, extra_cc=extra)
            label = f"{name} [{form or 'default'} {flags}] {kind}"
            if error:
                failures.append(f"{label}: {error}")
                continue
            with open(os.path.join(work, "input"), "rb") as stdin:
                r = subprocess.run([scanner], cwd=work, stdin=stdin, capture_output=True,
                                   env=leak_env if check_leaks and extra else RUN_ENV,
                                   timeout=60)
            if r.stdout != expected:
                failures.append(f"{label}: output differs\n  expected {expected[:400]!r}\n"
                                f"  got      {r.stdout[:400]!r}")
            if r.stderr != expected_err:
                failures.append(f"{label}: stderr {r.stderr[:600]!r}, expected {expected_err!r}")
            if r.returncode != expected_status:
                failures.append(f"{label}: status {r.returncode}, expected {expected_status}")
    return failures


def fixtures():
    return sorted(d for d in os.listdir(fixture_root)
                  if os.path.isfile(os.path.join(fixture_root, d, "rules.l")))


def main():
    jobs = []
    for name in fixtures():
        flags = read(os.path.join(fixture_root, name, "flags"), "r", "").strip()
        also = read(os.path.join(fixture_root, name, "also_forms"), "r", "").split("\n")
        skip = read(os.path.join(fixture_root, name, "skip_forms"), "r", "").split("\n")
        skip = [set(f.split()) for f in skip if f.strip()]
        jobs += [(name, form) for form in forms_for(flags, [f.strip() for f in also if f.strip()])
                 if not any(left_out <= set(form.split()) for left_out in skip)]
    failures = run_in_parallel(run_fixture_form, jobs)
    return report(f"{len(jobs)} fixture runs, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
