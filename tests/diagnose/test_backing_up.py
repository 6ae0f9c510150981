"""The -b report: its count must be the number of states of the -T dump that accept nothing
(start states and the end-of-buffer state aside), and every example it lists, replayed on the
generated scanner with a character it names (and alone, at the end of the input), must make the
scanner give back characters: the first token comes out shorter than the example. Runs in every
table form; a specification without such states says "No backing up.", and a long one lists 100
states and counts the rest."""
import codecs
import re
import subprocess
import sys
import tempfile

from diagnose_common import (RUN_ENV, TABLE_FORMS, compile_scanner, parse_char_set, report,
                             run_qarn)

LENGTHS = '\tprintf("%d\\n", yyleng);\n'
SPEC = "%%\n" + "".join(p + LENGTHS for p in ['"..."', '"->>"', "[a-z]+", "^#ab", ".|\\n"])
LINE = re.compile(r'  state (\d+), reached by "((?:[^"\\]|\\.)*)" in start condition (\w+)'
                  r'( at the start of a line)?: backs up (?:on (.*) and )?at the end of input')


def non_accepting_states(trace):
    """States of the -T dump, start states and the end-of-buffer state aside, that accept
    nothing."""
    states = {int(s) for s in re.findall(r"state # (\d+):", trace)}
    accepting = {int(s) for s in re.findall(r"state # (\d+) accepts: ", trace)}
    return states - accepting - {1, 2}


def replay(scanner, text):
    r = subprocess.run([scanner], input=text.encode("latin-1"), capture_output=True, env=RUN_ENV,
                       timeout=60)
    return [int(n) for n in r.stdout.split()]


def check_form(form):
    label = f"-b [{form or 'default'}]"
    failures = []
    with tempfile.TemporaryDirectory() as work:
        run = run_qarn(SPEC, form.split() + ["-b"], work=work)
        lines = run.stderr.split("\n")
        listed = [LINE.fullmatch(line) for line in lines[1:-1]]
        if run.status != 0 or not re.fullmatch(r"Backing up from (\d+) non-accepting states:",
                                               lines[0]) or None in listed:
            return [f"{label}: status {run.status}, report\n{run.stderr}"]
        count = int(lines[0].split()[3])
        if "F" not in form:
            expected = non_accepting_states(run_qarn(SPEC, form.split() + ["-T"]).stderr)
            if count != len(expected) or {int(m.group(1)) for m in listed} != expected:
                failures.append(f"{label}: report {run.stderr} against dump states {expected}")
        scanner, error = compile_scanner(work)
        if error:
            return failures + [f"{label}: {error}"]
        for m in listed:
            example = codecs.decode(m.group(2), "unicode_escape")
            prefix = "" if m.group(4) else "x"  # the middle of a line
            ends = [""] + ([chr(min(parse_char_set(m.group(5), 127)))] if m.group(5) else [])
            for end in ends:
                lengths = replay(scanner, prefix + example + end)[len(prefix):]
                if not lengths or lengths[0] >= len(example):
                    failures.append(f"{label}: {example + end!r} gave tokens of {lengths}")
    return failures


def main():
    failures = []
    for form in TABLE_FORMS:
        failures += check_form(form)
    quiet = run_qarn("%%\n[a-z]+\t;\n.|\\n\t;\n", ["-b"])
    if quiet.stderr != "No backing up.\n":
        failures.append(f"no backing-up states: {quiet.stderr!r}")
    long = run_qarn("%%\na{120}\t;\n.|\\n\t;\n", ["-b"]).stderr.split("\n")
    if long[0] != "Backing up from 118 non-accepting states:" or len(long) != 103 or \
            long[101] != "  (18 more not shown)":
        failures.append(f"long report: {long[:2]} ... {long[-3:]}")
    return report(f"{len(TABLE_FORMS)} forms reported, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
