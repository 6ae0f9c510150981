"""The -s check: each case is a specification, the examples expected (start condition and input,
none: silent), and whether the examples are fed to the generated scanner, which must then stop
with "qarn scanner jammed". Every start condition with a gap has its example in the one warning.
The cases run under -8 (the default), in every table form; under -7 every byte above 127 is a gap in
every condition too, and that example jams the 7-bit scanner."""
import codecs
import os
import re
import subprocess
import sys
import tempfile

from diagnose_common import RUN_ENV, TABLE_FORMS, compile_scanner, report, run_qarn

SEVEN_BIT = ("\"\\200\" in every start condition: bytes above 127 are outside the 7-bit "
             "character set")


def jams(*examples):
    """The warning for examples given as (input, condition) or as a whole example text."""
    if not examples:
        return ""
    lines = [f"\"{e[0]}\" in start condition {e[1]}" if isinstance(e, tuple) else e
             for e in examples]
    return ("Warning:  -s given but the default rule can be matched\n" +
            "".join(f"\tfor example by the input {line}\n" for line in lines))


CASES = [
    ("characters no rule covers", "%%\n[a-z]+\t;\n\\n\t;\n", ["-8"], jams(("!", "INITIAL")), True),
    ("a prefix of a longer rule", "%%\nab\t;\n[^a]|\\n\t;\n", ["-8"], jams(("a", "INITIAL")),
     True),
    ("only a newline left over", "%%\n.\t;\n", ["-8"], jams(("\\n", "INITIAL")), True),
    ("a line-start rule does not cover the middle of a line",
     "%%\n^a\t;\n[^a]|\\n\t;\n", ["-8"], jams(("a", "INITIAL")), False),
    ("an exclusive condition", "%x X\n%%\n.|\\n\t;\n<X>a\t;\n", ["-8"], jams(("!", "X")), False),
    ("every condition with a gap, in one run",
     "%x COMMENT STR\n%%\n[a-z]+\t;\n<STR>.|\\n\t;\n<COMMENT>\"*/\"\tBEGIN(INITIAL);\n", ["-8"],
     jams(("!", "INITIAL"), ("!", "COMMENT")), True),
    ("every character covered", "%%\nab\t;\n.|\\n\t;\n", ["-8"], jams(), False),
    ("7-bit: every character covered but the bytes above 127", "%%\n.|\\n\t;\n", ["-7"],
     jams(SEVEN_BIT), True),
    ("7-bit: the bytes above 127 after the gaps", "%x X\n%%\n.|\\n\t;\n<X>a\t;\n", ["-7"],
     jams(("!", "X"), SEVEN_BIT), False),
]
EXAMPLE = re.compile(r'\tfor example by the input "((?:[^"\\]|\\.)*)" in '
                     r'(?:start condition INITIAL|every start condition)')


def check(name, spec, flags, expected, replay):
    failures = []
    for form in TABLE_FORMS:
        label = f"{name} [{form or 'default'}]"
        with tempfile.TemporaryDirectory() as work:
            run = run_qarn(spec, flags + ["-s"] + form.split(), work=work)
            if run.status != 0 or run.stderr != expected:
                failures.append(f"{label}: status {run.status}, stderr {run.stderr!r}")
                continue
            if run_qarn(spec, flags + form.split() + ["-s", "-w"]).stderr != "":
                failures.append(f"{label}: -w did not silence the check")
            if not replay:
                continue
            scanner, error = compile_scanner(work)
            if error:
                failures.append(f"{label}: {error}")
                continue
            # The scanner starts in INITIAL: the examples read there are fed to it.
            for text in EXAMPLE.findall(run.stderr):
                example = codecs.decode(text, "unicode_escape").encode("latin-1")
                r = subprocess.run([scanner], input=example, capture_output=True,
                                   env=RUN_ENV, timeout=60)
                if r.returncode != 1 or b"qarn scanner jammed" not in r.stderr:
                    failures.append(f"{label}: {example!r} did not jam: status {r.returncode}")
    if run_qarn(spec, flags).stderr != "":
        failures.append(f"{name}: warned without -s")
    return failures


def main():
    failures = []
    for case in CASES:
        failures += check(*case)
    return report(f"{len(CASES)} -s cases, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
