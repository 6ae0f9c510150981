"""Specifications and inputs shared by the benchmarks: keyword lists of any size, a C-like token
set, the (a|b)*a(a|b){n} family whose DFA doubles with n, and a generator of C-like text; and the
two steps the scanner benchmarks share, building a scanner and timing one run of it."""
import os
import random
import subprocess
import time

C_KEYWORDS = ["auto", "break", "case", "char", "const", "continue", "default", "do", "double",
              "else", "enum", "extern", "float", "for", "goto", "if", "int", "long", "register",
              "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef",
              "union", "unsigned", "void", "volatile", "while"]

MAIN = """%%
int main(void)
{
    while (yylex() != 0) {
    }
    printf("%ld tokens\\n", tokens);
    return 0;
}
"""

HEADER = """%{
static long tokens;
%}
"""


def keyword_words(count, seed=7):
    """count distinct lower-case words of 3 to 10 letters, always the same for a count."""
    rng = random.Random(seed)
    words = set()
    while len(words) < count:
        words.add("".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                          for _ in range(rng.randint(3, 10))))
    return sorted(words)


def keyword_spec(count):
    rules = "".join(f"{w}\t++tokens;\n" for w in keyword_words(count))
    return HEADER + "%%\n" + rules + "[a-z]+\t++tokens;\n.|\\n\t;\n" + MAIN


def c_like_spec():
    keywords = "".join(f"{k}\t++tokens;\n" for k in C_KEYWORDS)
    return HEADER + r"""D	[0-9]
L	[A-Za-z_]
H	[0-9a-fA-F]
%%
""" + keywords + r"""{L}({L}|{D})*	++tokens;
0[xX]{H}+[uUlL]*	++tokens;
{D}+[uUlL]*	++tokens;
{D}+"."{D}*([eE][-+]?{D}+)?[fFlL]?	++tokens;
\"([^"\\\n]|\\.)*\"	++tokens;
'([^'\\\n]|\\.)+'	++tokens;
"/*"([^*]|"*"+[^*/])*"*"+"/"	++tokens;
"//"[^\n]*	++tokens;
"->"|"++"|"--"|"<<"|">>"|"<="|">="|"=="|"!="|"&&"|"||"	++tokens;
"+="|"-="|"*="|"/="|"%="|"&="|"^="|"|="|"<<="|">>="	++tokens;
[-+*/%=<>!&|^~?:;,.(){}\[\]]	++tokens;
^"#"[^\n]*	++tokens;
[ \t\n]+	;
.	++tokens;
""" + MAIN


def doubling_spec(n):
    return HEADER + "%%\n" + f"(a|b)*a(a|b){{{n}}}\t++tokens;\n" + ".|\\n\t;\n" + MAIN


def c_like_text(size, seed=11):
    """About size bytes of C-like source: declarations, loops, expressions, comments, strings."""
    rng = random.Random(seed)
    names = ["count", "index", "buffer", "node", "next", "value", "total", "state", "len", "p"]
    pieces = []
    total = 0
    while total < size:
        a, b = rng.choice(names), rng.choice(names)
        kind = rng.randrange(6)
        if kind == 0:
            line = f"static int {a}_{rng.randrange(1000)} = 0x{rng.randrange(1 << 16):x};\n"
        elif kind == 1:
            line = f"    for ({a} = 0; {a} < {b}->len; ++{a}) {{ {b}[{a}] += {rng.random():.4f}; }}\n"
        elif kind == 2:
            line = f"    /* {a} is kept in step with {b}, see above */\n"
        elif kind == 3:
            line = f'    printf("{a}=%d\\n", {a} << {rng.randrange(8)});\n'
        elif kind == 4:
            line = f"    if ({a} != {b} && {a} >= {rng.randrange(100)}) return '{a[0]}';\n"
        else:
            line = f"    {a} = ({b} * {rng.randrange(1 << 20)}UL) % {rng.randrange(1, 97)}; // {b}\n"
        pieces.append(line)
        total += len(line)
    return "".join(pieces).encode()


def build_scanner(qarn, folder, spec, options):
    """Writes spec to folder/spec.l, runs qarn (skeletons beside it) with the options there and
    compiles lexyy.c with cc -O2; returns the path of the scanner program."""
    qarn = os.path.abspath(qarn)
    os.makedirs(folder)
    with open(os.path.join(folder, "spec.l"), "w", encoding="utf-8") as f:
        f.write(spec)
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn))
    subprocess.run([qarn] + options + ["spec.l"], cwd=folder, env=env, check=True,
                   capture_output=True)
    subprocess.run(["cc", "-O2", "-o", "scanner", "lexyy.c"], cwd=folder, check=True)
    return os.path.join(folder, "scanner")


def timed_run(program, input_path):
    """Runs program on the file as its standard input: (seconds of wall time, its output)."""
    with open(input_path, "rb") as stdin:
        start = time.perf_counter()
        r = subprocess.run([program], stdin=stdin, capture_output=True, check=True)
        return time.perf_counter() - start, r.stdout
