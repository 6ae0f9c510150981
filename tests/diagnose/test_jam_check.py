"""The -s check: each case is a specification, the exact warning expected (empty: silent), and
whether the example it names is fed to the generated scanner, which must then stop with "qarn
scanner jammed". Runs in every table form."""
import codecs
import os
import re
import subprocess
import sys
import tempfile

from diagnose_common import RUN_ENV, TABLE_FORMS, compile_scanner, report, run_qarn


def jams(example, condition):
    return ("Warning:  -s given but the default rule can be matched\n"
            f"\tfor example by the input \"{example}\" in start condition {condition}\n")


CASES = [
    ("characters no rule covers", "%%\n[a-z]+\t;\n\\n\t;\n", jams("!", "INITIAL"), True),
    ("a prefix of a longer rule", "%%\nab\t;\n[^a]|\\n\t;\n", jams("a", "INITIAL"), True),
    ("only a newline left over", "%%\n.\t;\n", jams("\\n", "INITIAL"), True),
    ("a line-start rule does not cover the middle of a line",
     "%%\n^a\t;\n[^a]|\\n\t;\n", jams("a", "INITIAL"), False),
    ("an exclusive condition", "%x X\n%%\n.|\\n\t;\n<X>a\t;\n", jams("!", "X"), False),
    ("every character covered", "%%\nab\t;\n.|\\n\t;\n", "", False),
]
EXAMPLE = re.compile(r'\tfor example by the input "((?:[^"\\]|\\.)*)" in start condition')


def check(name, spec, expected, replay):
    failures = []
    for form in TABLE_FORMS:
        label = f"{name} [{form or 'default'}]"
        with tempfile.TemporaryDirectory() as work:
            run = run_qarn(spec, ["-s"] + form.split(), work=work)
            if run.status != 0 or run.stderr != expected:
                failures.append(f"{label}: status {run.status}, stderr {run.stderr!r}")
                continue
            if run_qarn(spec, form.split() + ["-s", "-w"]).stderr != "":
                failures.append(f"{label}: -w did not silence the check")
            if not replay:
                continue
            example = codecs.decode(EXAMPLE.search(run.stderr).group(1), "unicode_escape")
            scanner, error = compile_scanner(work)
            if error:
                failures.append(f"{label}: {error}")
                continue
            r = subprocess.run([scanner], input=example.encode(), capture_output=True,
                               env=RUN_ENV, timeout=60)
            if r.returncode != 1 or b"qarn scanner jammed" not in r.stderr:
                failures.append(f"{label}: {example!r} did not jam: status {r.returncode}")
    if run_qarn(spec, []).stderr != "":
        failures.append(f"{name}: warned without -s")
    return failures


def main():
    failures = []
    for case in CASES:
        failures += check(*case)
    return report(f"{len(CASES)} -s cases, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
