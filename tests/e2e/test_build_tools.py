"""Scanners as build tools and parsers use them: the lex probe of autoconf (AC_PROG_LEX) compiles
and links as C and C++ with a yywrap() of its own and REJECT without -r, and -f names the rule
that rejects; the command lines that projects' build files give (values as the next argument,
long options, %option words as --word and --noword, standard input as -); the -H header of a
prefixed scanner with the parser bridge declares the scanner's own names only, so that a parser
with a yylex of its own includes it, in C and in C++; a specification's YY_DECL reaches the
header, and YY_NO_YYLEX_DECLARATION leaves yylex to the program; --main gives a scanner that is
a program of its own.

Arguments: path to qarn, source directory, sanitize (0 or 1)."""
import os
import subprocess
import sys
import tempfile

from e2e_common import C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, sanitize

STRICT = ["-Wpedantic", "-Wshadow", "-Wconversion"]
CC = ["cc"] + C99_FLAGS + STRICT + (SANITIZE_FLAGS if sanitize else [])
CXX = ["g++", "-x", "c++", "-Wall", "-Wextra", "-Werror"] + STRICT + \
    (SANITIZE_FLAGS if sanitize else [])

# The probe as autoconf's AC_PROG_LEX writes it.
LEX_PROBE = r"""%{
#ifdef __cplusplus
extern "C"
#endif
int yywrap(void);
%}
%%
a { ECHO; }
b { REJECT; }
c { yymore (); }
d { yyless (1); }
e { /* IRIX 6.5 flex 2.5.4 underquotes its yyless argument.  */
#ifdef __cplusplus
    yyless ((yyinput () != 0));
#else
    yyless ((input () != 0));
#endif
  }
f { unput (yytext[0]); }
. { BEGIN INITIAL; }
%%
#ifdef YYTEXT_POINTER
extern char *yytext;
#endif
int
yywrap (void)
{
  return 1;
}
int
main (void)
{
  return ! yylex ();
}
"""

BRIDGE_SPEC = r"""%{
#include "parser.h"
%}
%option reentrant bison-bridge bison-locations noyywrap
%option extra-type="struct state *"
%x QUOTED
%%
[0-9]+  { yylval->number = atoi(yytext); yylloc->column = yyextra->column; return NUMBER; }
\"      { BEGIN(QUOTED); }
<QUOTED>[^"]*\" { BEGIN(INITIAL); return STRING; }
.|\n    { ++yyextra->column; }
%%
"""

PARSER_H = r"""#include <stdlib.h>
typedef union { int number; } YYSTYPE;
typedef struct { int column; } YYLTYPE;
struct state { int column; };
enum { NUMBER = 258, STRING };
"""

# A parser's file: its own yylex, which calls the scanner's by its prefixed name, as jq's does.
PARSER_C = r"""#include <stdio.h>
#include "parser.h"
#include "lexer.h"

static int yylex(YYSTYPE *value, YYLTYPE *where, yyscan_t scanner)
{
    return calclex(value, where, scanner);
}

int main(void)
{
    struct state state = {0};
    yyscan_t scanner;
    YYSTYPE value;
    YYLTYPE where;
    int token;
    if (calclex_init_extra(&state, &scanner) != 0)
        return 1;
    calc_scan_string("a 12 \"q\" 7", scanner);
    while ((token = yylex(&value, &where, scanner)) != 0)
        printf("%d:%d ", token, token == NUMBER ? value.number : 0);
    printf("column %d, QUOTED %d\n", calcget_extra(scanner)->column, QUOTED);
    return calclex_destroy(scanner);
}
"""

DECL_SPEC = r"""%{
#define YY_DECL int next_word(int *length)
%}
%option noyywrap
%%
[a-z]+  { *length = yyleng; return 1; }
.|\n    ;
%%
"""

DECL_MAIN = r"""#include <stdio.h>
#include "words.h"

int main(void)
{
    int length = 0, words = 0;
    yy_scan_string("one three");
    while (next_word(&length) != 0)
        words += length;
    printf("%d\n", words);
    return yylex_destroy();
}
"""


def run(command, work, stdin=None):
    r = subprocess.run(command, cwd=work, env=RUN_ENV, capture_output=True, input=stdin)
    return r.returncode, r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")


def write(work, name, text):
    path = os.path.join(work, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def steps(work, commands):
    """Runs each command; returns the first failure's text, or None."""
    for command in commands:
        status, _, err = run(command, work)
        if status != 0:
            return f"{' '.join(command)}: status {status}: {err[:2000]}"
    return None


def check_lex_probe(work):
    write(work, "conftest.l", LEX_PROBE)
    failures = []
    error = steps(work, [[qarn, "conftest.l"], CC[:1] + ["-o", "conftest", "lexyy.c"],
                         CC[:1] + ["-DYYTEXT_POINTER=1", "-c", "-o", "/dev/null", "lexyy.c"],
                         ["g++", "-x", "c++", "-o", "conftest_cxx", "lexyy.c"]])
    if error:
        failures.append(f"lex probe: {error}")
    status, _, err = run([qarn, "-f", "conftest.l"], work)
    expected = "qarn: REJECT in the rule at line 9 (b) needs the compressed tables: -f, -F and -D " \
               "cannot reject\n"
    if status != 1 or err != expected:
        failures.append(f"lex probe under -f: status {status}, {err!r}")
    return failures


def check_command_lines(work):
    """The build files' own command lines, each followed by a compile of what it wrote."""
    write(work, "src/lexer.l", BRIDGE_SPEC)
    write(work, "src/parser.h", PARSER_H)
    failures = []
    cases = [
        ([qarn, "-o", "src/lexer.c", "--header-file=src/lexer.h", "src/lexer.l"], "src/lexer.c"),
        ([qarn, "-P", "pcap_", "--header-file=scanner.h", "--nounput", "-o", "scanner.c",
          "src/lexer.l"], "scanner.c"),
        ([qarn, "--nounistd", "--noline", "--outfile=plain.c", "--prefix", "cfg", "-"], "plain.c"),
    ]
    with open(os.path.join(work, "src/lexer.l"), "rb") as f:
        spec = f.read()
    for command, output in cases:
        status, _, err = run(command, work, stdin=spec)
        if status != 0:
            failures.append(f"{' '.join(command[1:])}: status {status}, {err!r}")
            continue
        error = steps(work, [CC + ["-Isrc", "-c", "-o", "/dev/null", output]])
        if error:
            failures.append(error)
    with open(os.path.join(work, "plain.c")) as f:
        plain = f.read()
    if "#line" in plain or "cfglex" not in plain:
        failures.append("--noline --prefix cfg: line directives or no prefix in plain.c")
    return failures


def check_bridge_header(work):
    """The parser's file compiles with the header as C and as C++ and links with the scanner."""
    write(work, "lexer.l", BRIDGE_SPEC.replace("%option reentrant", '%option prefix="calc" reentrant'))
    write(work, "parser.h", PARSER_H)
    write(work, "parser.c", PARSER_C)
    failures = []
    error = steps(work, [[qarn, "-o", "lexer.c", "--header-file=lexer.h", "lexer.l"],
                         CC + ["-c", "lexer.c"], CC + ["-o", "parser", "parser.c", "lexer.o"],
                         CXX + ["-c", "-o", "parser_cxx.o", "parser.c"],
                         ["g++"] + (SANITIZE_FLAGS if sanitize else []) +
                         ["-o", "parser_cxx", "parser_cxx.o", "lexer.o"]])
    if error:
        return [f"bridge header: {error}"]
    with open(os.path.join(work, "lexer.h")) as f:
        header = f.read()
    for wanted in ("int calclex(YYSTYPE *yylval_param, YYLTYPE *yylloc_param, yyscan_t yyscanner);",
                   "#define YY_EXTRA_TYPE struct state *", "YYSTYPE *calcget_lval(yyscan_t"):
        if wanted not in header:
            failures.append(f"bridge header lacks {wanted!r}")
    if "#define yy" in header:
        failures.append("bridge header renames the yy names of the file that includes it")
    for program in ("parser", "parser_cxx"):
        status, out, err = run([os.path.join(work, program)], work)
        if status != 0 or out != "258:12 259:0 258:7 column 4, QUOTED 2\n":
            failures.append(f"bridge header {program}: status {status}, {out!r}, {err!r}")
    return failures


def check_decl_header(work):
    """A specification's YY_DECL is the header's declaration of the scanning routine."""
    write(work, "words.l", DECL_SPEC)
    write(work, "main.c", DECL_MAIN)
    write(work, "own.c", '#define YY_NO_YYLEX_DECLARATION\n#include "words.h"\n'
                         'int next_word(int *length);\n')
    error = steps(work, [[qarn, "-Hwords.h", "-owords.c", "words.l"],
                         CC + ["-o", "words", "main.c", "words.c"],
                         CXX + ["-c", "-o", "/dev/null", "main.c"],
                         CC + ["-c", "-o", "/dev/null", "own.c"]])
    if error:
        return [f"YY_DECL header: {error}"]
    status, out, err = run([os.path.join(work, "words")], work)
    if status != 0 or out != "8\n":
        return [f"YY_DECL header: status {status}, {out!r}, {err!r}"]
    return []


def check_main(work):
    """%option main (here --main) gives a program that scans its standard input, in both forms."""
    write(work, "echo.l", "%%\n[a-z]+\tprintf(\"<%s>\", yytext);\n")
    failures = []
    for form in ([], ["-R"], ["-D", "-R"]):
        error = steps(work, [[qarn, "--main"] + form + ["echo.l"], CC + ["-o", "echo", "lexyy.c"]])
        if error:
            failures.append(f"--main {form}: {error}")
            continue
        status, out, err = run([os.path.join(work, "echo")], work, stdin=b"ab, cd\n")
        if status != 0 or out != "<ab>, <cd>\n":
            failures.append(f"--main {form}: status {status}, {out!r}, {err!r}")
    return failures


def main():
    failures = []
    for check in (check_lex_probe, check_command_lines, check_bridge_header, check_decl_header,
                  check_main):
        with tempfile.TemporaryDirectory() as work:
            failures += check(work)
    return report(f"lex probe, build command lines and parser headers, {len(failures)} failures",
                  failures)


if __name__ == "__main__":
    sys.exit(main())
