#!/usr/bin/env python3
"""Mutation testing, run by hand (not part of CTest): plants each fault of a list in a copy of the
source tree, builds it and runs the test suite (or the part of it that the fault names), and
prints for every fault whether the suite killed it (a build or a test failed) or let it survive,
with the time it took, then the totals. A surviving fault is a behaviour that no test holds.

    tests/mutation/run_mutants.py [--faults FILE] [--jobs N] [-R REGEX] [-E REGEX] [--only TEXT]
                                  [--check] [--keep]

--faults   the list (default: faults.txt beside this script)
--jobs     mutants run side by side, each in a copy of its own (default 2); every copy builds and
           tests with --build-jobs processes (default 3)
-R         run only the CTest tests matching REGEX, for faults that name no tests of their own
-E         leave out the CTest tests matching REGEX (for all faults)
--check    only show each planted fault as the line before and after, without building
--only     run only the faults whose name contains TEXT (given again: any of the texts)
--keep     keep the copies (their directory is printed)

The list is blocks of "field: value" lines separated by blank lines; '#' starts a comment line.
    fault:      a name for the report
    file:       the source file, relative to the top of the tree (a fault in a skeleton part is
                composed into the skeletons as well)
    line:       text that occurs in exactly one line of that file: the line the fault goes into
    nth:        when the text is in several lines, the fault goes into the nth of them (from 1)
    kind:       flip (a comparison or logical operator turned round), drop (the line removed:
                not the only statement of an if or a loop, which would then take the next one;
                replace it with "(void) 0;" there),
                off-by-one (a number or expression one more, or one less with "by: -1"),
                replace (the text of "line" replaced by the text of "with")
    at:         for flip and off-by-one, the part of the line to change (flip: its first
                operator; default the whole "line" text)
    with, by:   see kind
    tests:      a CTest regex: the tests that should kill this fault (default: -R, else all)
    equivalent: why the fault cannot change any behaviour; it still runs, and counts apart
A fault whose line is not found exactly once stops the run before anything is built."""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Each operator and what a flip turns it into: the boundary moved, or the test negated.
FLIPS = [("<=", "<"), (">=", ">"), ("==", "!="), ("!=", "=="), ("&&", "||"), ("||", "&&"),
         ("<", "<="), (">", ">=")]


def read_faults(path):
    faults, block = [], {}
    for raw in open(path, encoding="utf-8").read().split("\n") + [""]:
        if raw.startswith("#"):
            continue
        if not raw.strip():
            if block:
                faults.append(block)
            block = {}
            continue
        key, _, value = raw.partition(":")
        block[key.strip()] = value[1:] if value.startswith(" ") else value
    return faults


def flip(text):
    """The text with its first operator turned round."""
    best = None
    for op, other in FLIPS:
        for m in re.finditer(re.escape(op), text):
            # '<' and '>' alone, not part of "<<", "->", "<=" or a template's brackets.
            start, end = m.start(), m.end()
            if len(op) == 1 and (text[start - 1:start] in ("<", ">", "-") or
                                 text[end:end + 1] in ("<", ">", "=")):
                continue
            if best is None or start < best[0]:
                best = (start, end, other)
            break
    if best is None:
        raise ValueError(f"no operator to flip in {text!r}")
    return text[:best[0]] + best[2] + text[best[1]:]


def mutate(fault):
    """The fault's file text with the fault planted; raises ValueError when it does not apply."""
    path = os.path.join(TOP, fault["file"])
    lines = open(path, encoding="utf-8").read().split("\n")
    found = [i for i, line in enumerate(lines) if fault["line"] in line]
    nth = int(fault.get("nth", "0"))
    if (len(found) != 1 and nth == 0) or len(found) < nth:
        raise ValueError(f"{fault['fault']}: {fault['line']!r} is in {len(found)} lines of "
                         f"{fault['file']}")
    i = found[max(nth, 1) - 1]
    kind = fault.get("kind", "replace")
    if kind == "drop":
        del lines[i]
    elif kind in ("flip", "off-by-one"):
        at = fault.get("at", fault["line"])
        if at not in lines[i]:
            raise ValueError(f"{fault['fault']}: {at!r} is not in its line")
        if kind == "flip":
            changed = flip(at)
        elif re.fullmatch(r"-?\d+", at):
            changed = str(int(at) + int(fault.get("by", "1")))
        else:
            by = int(fault.get("by", "1"))
            changed = f"({at} {'+' if by > 0 else '-'} {abs(by)})"
        lines[i] = lines[i].replace(at, changed, 1)
    elif kind == "replace":
        lines[i] = lines[i].replace(fault["line"], fault["with"], 1)
    else:
        raise ValueError(f"{fault['fault']}: unknown kind {kind}")
    return "\n".join(lines)


def copy_tree(destination):
    """The tracked and the new files of the tree (no build directories), copied."""
    listed = subprocess.run(["git", "-C", TOP, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], capture_output=True, check=True).stdout
    for name in sorted(set(listed.decode().split("\0")) - {""}):
        source = os.path.join(TOP, name)
        if not os.path.isfile(source):
            continue
        target = os.path.join(destination, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(source, target)


class Slot:
    """A copy of the tree with a build of its own, where one mutant at a time is built and tested."""

    def __init__(self, root, build_jobs):
        self.source = os.path.join(root, "src")
        self.build = os.path.join(root, "build")
        self.build_jobs = build_jobs
        copy_tree(self.source)
        subprocess.run(["cmake", "-S", self.source, "-B", self.build,
                        "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], capture_output=True, check=True)
        self.compile()

    def compile(self):
        return subprocess.run(["cmake", "--build", self.build, "-j", str(self.build_jobs)],
                              capture_output=True, text=True)

    def test(self, regex, exclude=""):
        command = ["ctest", "--test-dir", self.build, "-j", str(self.build_jobs), "--timeout",
                   "600", "--stop-on-failure"] + (["-R", regex] if regex else []) + \
                  (["-E", exclude] if exclude else [])
        return subprocess.run(command, capture_output=True, text=True)

    def recompose(self, fault):
        """A fault in a skeleton part reaches the composed skeletons of the tree as well, which
        a test compares with the parts."""
        compose = os.path.join(self.source, "skeletons", "compose.py")
        if fault["file"].startswith("skeletons/parts/") and os.path.exists(compose):
            subprocess.run([sys.executable, compose, os.path.join(self.source, "skeletons")],
                           capture_output=True, check=True)

    def run(self, fault, text, regex, exclude):
        """Plants the fault, builds and tests; (killed, what killed it). Restores the file."""
        path = os.path.join(self.source, fault["file"])
        original = open(path, encoding="utf-8").read()
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        self.recompose(fault)
        try:
            # A fault that breaks the build is counted apart: no test had to catch it.
            built = self.compile()
            if built.returncode != 0:
                return True, "build failed"
            tested = self.test(regex, exclude)
            if tested.returncode != 0:
                failed = re.findall(r"\d+ - (\S+) \(", tested.stdout)
                return True, ", ".join(failed) or "ctest failed"
            return False, ""
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
            self.recompose(fault)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--faults", default=os.path.join(os.path.dirname(__file__), "faults.txt"))
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--build-jobs", type=int, default=3)
    parser.add_argument("-R", dest="regex", default="")
    parser.add_argument("-E", dest="exclude", default="")
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()

    faults = [f for f in read_faults(args.faults)
              if not args.only or any(text in f["fault"] for text in args.only)]
    mutants, problems = [], []
    for fault in faults:  # every fault applies, or none runs
        try:
            mutants.append((fault, mutate(fault)))
        except (ValueError, KeyError) as problem:
            problems.append(str(problem))
    if problems:
        print("\n".join(problems))
        return 2
    if args.check:
        for fault, text in mutants:
            before = open(os.path.join(TOP, fault["file"]), encoding="utf-8").read().split("\n")
            after = text.split("\n")
            i = [k for k, line in enumerate(before) if fault["line"] in line][
                max(int(fault.get("nth", "0")), 1) - 1]
            print(f"{fault['fault']} ({fault['file']}:{i + 1})\n  - {before[i].strip()}\n"
                  f"  + {after[i].strip() if len(after) == len(before) else '(line removed)'}")
        return 0
    root = tempfile.mkdtemp(prefix="qarn-mutants-")
    started = time.time()
    print(f"{len(mutants)} faults, {args.jobs} copies in {root}", flush=True)
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            slots = list(pool.map(lambda k: Slot(os.path.join(root, f"copy{k}"), args.build_jobs),
                                  range(args.jobs)))
        baseline = slots[0].test(args.regex, args.exclude)
        if baseline.returncode != 0:
            print("the unchanged tree fails its tests:\n" + baseline.stdout[-3000:])
            return 2
        print(f"copies built and the unchanged tree passes ({time.time() - started:.0f} s)",
              flush=True)

        free = list(slots)
        lock = threading.Lock()
        results = []

        def run_one(item):
            fault, text = item
            with lock:
                slot = free.pop()
            begin = time.time()
            try:
                killed, by = slot.run(fault, text, fault.get("tests", args.regex), args.exclude)
            finally:
                with lock:
                    free.append(slot)
            seconds = time.time() - begin
            verdict = "killed" if killed else "SURVIVED"
            if "equivalent" in fault:
                verdict += " (equivalent)"
            with lock:
                results.append((fault, by if by == "build failed" else killed))
                print(f"{verdict:22} {seconds:6.1f} s  {fault['fault']}"
                      f"{'  [' + by + ']' if by else ''}", flush=True)

        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(run_one, mutants))
    finally:
        if args.keep:
            print(f"copies kept in {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)

    real = [(f, k) for f, k in results if "equivalent" not in f]
    killed = sum(1 for _, k in real if k)
    by_build = sum(1 for f, k in real if k == "build failed")
    equivalent = len(results) - len(real)
    rate = 100.0 * killed / len(real) if real else 100.0
    print(f"\n{killed} of {len(real)} non-equivalent faults killed ({rate:.1f}%; {by_build} of "
          f"them by the build), {len(real) - killed} survived, {equivalent} marked equivalent; "
          f"{time.time() - started:.0f} s in all")
    for fault, k in real:
        if not k:
            print(f"  survived: {fault['fault']} ({fault['file']}: {fault['line'].strip()})")
    return 0 if killed == len(real) else 1


if __name__ == "__main__":
    sys.exit(main())
