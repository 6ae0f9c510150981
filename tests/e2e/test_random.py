"""Random rule sets checked against a reference matcher. Each rule set of a few random patterns
(characters, classes, negated classes, '.', quoted strings, alternation, grouping, *, +, ? and
counted repetitions, some anchored with '^' or '$') is generated in every table form and run on random inputs; its tokens must be
exactly those of the reference: at each position the longest prefix that some rule matches, the
earliest rule on equal length, and a byte that no rule matches echoed on its own. The inputs mix
the rules' letters with NUL and bytes 128 to 255, which no rule can match.

With the sanitize argument 1 the scanners are built under AddressSanitizer and
UndefinedBehaviorSanitizer and also run on buffers of purely random bytes.

Arguments: path to qarn, source directory, sanitize (0 or 1). The environment variable
QARN_RANDOM_SEED replaces the fixed seed."""
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
sanitize = len(sys.argv) > 3 and sys.argv[3] in ("1", "ON", "TRUE", "true")
seed = int(os.environ.get("QARN_RANDOM_SEED", "20261231"))

FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-r"]
CC = ["cc", "-std=c99", "-Wall", "-Wextra", "-Werror"]
if sanitize:
    CC += ["-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"]
RUN_ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QARNPATH=os.path.dirname(qarn))
RULE_SETS = 14
INPUTS_PER_SET = 4

CHARSET = set(range(1, 128))  # the characters a pattern can match
LETTERS = "abc"


# --- Patterns: each generator returns (qarn text, python regex over bytes) ----------------------

def char_set_regex(codes):
    return b"[" + b"".join(re.escape(bytes([c])) for c in sorted(codes)) + b"]"


def gen_atom(rng):
    kind = rng.choice(["char", "char", "char", "class", "negclass", "dot", "string"])
    if kind == "char":
        ch = rng.choice(LETTERS)
        return ch, re.escape(ch.encode())
    if kind == "class":
        members = set(rng.sample(LETTERS + "\n", rng.randint(1, 3)))
        text = "".join("\\n" if m == "\n" else m for m in sorted(members))
        return f"[{text}]", char_set_regex({ord(m) for m in members})
    if kind == "negclass":
        excluded = set(rng.sample(LETTERS, rng.randint(1, 2)))
        if rng.random() < 0.5:
            excluded.add("\n")
        text = "".join("\\n" if m == "\n" else m for m in sorted(excluded))
        return f"[^{text}]", char_set_regex(CHARSET - {ord(m) for m in excluded})
    if kind == "dot":
        return ".", char_set_regex(CHARSET - {ord("\n")})
    word = "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3)))
    return f'"{word}"', re.escape(word.encode())


def gen_pattern(rng, depth=0):
    if depth >= 3 or rng.random() < 0.35:
        return gen_atom(rng)
    op = rng.choice(["concat", "concat", "alt", "star", "plus", "opt", "count"])
    if op in ("concat", "alt"):
        (q1, p1), (q2, p2) = gen_pattern(rng, depth + 1), gen_pattern(rng, depth + 1)
        if op == "concat":
            return f"{q1}{q2}", p1 + p2
        return f"({q1}|{q2})", b"(?:" + p1 + b"|" + p2 + b")"
    q, p = gen_pattern(rng, depth + 1)
    if op == "count":
        low = rng.randint(1, 2)
        high = rng.choice([low, low + 1, None])
        suffix = f"{{{low}}}" if high == low else f"{{{low},}}" if high is None \
            else f"{{{low},{high}}}"
        return f"({q}){suffix}", b"(?:" + p + b")" + suffix.encode()
    suffix = {"star": "*", "plus": "+", "opt": "?"}[op]
    return f"({q}){suffix}", b"(?:" + p + b")" + suffix.encode()


def gen_rule_set(rng):
    """Rules as (qarn text, regex, anchored at line start, followed by a newline ('$'))."""
    rules = []
    for _ in range(rng.randint(1, 5)):
        qarn_text, regex = gen_pattern(rng)
        rules.append((qarn_text, regex, rng.random() < 0.2, rng.random() < 0.2))
    return rules


def spec_text(rules):
    lines = ["%%"]
    for number, (qarn_text, _, bol, eol) in enumerate(rules, 1):
        pattern = ("^" if bol else "") + qarn_text + ("$" if eol else "")
        lines.append(f'{pattern}\tprintf("<{number}:%s>", yytext);')
    lines += ["%%", "int main(void)", "{", "    while (yylex() != 0) {", "    }",
              "    return 0;", "}", ""]
    return "\n".join(lines)


# --- The reference matcher -----------------------------------------------------------------------

def rule_matches(rule, text, pos, length):
    """Whether rule matches text[pos:pos + length]; a '$' rule's match ends with the newline."""
    rx, bol, eol = rule
    if bol and pos > 0 and text[pos - 1] != ord("\n"):
        return False
    if eol:
        return text[pos + length - 1] == ord("\n") and rx.fullmatch(text, pos, pos + length - 1)
    return rx.fullmatch(text, pos, pos + length) is not None


def reference_scan(rules, text):
    """Longest match at each position, earliest rule on a tie; an unmatched byte is echoed. The
    newline of a '$' rule counts in the match's length but is given back; a token keeps at least
    one character."""
    compiled = [(re.compile(regex), bol, eol) for _, regex, bol, eol in rules]
    out, pos = [], 0
    while pos < len(text):
        for length in range(len(text) - pos, 0, -1):
            rule = next((i for i, r in enumerate(compiled, 1)
                         if rule_matches(r, text, pos, length)), None)
            if rule is not None:
                if compiled[rule - 1][2]:
                    length = max(length - 1, 1)
                out.append(b"<%d:" % rule + text[pos:pos + length] + b">")
                pos += length
                break
        else:
            out.append(text[pos:pos + 1])
            pos += 1
    return b"".join(out)


def gen_input(rng, pure_random=False):
    length = rng.randint(0, 90)
    if pure_random:
        return bytes(rng.randrange(256) for _ in range(length))
    pool = [ord(c) for c in LETTERS * 6 + "\n\nx"] + [0, 128, 200, 255]
    return bytes(rng.choice(pool) for _ in range(length))


# --- Running ---------------------------------------------------------------------------------------

def check_rule_set(index):
    rng = random.Random(seed * 1000 + index)
    rules = gen_rule_set(rng)
    inputs = [gen_input(rng) for _ in range(INPUTS_PER_SET)]
    if sanitize:
        inputs += [gen_input(rng, pure_random=True) for _ in range(INPUTS_PER_SET)]
    expected = [reference_scan(rules, text) for text in inputs]
    spec = spec_text(rules)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "rules.l"), "w") as f:
            f.write(spec)
        for form in FORMS:
            label = f"seed {seed} set {index} [{form or 'default'}] rules:\n{spec}"
            r = subprocess.run([qarn] + form.split() + ["rules.l"], cwd=work, env=RUN_ENV,
                               capture_output=True)
            if r.returncode != 0:
                failures.append(f"{label}: qarn exited {r.returncode}: {r.stderr.decode()}")
                continue
            r = subprocess.run(CC + ["-o", "scanner", "lexyy.c"], cwd=work, capture_output=True)
            if r.returncode != 0:
                failures.append(f"{label}: cc failed: {r.stderr.decode()[:2000]}")
                continue
            for text, want in zip(inputs, expected):
                r = subprocess.run([os.path.join(work, "scanner")], input=text, env=RUN_ENV,
                                   capture_output=True, timeout=60)
                if r.stdout != want or r.returncode != 0 or r.stderr:
                    failures.append(f"{label}: input {text!r}\n  expected {want!r}\n"
                                    f"  got      {r.stdout!r} status {r.returncode} "
                                    f"stderr {r.stderr[:1500]!r}")
                    break
    return failures


def main():
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for result in pool.map(check_rule_set, range(RULE_SETS)):
            failures += result
    print(f"{RULE_SETS} random rule sets in {len(FORMS)} forms, {len(failures)} failures")
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
