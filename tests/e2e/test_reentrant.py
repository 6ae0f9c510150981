"""Reentrant scanners (-R), in every table form. The object file of the scanner holds no writable
data at all, only code and read-only tables; several threads, each with a scanner of its own,
scan different inputs at once under ThreadSanitizer and each counts exactly the tokens of its
input; two scanners interleaved in one thread, token by token, each give what they give alone;
and a prefixed header (-R -P -H) serves a second file compiled as C99 and as C++ with warnings
as errors. (The fixture reentrant_interface runs every routine of the interface, under the leak
checker in the sanitized build.)

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import subprocess
import sys
import tempfile

from e2e_common import C99_FLAGS, RUN_ENV, qarn, report, run_in_parallel

FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-D", "-r"]
STRICT = C99_FLAGS + ["-Wpedantic", "-Wshadow", "-Wconversion"]
# Kinds of symbol that nm gives writable data: bss, data, small data and common blocks.
WRITABLE_KINDS = set("bBdDgGsSC")

SPEC = r"""%{
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
struct counts {
    long words, numbers, chars;
};
#define YY_EXTRA_TYPE struct counts *
%}
%s NUMBER
%%
[a-z]+[0-9]*	{ ++yyextra->words; yyextra->chars += yyleng; return 1; }
[0-9]+	{ ++yyextra->numbers; yyextra->chars += yyleng; BEGIN(NUMBER); return 2; }
<NUMBER>" "	{ BEGIN(INITIAL); }
.|\n	;
%%
#define THREADS 8
#define REPEATS 3000

/* Thread number id scans a text of its own and checks what its scanner counted. */
static void *scan_in_thread(void *arg)
{
    long id = (long) (size_t) arg, chars = 0, i;
    size_t size = REPEATS * 40 + 1, used = 0;
    char *text = (char *) malloc(size);
    struct counts counts = {0, 0, 0};
    yyscan_t scanner;
    YY_BUFFER_STATE buffer;
    int ok;
    if (text == NULL || yylex_init_extra(&counts, &scanner) != 0)
        return arg;
    for (i = 0; i < REPEATS; ++i)
        used += (size_t) sprintf(text + used, "w%ld %ld%ld abc\n", id, i, id);
    for (i = 0; text[i] != '\0'; ++i)
        chars += text[i] != ' ' && text[i] != '\n';
    buffer = yy_scan_string(text, scanner);
    while (yylex(scanner) != 0) {
    }
    yy_delete_buffer(buffer, scanner);
    yylex_destroy(scanner);
    free(text);
    ok = counts.words == 2 * REPEATS && counts.numbers == REPEATS && counts.chars == chars;
    return ok ? NULL : arg;
}

static int run_threads(void)
{
    pthread_t threads[THREADS];
    long i;
    int failed = 0;
    for (i = 0; i < THREADS; ++i)
        if (pthread_create(&threads[i], NULL, scan_in_thread, (void *) (size_t) (i + 1)) != 0)
            return 1;
    for (i = 0; i < THREADS; ++i) {
        void *result;
        pthread_join(threads[i], &result);
        failed += result != NULL;
    }
    printf("%d of %d threads counted wrong\n", failed, THREADS);
    return failed != 0;
}

/* Two scanners, one token of each in turn; each prints its tokens on a line of its own. */
static int run_interleaved(void)
{
    const char *texts[2] = {"one 1 two\n22 three", "alpha 333 beta 4 gamma delta"};
    char lines[2][256] = {"", ""};
    struct counts counts[2] = {{0, 0, 0}, {0, 0, 0}};
    yyscan_t scanners[2];
    int going[2] = {1, 1}, k;
    for (k = 0; k < 2; ++k) {
        if (yylex_init_extra(&counts[k], &scanners[k]) != 0)
            return 1;
        yy_scan_string(texts[k], scanners[k]);
    }
    while (going[0] || going[1])
        for (k = 0; k < 2; ++k)
            if (going[k] && (going[k] = yylex(scanners[k])) != 0) {
                strcat(lines[k], yyget_text(scanners[k]));
                strcat(lines[k], going[k] == 1 ? "/w " : "/n ");
            }
    for (k = 0; k < 2; ++k) {
        printf("%s%ld %ld %ld\n", lines[k], counts[k].words, counts[k].numbers, counts[k].chars);
        yylex_destroy(scanners[k]); /* frees the string's buffer too */
    }
    return 0;
}

int main(int argc, char **argv)
{
    return argc > 1 && strcmp(argv[1], "threads") == 0 ? run_threads() : run_interleaved();
}
"""

INTERLEAVED = b"one/w 1/n two/w 22/n three/w 3 2 14\n" \
              b"alpha/w 333/n beta/w 4/n gamma/w delta/w 4 2 23\n"

HEADER_MAIN = r"""/* The user data's type comes before the header, as in the scanner's own file. */
struct counts {
    long words, numbers, chars;
};
#define YY_EXTRA_TYPE struct counts *
#include "scan.h"

int main(void)
{
    struct counts counts = {0, 0, 0};
    yyscan_t scanner;
    int tokens = 0;
    if (scanlex_init_extra(&counts, &scanner) != 0)
        return 1;
    scan_scan_string("ab 12 cd", scanner);
    while (scanlex(scanner) != 0)
        tokens += scanget_leng(scanner) > 0;
    printf("%d tokens, %ld words, NUMBER is %d\n", tokens, counts.words, NUMBER);
    return scanlex_destroy(scanner);
}
"""


def run(command, work, env=RUN_ENV):
    r = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=120)
    if r.returncode != 0:
        return r, f"{' '.join(command)}: status {r.returncode}: {r.stderr.decode()[:2500]}"
    return r, None


def check_form(form):
    label = f"[{form or 'default'}]"
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "scan.l"), "w") as f:
            f.write(SPEC)
        steps = [[qarn, "-R"] + form.split() + ["scan.l"],
                 ["cc"] + STRICT + ["-O2", "-fno-pie", "-c", "-o", "scan.o", "lexyy.c"],
                 ["cc"] + STRICT + ["-O1", "-g", "-fsanitize=thread", "-pthread", "-o",
                                    "threads", "lexyy.c"],
                 ["g++", "-x", "c++", "-Wall", "-Wextra", "-Werror", "-Wpedantic", "-Wshadow",
                  "-fsyntax-only", "lexyy.c"]]
        for step in steps:
            _, error = run(step, work)
            if error:
                return [f"{label} {error}"]
        nm = subprocess.run(["nm", "scan.o"], cwd=work, capture_output=True, text=True).stdout
        for line in nm.splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[1] in WRITABLE_KINDS:
                failures.append(f"{label} writable data in a reentrant scanner: {line}")
        r, error = run(["./threads", "threads"], work,
                       env=dict(RUN_ENV, TSAN_OPTIONS="halt_on_error=1"))
        if error or r.stderr:
            failures.append(f"{label} threads: {error or r.stderr.decode()[:2500]}")
        elif r.stdout != b"0 of 8 threads counted wrong\n":
            failures.append(f"{label} threads: {r.stdout!r}")
        r, error = run(["./threads"], work)
        if error or r.stdout != INTERLEAVED:
            failures.append(f"{label} interleaved: {error or r.stdout!r}")
    return failures


def check_header():
    """A header of a prefixed reentrant scanner, for a second file in C and in C++."""
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "scan.l"), "w") as f:
            f.write(SPEC[:SPEC.index("#define THREADS")])  # the rules, without the program
        with open(os.path.join(work, "main.c"), "w") as f:
            f.write(HEADER_MAIN)
        steps = [[qarn, "-R", "-Pscan", "-Hscan.h", "scan.l"],
                 ["cc"] + STRICT + ["-c", "-o", "scan.o", "lexyy.c"],
                 ["cc"] + STRICT + ["-o", "program", "main.c", "scan.o"],
                 ["g++", "-x", "c++", "-Wall", "-Wextra", "-Werror", "-Wpedantic", "-c", "-o",
                  "main_cxx.o", "main.c"],
                 ["g++", "-o", "program_cxx", "main_cxx.o", "scan.o"]]
        for step in steps:
            _, error = run(step, work)
            if error:
                return [f"header: {error}"]
        failures = []
        for program in ("./program", "./program_cxx"):
            r, error = run([program], work)
            if error or r.stdout != b"3 tokens, 2 words, NUMBER is 2\n":
                failures.append(f"header {program}: {error or r.stdout!r}")
        return failures


def main():
    failures = run_in_parallel(check_form, [(form,) for form in FORMS]) + check_header()
    return report(f"reentrant scanners in {len(FORMS)} forms and a reentrant header, "
                  f"{len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
