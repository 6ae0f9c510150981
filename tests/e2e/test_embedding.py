"""Scanners inside larger programs. The fixture two_scanners links two scanners with different
prefixes (-P) into one program that reaches them only through their headers (-H) and drives
them in turn; it is built in every table form of the first scanner, all as C99, all as C++, and
the scanners as C with the program as C++, with warnings as errors (pedantic, shadowing and conversion
included, against a scanner whose own code has globals and locals named l, c and n). The first
scanner counts lines (-l), which the program reads through its header. Every external name of
each scanner must begin with its prefix, and its tables must be read-only. A header without a
prefix compiles, included twice, as C and as C++ and serves a second file, which keeps a
yylineno of its own since the scanner has none without -l; a header that cannot be created is a
fatal error.

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_common import (C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, run_in_parallel,
                        sanitize, source_dir)

fixture = os.path.join(source_dir, "tests", "e2e", "two_scanners")
FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D", "-r"]
STRICT = ["-Wpedantic", "-Wshadow", "-Wconversion"]
CC = ["cc"] + C99_FLAGS + STRICT + (SANITIZE_FLAGS if sanitize else [])
CXX = ["g++", "-x", "c++", "-Wall", "-Wextra", "-Werror"] + STRICT + \
    (SANITIZE_FLAGS if sanitize else [])
TABLE_LETTERS = "laembdnc"


def run(command, work):
    """Runs command in work; returns None, or the failure's text."""
    r = subprocess.run(command, cwd=work, env=RUN_ENV, capture_output=True)
    if r.returncode != 0:
        return f"{' '.join(command)}: status {r.returncode}: {r.stderr.decode()[:2500]}"
    return None


def defined_symbols(work, obj):
    """(name, nm type letter) of every symbol that obj defines."""
    r = subprocess.run(["nm", "--defined-only", obj], cwd=work, capture_output=True, text=True)
    return [(fields[2], fields[1]) for fields in (line.split() for line in r.stdout.splitlines())
            if len(fields) == 3]


def check_names(label, work, obj, prefix):
    """Every external symbol of obj begins with prefix; every table is read-only data."""
    failures = []
    for name, kind in defined_symbols(work, obj):
        # Names that begin with "__" are the sanitizers' own.
        if kind.isupper() and not name.startswith(prefix) and not name.startswith("__"):
            failures.append(f"{label}: {obj} defines the external name {name} ({kind})")
        is_table = name in (prefix + letter for letter in TABLE_LETTERS) or name == "yy_transition"
        if is_table and kind not in "rR":
            failures.append(f"{label}: table {name} of {obj} is not read-only ({kind})")
    return failures


def check_two_scanners(form):
    label = f"two_scanners [{form or 'default'}]"
    with tempfile.TemporaryDirectory() as work:
        for entry in os.listdir(fixture):
            shutil.copy(os.path.join(fixture, entry), work)
        link = ["g++"] + (SANITIZE_FLAGS if sanitize else []) + ["-o"]
        steps = [[qarn] + form.split() + ["-l", "-Pcalc", "-Hcalc.h", "-ocalc.c", "calc.l"],
                 [qarn, "-Pcfg", "-Hcfg.h", "-ocfg.c", "cfg.l"],
                 CC + ["-c", "calc.c"], CC + ["-c", "cfg.c"],
                 CC + ["-o", "program", "main.c", "calc.o", "cfg.o"],
                 CXX + ["-c", "-o", "main_cxx.o", "main.c"],
                 link + ["program_c_cxx", "main_cxx.o", "calc.o", "cfg.o"],
                 CXX + ["-c", "-o", "calc_cxx.o", "calc.c"],
                 CXX + ["-c", "-o", "cfg_cxx.o", "cfg.c"],
                 link + ["program_cxx", "main_cxx.o", "calc_cxx.o", "cfg_cxx.o"]]
        for step in steps:
            error = run(step, work)
            if error:
                return [f"{label}: {error}"]
        failures = check_names(label, work, "calc.o", "calc") + \
            check_names(label, work, "cfg.o", "cfg")
        with open(os.path.join(fixture, "expected"), "rb") as f:
            expected = f.read()
        for program in ("program", "program_c_cxx", "program_cxx"):
            r = subprocess.run([os.path.join(work, program)], cwd=work, env=RUN_ENV,
                               capture_output=True, timeout=60)
            if r.stdout != expected or r.returncode != 0 or r.stderr:
                failures.append(f"{label} {program}: status {r.returncode}, stderr "
                                f"{r.stderr[:400]!r}\n  expected {expected!r}\n  got {r.stdout!r}")
    return failures


PLAIN_SPEC = r"""%top{
typedef int word_count;
}
%s WORD
%%
[a-z]+	{ BEGIN(WORD); return 1; }
\n	return 2;
.	;
%%
"""

PLAIN_MAIN = r"""#include "scan.h"
#include "scan.h"
#include <string.h>

/* The scanner has no yylineno without -l, so the program may count lines under that name. */
static int yylineno = 1;

int main(void)
{
    word_count words = 0; /* the type of the %top block, which the header holds once */
    int token;
    yyin = stdin;
    while ((token = yylex()) != 0) {
        if (token == 2)
            ++yylineno;
        else
            words += (int) strlen(yytext) > 0;
    }
    printf("%d words, line %d, WORD is %d\n", words, yylineno, WORD);
    return 0;
}
"""


def check_plain_header():
    """A header without a prefix, with a %top block, included twice by a second file in C and
    in C++."""
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "scan.l"), "w") as f:
            f.write(PLAIN_SPEC)
        with open(os.path.join(work, "main.c"), "w") as f:
            f.write(PLAIN_MAIN)
        steps = [[qarn, "-Hscan.h", "scan.l"], CC + ["-c", "lexyy.c"],
                 CC + ["-o", "program", "main.c", "lexyy.o"],
                 CXX + ["-c", "-o", "main_cxx.o", "main.c"],
                 ["g++"] + (SANITIZE_FLAGS if sanitize else []) +
                 ["-o", "program_cxx", "main_cxx.o", "lexyy.o"]]
        for step in steps:
            error = run(step, work)
            if error:
                return [f"plain header: {error}"]
        r = subprocess.run([qarn, "-Hno-such-dir/scan.h", "scan.l"], cwd=work, env=RUN_ENV,
                           capture_output=True, text=True)
        if r.returncode != 1 or r.stderr != ("qarn: could not create no-such-dir/scan.h: "
                                           "No such file or directory\n"):
            failures.append(f"header in a missing directory: status {r.returncode}, {r.stderr!r}")
        for program in ("program", "program_cxx"):
            r = subprocess.run([os.path.join(work, program)], input=b"one two\nthree 4\n",
                               env=RUN_ENV, capture_output=True, timeout=60)
            if r.stdout != b"3 words, line 3, WORD is 2\n" or r.returncode != 0:
                failures.append(f"plain header {program}: status {r.returncode}, {r.stdout!r}")
    return failures


def main():
    failures = run_in_parallel(check_two_scanners, [(form,) for form in FORMS])
    failures += check_plain_header()
    return report(f"two prefixed scanners in {len(FORMS)} forms and a plain header, "
                  f"{len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
