"""Robustness of qarn on malformed and odd specifications: a seeded, deterministic generator makes
specifications (mutated fixtures and scanner/scanner.l, and built cases: deep nesting, very long
names, definitions and classes, undefined names, NUL and high bytes, long start-condition lists,
thousands of rules, huge repetition counts, CRLF line ends, unbalanced brackets, quotes and
braces, token soup), runs qarn -t on each in every table form (and one rarer option pairing, or
a read through a pipe that delivers the text in pieces), and checks that every run ends as
documented: no signal, no hang, exit status 0 for an accepted run and 1 after
"Syntax error at line N:  ..." lines, one "qarn: ..." line or one of the specification scanner's
engine messages, nothing else on standard error but the -T traces, the -v report and the
old-style-command warning, no temporary file left behind, whatever ended the run, and a
generated file that reaches the skeleton's end exactly when the run was accepted. Accepted
cases whose actions are known to be valid C are compiled as well (a sample).

Arguments: path to qarn, source directory, sanitize flag (0 or 1). For runs at a larger scale by
hand: --seed N, --cases N (mutated cases), --compile N (compiles at most), --jobs N, --save DIR
(every failing specification is written there), --only NAME (cases whose name contains NAME).
"""
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import time

qarn = os.path.abspath(sys.argv[1])
source_dir = os.path.abspath(sys.argv[2])
sanitize = len(sys.argv) > 3 and sys.argv[3] in ("1", "ON", "TRUE", "true")


def option(name, default):
    if name in sys.argv:
        return type(default)(sys.argv[sys.argv.index(name) + 1])
    return default


SEED = option("--seed", 20261231)
# The sanitizer-built qarn is several times slower; fewer mutated cases keep the test short.
MUTATED_CASES = option("--cases", 300 if sanitize else 600)
COMPILE_LIMIT = option("--compile", 40)
JOBS = option("--jobs", min(8, os.cpu_count() or 2))
SAVE_DIR = option("--save", "")
ONLY = option("--only", "")
# A hang detector, not a speed test: the slowest built case takes a few seconds under the
# sanitizers.
RUN_TIMEOUT = 20

OPTION_SETS = [[], ["-f"], ["-F"], ["-D"], ["-c"], ["-cem"], ["-r"], ["-i"], ["-T", "-v"]]
# One more run per case, the combination turning with the case number: the rarer pairings, and
# the specification read from standard input (STDIN) through a pipe that delivers it in pieces.
STDIN = "<stdin>"
EXTRA_OPTION_SETS = [["-i", "-c"], ["-i", "-f"], ["-i", "-F"], ["-r", "-i"], ["-cm"], ["-ce"],
                     ["-cfe"], ["-cFe"], ["-s", "-L"], ["-d", "-I"], ["-r", "-T"], ["-F", "-T"],
                     ["-f", "-v"], ["-c", "-T"], [STDIN], [STDIN, "-F"]]
CC_FLAGS = ["-std=c99", "-Wall", "-Wextra", "-Werror", "-c", "-o", "/dev/null", "-x", "c", "-"]

SYNTAX_MESSAGES = {
    "illegal character", "incomplete name definition", "indented code found outside of action",
    "undefined {name}", "bad start condition name", "missing quote", "bad character inside {}'s",
    "missing }", "bad name in {}'s", "name defined twice", "escape sequence for null not allowed",
    "unknown error processing section 1", "bad start condition list", "unrecognized rule",
    "undeclared start condition", "trailing context used twice", "illegal trailing context",
    "bad iteration values", "null in rule",
    "negative range in character class",
    # qarn's own refusals of what the 7-bit, 511-character design cannot hold.
    "character above 127 not allowed", "escape sequence above 127 not allowed", "name too long",
    "definition refers to itself", "unterminated action", "unterminated code block",
    "unterminated comment",
    "repetition count above 32767 not allowed",
    # POSIX classes, and the escapes and characters of -8 and -U.
    "unknown POSIX class name inside [: :]", "a set cannot end a range in a character class",
    "escape sequence above 255 not allowed", "NUL in a pattern is not supported with -D",
    "NUL in a pattern is not supported with -U", "malformed UTF-8 character in pattern",
    "\\u{...} takes 1 to 6 hex digits", "\\u{...} is not a Unicode scalar value",
    "unknown Unicode property in \\p{...}",
    "a range in a character class mixes a byte and a character",
    "a negated character class cannot hold a byte",
    # <<EOF>> rules.
    "all start conditions already have <<EOF>> rules",
    # Start-condition scopes.
    "} closes no start-condition scope", "start-condition scope not closed",
    "unterminated %top block",
    # What the specification scanner cannot read, named for what it is.
    "unbalanced parenthesis: ) without (", "unbalanced parenthesis: ( without )",
    "missing newline at the end of the file",
}
FATAL_MESSAGES = [
    r"fatal parse error at line \d+", r"input rules are too complicated \(>= \d+ NFA states\)",
    r"start condition .* declared twice",
    # An action that names REJECT under -f, -F or -D.
    r"REJECT in the rule at line \d+ .* needs the compressed tables: -f, -F and -D cannot reject",
]
# The specification scanner's engine ends the process itself, without the "qarn: " prefix. A
# character it has no rule for is a syntax error ("unexpected character"), never a jam.
ENGINE_MESSAGES = ["no match in qarn scanner - possible NULL in input"]

STATS_LINES = [
    r"qarn usage statistics:", r"  started at .{24}, finished at .{24}",
    r"  \d+/\d+ NFA states", r"  \d+/\d+ DFA states \(\d+ words\)", r"  \d+ rules",
    r"  \d+/\d+ start conditions", r"  \d+ epsilon states, \d+ double epsilon states",
    # The storage count is the end of the newest class minus 1: -1 when the only class is empty.
    r"  (no character classes|"
    r"\d+/\d+ character classes needed -?\d+/\d+ words of storage, \d+ reused)",
    r"  \d+ state/nextstate pairs created", r"  \d+/\d+ unique/duplicate transitions",
]
STATS_TAIL = [
    r"  \d+ table entries", r"  \d+ direct-coded moves \(bytes that move a state\)",
    r"  \d+/\d+ base/def entries created",
    r"  \d+/\d+ \(peak \d+\) nxt/chk entries created",
    r"  \d+/\d+ \(peak \d+\) template nxt/chk entries created", r"  \d+ empty table entries",
    r"  \d+ protos created", r"  \d+ templates created, \d+ uses",
    r"  \d+/(127|255|256) equivalence classes created",
    r"  \d+/(127|255|256) meta-equivalence classes created",
    r"  \d+ \(\d+ saved\) hash collisions, \d+ DFAs equal", r"  \d+ sets of reallocations needed",
    r"  \d+ total table entries needed",
]
# Everything -T prints after the token trace: the NFA dump, the DFA dump, the accepting sets and
# the class maps. Negative numbers appear only where a value may be negative (labels, accepting
# markers); a count or state number that wrapped would not match.
DUMP_LINE = re.compile("|".join([
    r"", r"\*{10} beginning dump of nfa with start state \d+", r"\*{10} end of dump",
    r"state # +\d+\t *-?\d+: +\d+, +\d+(  \[\d+\])?", r"DFA Dump:", r"state # \d+:",
    r"\t\d+\t\d+", r"state # \d+ accepts: \[-?\d+\](, \[-?\d+\])*", r"Equivalence Classes:",
    r"((\^[@-_]| [ -~]|\\[23][0-7][0-7]|\\0) = \d+ *\t)+", r"Meta-Equivalence Classes:", r"\d+ = \d+",
]))
RESERVED_NAME = re.compile(r"start condition name \S+ is reserved")
# Messages that name what they refuse.
NAMED_MESSAGE = re.compile(r"multiple <<EOF>> rules for start condition \S+|unrecognized %option: \S+|"
                           r"%option \S+ is not supported by qarn|"
                           r"unexpected character '(.|\\n|\\x[0-9a-f]{2})'")
SYNTAX_ERROR = re.compile(r"Syntax error at line (-?\d+):  ([^\n]*)\n")
# The matched text ends with its newline; a "%" alone on its line takes the next line with it.
OLD_STYLE = re.compile(r"old-style lex command at line (-?\d+) ignored:\n\t%\n?[^\n]*\n")
# Warnings about the specification, each with the lines that explain it (indented by a tab).
WARNING = re.compile(r"Warning(?: at line (-?\d+))?:  [^\n]*\n(?:\t[^\n]*\n)*")


# ---------------------------------------------------------------------------------------------
# The cases. Each is (name, specification bytes, compile): compile is set when the actions are
# valid C whatever the patterns do, so an accepted run must give a scanner that compiles.

def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def fixture_bases():
    """(name, text, compiles): the fixtures whose actions compile in every table form (those
    that need -r, -R or -l do not), and scanner.l, whose actions are comments."""
    root = os.path.join(source_dir, "tests", "e2e")
    bases = []
    for name in sorted(os.listdir(root)):
        folder = os.path.join(root, name)
        if os.path.exists(os.path.join(folder, "rules.l")):
            flags = os.path.join(folder, "flags")
            given = read_bytes(flags).decode().split() if os.path.exists(flags) else []
            needs_flag = any(flag in given for flag in ("-r", "-R", "-l"))
            bases.append((name, read_bytes(os.path.join(folder, "rules.l")), not needs_flag))
    path = os.path.join(source_dir, "scanner", "scanner.l")
    bases.append(("scanner.l", read_bytes(path), False))
    return bases


def rules(*lines, section1=b"", section3=b""):
    return section1 + b"%%\n" + b"".join(line + b"\n" for line in lines) + b"%%\n" + section3


def built_cases():
    """Odd specifications made on purpose, one behaviour each."""
    names = [b"S%d" % i for i in range(100)]
    cases = [
        ("empty file", b"", True), ("only %%", b"%%", True), ("only %% line", b"%%\n", True),
        ("two %% lines", b"%%\n%%\n", True), ("newline only", b"\n", True),
        ("lone percent", b"%", True), ("lone percent line", b"%\n%%\n", True),
        ("rule without newline", b"%%\na\t;", True), ("pattern at end", b"%%\nab", True),
        ("error at end", b"%%\nab)", True),
        ("nested 200", rules(b"(" * 200 + b"a" + b")" * 200 + b"\t;"), True),
        ("nested 140", rules(b"(" * 140 + b"a" + b")" * 140 + b"\t;"), True),
        ("open 200", rules(b"(" * 200 + b"a\t;"), True),
        ("close 200", rules(b"a" + b")" * 200 + b"\t;"), True),
        ("alternation 2000", rules(b"|".join(b"k%d" % i for i in range(2000)) + b"\t;"), True),
        ("rules 2000", rules(*[b"kw%d\t;" % i for i in range(2000)]), True),
        ("rules 2000 classes", rules(*[b"[a-%c]%d\t;" % (97 + i % 26, i) for i in range(2000)]),
         True),
        ("start conditions 100",
         rules(b"<" + b",".join(names) + b">a\t;", b"<" + b",".join(names[:50]) + b">^b\t;",
               section1=b"%s " + b" ".join(names[:50]) + b"\n%x " + b" ".join(names[50:]) + b"\n"),
         True),
        ("start condition named 200 times",
         rules(b"<" + b",".join([b"A"] * 200) + b">a\t;", b"<A,B," * 1 + b"A>b\t;",
               section1=b"%s A\n%x B\n"), True),
        ("start conditions 1000", rules(b"x\t;", section1=b"%s " + b" ".join(
            b"C%d" % i for i in range(1000)) + b"\n"), True),
        ("start condition list without end", rules(b"<" + b",".join(names)), True),
        ("declared twice", b"%s A\n%x A\n%%\na\t;\n", True),
        ("start conditions 3000", rules(b"x\t;", b"<C2999>y\t;", section1=b"%s " + b" ".join(
            b"C%d" % i for i in range(3000)) + b"\n"), True),
        ("start conditions 16000", rules(b"x\t;", section1=b"%x " + b" ".join(
            b"C%d" % i for i in range(16000)) + b"\n"), True),
        ("line numbers beyond 16 bits", b"%%\n" + b"\n" * 40000 + b"a)\t;\nb\t;\n", True),
        ("line directives beyond 16 bits", b"%%\n" + b"\n" * 40000 + b"b\t;\n", True),
        ("same rule 5000 times", rules(*[b"a\t;"] * 5000), True),
        ("definitions 5000", rules(b"{D4999}\t;", section1=b"".join(
            b"D%d x%d\n" % (i, i) for i in range(5000))), True),
        ("rules 6000 words", rules(*[b"k%dx%d\t;" % (i, i * 7) for i in range(6000)]),
         True),
        ("dfa 32768 states", rules(b"(a|b)*a(a|b){14}\t;"), True),
        ("full classes", rules(b"[\\001-\\177]\t;", b"[^\\001-\\177]\t;", b"[^\\n]+\t;"), True),
    ]
    for length in (500, 510, 511, 512, 1000, 5000):
        name = b"n" * length
        cases += [
            ("name %d" % length, rules(b"{%s}\t;" % name, section1=name + b" [ab]\n"), True),
            ("definition %d" % length, rules(b"{D}\t;", b"{D}x{D}\t;",
                                             section1=b"D " + b"a" * length + b"\n"), True),
            ("class %d" % length, rules(b"[" + b"ab" * (length // 2) + b"]\t;",
                                        b"[" + b"ab" * (length // 2) + b"]x\t;"), True),
            ("range class %d" % length, rules(b"[" + b"a-z" * (length // 3) + b"]\t;"), True),
            ("string %d" % length, rules(b'"' + b"q" * length + b'"\t;'), True),
            ("start condition name %d" % length,
             rules(b"<%s>a\t;" % name, section1=b"%s " + name + b"\n"), True),
            ("action %d" % length, rules(b"a\t{" + b" " * length + b"}"), True),
            ("indented line %d" % length, b" " + b"i" * length + b"\n%%\n", False),
            ("section 3 line %d" % length, rules(b"a\t;", section3=b"/" * length + b"\n"), True),
        ]
    cases += [
        ("undefined names", rules(b"{foo}\t;", b"{bar}+\t;", b"a{x}\t;", b"a{x y}\t;"), True),
        ("self reference", rules(b"{A}\t;", section1=b"A {A}\n"), True),
        ("growing self reference", rules(b"{A}\t;", section1=b"A ({A}|x)\n"), True),
        ("mutual reference", rules(b"{A}\t;", section1=b"A {B}\nB {A}\n"), True),
        # The definition pushed back in front of a token at the front of the buffer moves the
        # buffer's contents to its top; the input has already ended, and must not be read again.
        ("end of input after a push-back", b"D abcdefghij\n%%\n" + b"a\t;\n" * 124 + b"{D}",
         False),
        ("definition chain", rules(b"{D9}\t;", section1=b"D0 ab\n" + b"".join(
            b"D%d {D%d}{D%d}\n" % (i, i - 1, i - 1) for i in range(1, 10))), True),
        ("name defined twice", rules(b"{D}\t;", section1=b"D a\nD b\n"), True),
        ("incomplete definition", rules(b"a\t;", section1=b"D\nE   \n"), True),
        ("repetition 32767", rules(b"a{32767}\t;"), True),
        ("repetition 32768", rules(b"a{32768}\t;"), True),
        ("repetition huge", rules(b"a{99999999999999999999}\t;"), True),
        ("repetition range huge", rules(b"a{1,32767}\t;"), True),
        ("repetition 30000", rules(b"a{30000}\t;"), True),
        ("repetition nested", rules(b"(a{100}){100}\t;"), True),
        ("repetition stacked", rules(b"a{5}{5}{5}{5}{5}{5}{5}\t;"), True),
        ("repetition of alternation", rules(b"(a|b){10}{10}\t;"), True),
        ("repetition bounds", rules(b"a{0}\t;", b"a{0,}\t;", b"a{0,2}\t;", b"a{3,2}\t;",
                                    b"a{2,}\t;", b"a{,2}\t;", b"a{2,3,4}\t;"), True),
        ("repetition unclosed", rules(b"a{2\t;", b"a{2,\t;", b"a{", b"b{3,4"), True),
        ("dfa 2000 states", rules(b"(a|b)*a(a|b){10}\t;"), True),
        ("dfa 4000 states", rules(b"(a|b|c)*a(a|b|c){7}\t;"), True),
        ("classes 300", rules(*[b"[%c-%c]x%d\t;" % (33 + i % 90, 33 + i % 90 + i % 5, i)
                                for i in range(300)]), True),
        ("trailing context", rules(b"a/b/c\t;", b"a$$\t;", b"^^a\t;", b"a*/b*\t;", b"a/b$\t;",
                                   b'""/a\t;', b"a/\t;", b"/a\t;", b"$\t;", b"^\t;", b"^$\t;"),
         True),
        ("trailing context inside groups", rules(b"(a/b){2}\t;", b"(c/d)*\t;", b"(e|f/g)\t;",
                                                 b"((h/i))+/j\t;", b"(k/l)$\t;"), True),
        ("classes", rules(b"[]\t;", b"[^]\t;", b"[\\]\t;", b"[a-]\t;", b"[-a]\t;", b"[z-a]\t;",
                          b"[\\0]\t;", b"[^\\n]\t;", b"[^-]\t;", b"[\\]]\t;", b"[[]\t;", b"[a\t;",
                          b"[^\t;", b"[a-\\177]\t;"), True),
        ("empty patterns", rules(b'""\t;', b"()\t;", b"(|)\t;", b"a||b\t;", b"|a\t;", b"a|\t;",
                                 b"*a\t;", b"a**\t;", b"?\t;", b"+\t;"), True),
        ("escapes", rules(b"\\0\t;", b"\\00\t;", b"\\0400\t;", b"\\0377\t;", b"\\0200\t;",
                          b"\\0177\t;", b"\\09\t;", b"\\08\t;", b"\\\t;", b'"\\0"\t;'), True),
        ("fall through at end", rules(b"a\t|"), True),
        # A rule that ends in '$' is completed before its "|" action is read; the fall-through
        # into the next rule (and its trailing-context cut) must still be marked.
        ("fall through after $", rules(b"a$\t|", b"bb/c\t;", b"d$\t|", b"e\t;"), True),
        ("fall through only", rules(b"a\t|", b"b\t|"), True),
        ("unbalanced action braces", rules(b"a\t{ { {", b"b\t;"), False),
        ("extra action brace", rules(b"a\t{ } }", b"b\t;"), False),
        ("comment in action unclosed", rules(b"a\t/* never closed", b"b\t;"), False),
        ("string in action unclosed", rules(b'a\t"never closed', b"b\t;"), False),
        ("block action unclosed", b"%%\na\t%{ x = 1;\n", False),
        ("code block unclosed", b"%{\nint x;\n", True),
        ("code block unclosed no newline", b"%{\nint x;", True),
        ("comment unclosed", b"/* comment\n%%\na\t;\n", False),
        ("rules comment unclosed", b"%%\n/* comment\na\t;\n", False),
        ("quote unclosed", rules(b'"abc\t;', b'"\t;'), True),
        ("start condition list unclosed", b"%s A\n%%\n<A\na\t;\n", True),
        ("start condition list bad", rules(b"<>a\t;", b"<,>a\t;", b"<A,>a\t;", b"<1>a\t;",
                                           b"<A>>a\t;", section1=b"%s A\n"), True),
        ("declarations bad", b"%s\n%x \n%s A B\n%S C\n%Start D\n%X 1\n%a old\n%%\na\t;\n", True),
        ("old-style commands", b"%p 3000\n%e 100\n%\n%%\na\t;\n", True),
        ("indented code in rules", b"%%\n  int x;\n\ta\t;\n  /* c */ int y;\n", False),
        ("prolog only", b"%%\n  int x;\n", False),
        ("prolog at end", b"%%\n  int x;", False),
        ("nul in section 1", b"a\x00b\n%%\na\t;\n", True),
        ("nul in pattern", rules(b"a\x00b\t;"), True),
        ("nul in action", rules(b"a\t{ \x00 }"), True),
        ("nul in section 3", rules(b"a\t;", section3=b"int x;\x00\x00 int y;\n"), False),
        ("high bytes in section 1", b"D \x80\xff\n\xe9t\xe9 x\n%%\na\t;\n", True),
        ("high bytes in patterns", rules(b"\xc3\xa9\t;", b"[\x80-\xff]\t;", b'"\xff"\t;',
                                         b"\\\xff\t;"), True),
        ("high bytes in action", rules(b"a\t{ /* \xff\xfe */ }",
                                         b'b\t{ fputs("\x80", yyout); }'), True),
        ("high bytes in section 3", rules(b"a\t;", section3=b"/* \x80\xff */\n"), True),
        ("control bytes", rules(b"\x01\x02\x7f\t;", b"[\x01-\x1f]\t;", b"\x1b\t;"), True),
        ("carriage returns only", b"%%\ra\t;\r%%\r", True),
        ("crlf rules", b"%%\r\na\t;\r\n[bc]+\t{ }\r\n%%\r\n", True),
        ("form feed and vertical tab", rules(b"a\x0c;", b"\x0bb\t;"), True),
        ("many sections", b"%%\na\t;\n%%\n%%\n%%\n", False),
        ("section marker with text", b"%% text\na\t;\n%% more\nint x;\n", False),
    ]
    return cases


def crlf(text):
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


SPECIAL_BYTES = b'{}[]()"\'%<>/\\^$|*+?.,-\n\t 0123456789'
INSERTS = [b"{", b"}", b"[", b"]", b"(", b")", b'"', b"'", b"%%\n", b"%{", b"%}", b"<", b">",
           b"/*", b"*/", b"\\", b"^", b"$", b"|", b"{99999}", b"{0,}", b"{3,2}", b"{2,5}",
           b"{D}", b"{undefined}", b"\n", b"\t", b"\r\n", b"\x00", b"\x80", b"\xff", b"\\0",
           b"%s X\n", b"%x Y Z\n", b"<X>", b"<INITIAL,Y>", b"(" * 200, b")" * 50, b"a" * 600,
           b"[" + b"x" * 700 + b"]", b"\t|\n", b"\t%{\n", b"\n%}\n", b"/", b"{1,32767}"]


def mutate(text, rng, safe):
    """One random change. With safe set, only the pattern of a rule line changes, by characters
    that cannot move the boundary between pattern and action, so that the actions stay C."""
    if safe:
        lines = text.split(b"\n")
        start = lines.index(b"%%") + 1 if b"%%" in lines else len(lines)
        # Blanks, quotes and backslashes in a pattern could end it early once a character near
        # them changes, so such patterns are left alone.
        candidates = [i for i in range(start, len(lines))
                      if lines[i][:1] not in (b"", b" ", b"\t", b"%") and b"\t" in lines[i]
                      and not any(c in b' "\\' for c in lines[i].split(b"\t", 1)[0])]
        if not candidates:
            return text
        i = rng.choice(candidates)
        pattern, action = lines[i].split(b"\t", 1)
        alphabet = b"()*+?|.^$/-]abcxyz019"
        original = pattern
        pos = rng.randrange(len(pattern) + 1)
        kind = rng.randrange(3)
        if kind == 0 and pattern:
            pattern = pattern[:pos] + pattern[pos + 1:]
        else:
            byte = bytes([rng.choice(alphabet)])
            pattern = pattern[:pos] + byte + pattern[pos + (kind == 1):]
        if b"/*" in pattern:  # a comment, not a pattern, at the start of a line
            pattern = original
        lines[i] = pattern + b"\t" + action
        return b"\n".join(lines)
    kind = rng.randrange(10)
    n = len(text)
    pos = rng.randrange(n + 1)
    if kind == 0 and n:  # one byte replaced
        pool = rng.choice([SPECIAL_BYTES, bytes(range(256)), b"\x00\x80\xff\xe9"])
        return text[:pos] + bytes([rng.choice(pool)]) + text[pos + 1:]
    if kind == 1:  # a few bytes deleted
        return text[:pos] + text[pos + rng.randint(1, 8):]
    if kind == 2:  # a token or an oddity inserted
        return text[:pos] + rng.choice(INSERTS) + text[pos:]
    if kind == 3:  # cut anywhere
        return text[:pos]
    if kind == 4:  # cut right after a token of some kind
        token = bytes([rng.choice(SPECIAL_BYTES)])
        places = [m.end() for m in re.finditer(re.escape(token), text)]
        return text[:rng.choice(places)] if places else text[:pos]
    lines = text.split(b"\n")
    i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
    if kind == 5:  # a line deleted
        del lines[i]
    elif kind == 6:  # a line duplicated
        lines.insert(i, lines[i])
    elif kind == 7:  # two lines swapped
        lines[i], lines[j] = lines[j], lines[i]
    elif kind == 8:  # a line repeated many times
        lines[i:i + 1] = [lines[i]] * rng.choice([50, 300])
    else:
        return crlf(text)
    return b"\n".join(lines)


def random_pattern(rng, clean, depth=0):
    """A random pattern of the rule syntax; unless clean, now and then with a stray or broken
    token. Never a blank, a quote left open or a backslash at its end, so the action after it
    stays its own."""
    atoms = [b"a", b"b", b"x", b"0", b".", b"[a-c]", b"[^a]", b"[xy0-9]", b'"ab"', b"\\n",
             b"\\t", b"\\0101", b"{D}", b"{E}", b"{G}"]
    broken = [b"{H}", b"[]", b"\\.", b"(", b")", b"|", b"{2", b"[z-a]", b"\\\\", b"\\0", b"\xe9",
              b"]"]
    if depth > 3 or rng.random() < 0.3:
        return rng.choice(atoms if clean or rng.random() < 0.9 else broken)
    parts = [random_pattern(rng, clean, depth + 1) for _ in range(rng.randint(1, 3))]
    text = b"|".join(parts) if rng.random() < 0.3 else b"".join(parts)
    if rng.random() < 0.5:
        text = b"(" + text + b")"
    if rng.random() < 0.4:
        counts = [b"*", b"+", b"?", b"{2}", b"{1,3}", b"{2,}", b"{0}", b"{0,2}", b"{0,}"]
        text += rng.choice(counts if clean else counts + [b"{4,1}", b"{3,1}"])
    return text


def random_spec(rng):
    """Random rules over every pattern form, prefix, trailing context and action form, with
    the section-1 pieces the scanner copies; most of them free of errors, so that they reach
    the tables."""
    clean = rng.random() < 0.7
    section1 = b"D [0-9]\nE {D}+\nF [a-z]{2}\nG ({E}|{F})\n%s A B\n%x X\n" + b"".join(
        rng.sample([b"%%{\nint seen_%d;\n%%}\n" % rng.randrange(99), b"#define Z 1\n",
                    b"/* a comment\n * on two lines */\n", b" int other;\n", b"%s C\n"],
                   rng.randint(0, 3)))
    lines = [rng.choice([b"", b"/* before the first rule */", b"  /* indented */"])]
    for _ in range(rng.randint(1, 12)):
        prefixes = [b"", b"", b"^", b"<A>", b"<X,B>", b"<X>^", b"<INITIAL,X>"]
        suffixes = [b"", b"", b"", b"$", b"/b", b"/(a|bc)"]
        prefix = rng.choice(prefixes if clean else prefixes + [b"<Q>", b"<C>"])
        suffix = rng.choice(suffixes if clean else suffixes + [b"/x+"])
        # Long nested patterns can make DFAs of a hundred thousand states, whose packing (with
        # -c above all) takes minutes: a speed matter, kept out of this test.
        pattern = random_pattern(rng, clean)
        while len(pattern) > 30:
            pattern = random_pattern(rng, clean)
        if clean and suffix[:1] == b"/" and rng.random() < 0.7:
            pattern = b"ab"  # a fixed-length head, which a variable trailing part needs
        action = rng.choice([b";", b"{ }", b"{ if (yyleng) { } }", b"|", b"%{\n;\n%}"])
        lines.append(prefix + pattern + suffix + b"\t" + action)
    lines.append(b"\\n\t;")
    return rules(*lines, section1=section1,
                 section3=rng.choice([b"", b"int helper(void) { return 0; }\n"]))


SOUP = [b"a", b"b", b"xyz", b"0", b"9", b"A", b"INITIAL", b"S", b"X", b"<", b">", b",", b"{",
        b"}", b"{D}", b"{2}", b"{1,}", b"{,}", b'"', b"[", b"]", b"^", b"-", b"\\", b"\\0",
        b"\\n", b"|", b"/", b"$", b"*", b"+", b"?", b".", b"(", b")", b" ", b"\t", b"%{", b"%}",
        b"%%", b"%s", b"%x", b"/*", b"*/", b"'", b";", b"\n", b"\r", b"\x7f", b"\xa0"]


def token_soup(rng):
    """Lines of random tokens of the specification language in all three sections."""
    def line():
        return b"".join(rng.choice(SOUP) for _ in range(rng.randint(0, 12)))
    section1 = b"".join(line() + b"\n" for _ in range(rng.randint(0, 4)))
    section2 = b"".join(line() + b"\n" for _ in range(rng.randint(0, 10)))
    return rng.choice([b"", b"D [ab]\n", b"%s S\n%x X\n"]) + section1 + b"%%\n" + section2 + \
        rng.choice([b"", b"%%\n", b"%%\nint x;\n"])


def all_cases():
    rng = random.Random(SEED)
    cases = built_cases()
    bases = fixture_bases()
    cases += [("fixture " + name, text, compiles) for name, text, compiles in bases]
    cases += [("crlf " + name, crlf(text), False) for name, text, _ in bases]
    for k in range(MUTATED_CASES):
        name, text, compiles = rng.choice(bases)
        safe = compiles and rng.random() < 0.25
        for _ in range(rng.randint(1, 4)):
            text = mutate(text, rng, safe)
        cases.append((f"mutated {k} {'pattern ' if safe else ''}{name}", text, safe))
    for k in range(MUTATED_CASES // 3):
        cases.append((f"random rules {k}", random_spec(rng), True))
    for k in range(MUTATED_CASES // 3):
        cases.append((f"token soup {k}", token_soup(rng), False))
    return [case for case in cases if ONLY in case[0]]


# ---------------------------------------------------------------------------------------------
# Running and checking.

def strip_statistics(err, problems):
    at = err.rfind("qarn usage statistics:\n")
    if at < 0:
        problems.append("-v report missing")
        return err
    report = err[at:].split("\n")
    if report[-1] != "":
        problems.append("-v report does not end with a newline")
    report = report[:-1]
    head, tail = report[:len(STATS_LINES)], report[len(STATS_LINES):]
    for pattern, line in zip(STATS_LINES, head):
        if not re.fullmatch(pattern, line):
            problems.append(f"-v report line {line!r}")
    if len(head) < len(STATS_LINES) or not tail:
        problems.append("-v report cut short")
    for line in tail:
        if not any(re.fullmatch(p, line) for p in STATS_TAIL):
            problems.append(f"-v report line {line!r}")
    # A store never holds more than its capacity; a count that wrapped or ran past would.
    for used, capacity in re.findall(r"(-?\d+)/(\d+) (?:NFA states|DFA states|start conditions|"
                                     r"character classes|words of storage)", err[at:]):
        if int(used) > int(capacity):
            problems.append(f"-v report: {used} used of a capacity of {capacity}")
    return err[:at]


def check_run(text, options, status, err, line_count):
    """The problems of one run, as texts; empty when the run ended as documented."""
    problems = []
    if status < 0:
        return [f"killed by signal {-status}"]
    if status not in (0, 1):
        return [f"exit status {status}"]
    if "-v" in options:
        err = strip_statistics(err, problems)
    engine_failure = status == 1 and any(err.endswith(m + "\n") for m in ENGINE_MESSAGES)
    reported = SYNTAX_ERROR.search(err) is not None
    if status == 0 and reported:
        problems.append("status 0 after a reported error")
    if status == 1:
        last = re.search(r"qarn: ([^\n]*)\n\Z", err)
        if engine_failure:
            message = next(m for m in ENGINE_MESSAGES if err.endswith(m + "\n"))
            err = err[:-len(message) - 1]
            if "NULL" in message and b"\x00" not in text:
                problems.append("no-match failure without a NUL byte in the input")
        elif last:
            if not any(re.fullmatch(p, last.group(1)) for p in FATAL_MESSAGES):
                problems.append(f"unexpected fatal message: {last.group(0)!r}")
            err = err[:last.start()]
        elif not reported:
            return problems + [f"status 1 without a message: {err[-300:]!r}"]
    for found in SYNTAX_ERROR.finditer(err):
        if found.group(2) not in SYNTAX_MESSAGES and not RESERVED_NAME.fullmatch(found.group(2)) \
                and not NAMED_MESSAGE.fullmatch(found.group(2)):
            problems.append(f"unknown syntax error message: {found.group(0)!r}")
        if found.group(1) and not 1 <= int(found.group(1)) <= line_count + 1:
            problems.append(f"syntax error line out of range: {found.group(0)!r}")
    for found in OLD_STYLE.finditer(err):
        if not 1 <= int(found.group(1)) <= line_count:
            problems.append(f"old-style warning line out of range: {found.group(0)!r}")
    for found in WARNING.finditer(err):
        if found.group(1) and not 1 <= int(found.group(1)) <= line_count + 1:
            problems.append(f"warning line out of range: {found.group(0)!r}")
    rest = WARNING.sub("", OLD_STYLE.sub("", SYNTAX_ERROR.sub("", err)))
    if "-T" not in options:
        if rest:
            problems.append(f"unexpected standard error: {rest[:300]!r}")
    elif "End Marker" in rest:
        # The token trace is free text; what follows it is the dumps, line by line.
        for line in rest[rest.index("End Marker") + len("End Marker"):].split("\n"):
            if not DUMP_LINE.fullmatch(line):
                problems.append(f"unexpected trace line: {line[:200]!r}")
                break
    elif status == 0:
        problems.append("trace without its End Marker")
    return problems


def skeleton_last_line(name):
    """The last line that the skeleton contributes, at the end of its last section: a generated
    file has it only when the run got as far as writing the tables and the actions."""
    with open(os.path.join(os.path.dirname(qarn), name), "rb") as f:
        return [line for line in f.read().split(b"\n") if line.strip()][-1]


SKELETON_TAIL = {False: skeleton_last_line("skel.qrn"),
                 True: skeleton_last_line("fastskel.qrn")}


def full_table_form(options):
    return any(o in ("-f", "-F") or (o.startswith("-c") and ("f" in o or "F" in o))
               for o in options)


def feed_in_pieces(stream, text, rng):
    """Writes text to a pipe in pieces of random size with a pause after each, so that the
    reader sees short reads at arbitrary places."""
    try:
        at = 0
        while at < len(text):
            piece = rng.randint(1, 700)
            stream.write(text[at:at + piece])
            stream.flush()
            at += piece
            time.sleep(0.001)
        stream.close()
    except BrokenPipeError:  # qarn may stop reading early, after a fatal error
        pass


def run_qarn(text, options, work, rng):
    """Runs qarn -t with the options on text, from a file, or with the option STDIN through a
    pipe; returns (status, standard output, standard error) or None on a hang."""
    from_pipe = STDIN in options
    options = [o for o in options if o != STDIN]
    with open(os.path.join(work, "spec.l"), "wb") as f:
        f.write(text)
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=work,
               ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="halt_on_error=1")
    # Output goes to files, so that a long output never blocks qarn while it is being fed.
    with open(os.path.join(work, "out"), "w+b") as out, \
            open(os.path.join(work, "err"), "w+b") as err:
        args = [qarn, "-t"] + options + ([] if from_pipe else ["spec.l"])
        p = subprocess.Popen(args, cwd=work, env=env, stdout=out, stderr=err,
                             stdin=subprocess.PIPE if from_pipe else subprocess.DEVNULL)
        if from_pipe:
            feed_in_pieces(p.stdin, text, rng)
        try:
            p.wait(timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
            # A killed run cannot remove its action file; the next run must not count it.
            for leftover in [f for f in os.listdir(work) if f.startswith("qarn")]:
                os.remove(os.path.join(work, leftover))
            return None
        out.seek(0)
        err.seek(0)
        return p.returncode, out.read(), err.read()


def run_case(case, options, work, rng):
    name, text, _ = case
    result = run_qarn(text, options, work, rng)
    if result is None:
        return [f"no end within {RUN_TIMEOUT} s"], None, ""
    status, stdout, stderr = result
    err = stderr.decode("latin-1")
    problems = check_run(text, options, status, err, text.count(b"\n") + 1)
    if "AddressSanitizer" in err or "runtime error" in err:
        problems.insert(0, "sanitizer report:\n" + err[-3000:])
    leftovers = [f for f in os.listdir(work) if f.startswith(("qarn", ".qarn"))]
    for f in leftovers:
        os.remove(os.path.join(work, f))
    if leftovers:
        problems.append(f"temporary file left behind: {leftovers}")
    accepted = status == 0
    if status >= 0 and accepted != (SKELETON_TAIL[full_table_form(options)] in stdout):
        problems.append("the generated file is incomplete" if accepted else
                        "tables and actions written after an error")
    return problems, stdout if accepted else None, err


def dfa_size(options, err):
    """The DFA state count of an accepted run's -v report, without the extra end-of-buffer state
    that the full table (-f) has: the same for every table form of one specification."""
    found = re.search(r"\n  (\d+)/\d+ DFA states", err)
    if not found:
        return None
    full_table = any(o == "-f" or (o.startswith("-c") and "f" in o) for o in options)
    return int(found.group(1)) - (1 if full_table else 0)


def compile_output(output):
    r = subprocess.run(["cc"] + CC_FLAGS, input=output, capture_output=True, timeout=120)
    return None if r.returncode == 0 else r.stderr.decode("latin-1")[:2000]


def run_all_forms(case, index):
    """Every option set on one case; returns (failure texts, an accepted output to compile)."""
    failures, accepted, sizes = [], [], {}
    rng = random.Random(index)
    with tempfile.TemporaryDirectory() as work:
        for options in OPTION_SETS + [EXTRA_OPTION_SETS[index % len(EXTRA_OPTION_SETS)]]:
            # The report goes with every run but the traced ones, whose standard error it would
            # only lengthen, so that every form's DFA size can be compared.
            if "-T" not in options and "-v" not in options:
                options = options + ["-v"]
            problems, output, err = run_case(case, options, work, rng)
            if problems:
                failures.append((options, problems))
            if output is not None:
                if case[2] and "-T" not in options:
                    accepted.append((options, output))
                size = dfa_size(options, err)
                if size is not None:
                    sizes.setdefault("-i" in options, []).append((" ".join(options), size))
    # Equivalence classes, table forms and accepting lists change how the DFA is stored, never
    # which states it has; only case folding makes another DFA.
    for group in sizes.values():
        if len({size for _, size in group}) > 1:
            failures.append(([], [f"DFA sizes differ between table forms: {group}"]))
    # The table form compiled turns with the case number, so the sample covers every form.
    return failures, accepted[index % len(accepted)] if accepted else None


def check_file_names():
    """The specification's file name is written into line directives as a C string, so a quote,
    a backslash or a trigraph in it must not make the generated file invalid C."""
    report = []
    for file_name in ['we"ird.l', "back\\slash.l", "tri??/graph??=.l"]:
        with tempfile.TemporaryDirectory() as work:
            os.makedirs(os.path.dirname(os.path.join(work, file_name)), exist_ok=True)
            with open(os.path.join(work, file_name), "wb") as f:
                f.write(rules(b"a\t;", b"b+\t{ }"))
            env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=work,
                       ASAN_OPTIONS="detect_leaks=0")
            r = subprocess.run([qarn, "-t", file_name], cwd=work, env=env, capture_output=True,
                               timeout=RUN_TIMEOUT)
            error = compile_output(r.stdout) if r.returncode == 0 else r.stderr.decode("latin-1")
            if error:
                report.append(f"file name {file_name!r}: generated C does not compile:\n{error}")
    return report


def save_case(name, text):
    if SAVE_DIR:
        os.makedirs(SAVE_DIR, exist_ok=True)
        safe_name = re.sub(r"[^A-Za-z0-9_.-]", "_", name)
        with open(os.path.join(SAVE_DIR, safe_name + ".l"), "wb") as f:
            f.write(text)


def main():
    cases = all_cases()
    report = []
    compile_jobs = []
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        results = list(pool.map(run_all_forms, cases, range(len(cases))))
        for case, (failures, to_compile) in zip(cases, results):
            for options, problems in failures:
                report.append(f"{case[0]} [{' '.join(options) or 'default'}]: "
                              + "; ".join(problems))
            if failures:
                save_case(case[0], case[1])
            if to_compile:
                compile_jobs.append((case, to_compile))
        # Every built case, each made for one behaviour, and an even spread of the others, the
        # same ones on every run.
        built = {name for name, _, _ in built_cases()}
        sample = [job for job in compile_jobs if job[0][0] in built]
        others = [job for job in compile_jobs if job[0][0] not in built]
        step = max(1, len(others) // COMPILE_LIMIT) if COMPILE_LIMIT else 0
        sample += others[::step][:COMPILE_LIMIT] if step else []
        compiled = list(pool.map(lambda job: compile_output(job[1][1]), sample))
        for (case, (options, _)), error in zip(sample, compiled):
            if error:
                report.append(f"{case[0]} [{' '.join(options) or 'default'}]: generated C does "
                              f"not compile:\n{error}")
                save_case(case[0] + " uncompilable", case[1])
    report += check_file_names()
    runs = len(cases) * (len(OPTION_SETS) + 1)
    print(f"{len(cases)} cases, {runs} runs, {len(sample)} compiled, {len(report)} failures")
    if report:
        print("\n".join(report))
        sys.exit(1)


main()
