"""Random rule sets checked against a reference matcher. Each rule set of a few random patterns
(characters, some written as hex or octal escapes, classes and negated classes, some with ']'
first, '.', quoted strings, alternation, grouping, *, +, ? and counted repetitions, zero counts
included, some anchored with '^' or '$', some limited to inclusive or exclusive start conditions
by a prefix or by start-condition scopes, nested or indented, some actions beginning a start
condition) is generated in every table form (and with
-i in four of them, with a name prefix in two, reentrant in three, and counting lines with -l in
four) and run on random inputs; its tokens must be exactly those of the reference: at each
position the longest prefix that some rule of the active start condition matches, the earliest
rule on equal length, and a byte that no rule matches echoed on its own. Under -l every action
also prints yylineno, which must be 1 plus the newlines of the input up to the end of its token,
those of echoed bytes and of given-back trailing context included only once taken. The inputs mix
the rules' letters, in both cases, with NUL and bytes 128 to 255, which '.' and negated classes
match (NUL but under -D, which leaves it out). The actions write yytext with its length, NULs
included.

With the sanitize argument 1 the scanners are built under AddressSanitizer and
UndefinedBehaviorSanitizer and also run on buffers of purely random bytes.

Arguments: path to qarn, source directory, sanitize (0 or 1). The environment variable
QARN_RANDOM_SEED replaces the fixed seed."""
import os
import random
import subprocess
import sys
import tempfile

from e2e_common import C99_FLAGS, RUN_ENV, SANITIZE_FLAGS, qarn, report, run_in_parallel, sanitize

seed = int(os.environ.get("QARN_RANDOM_SEED", "20261231"))

FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe", "-r", "-i", "-i -c", "-i -f",
         "-i -cFe", "-Pqq", "-Pqq -F", "-R", "-R -cFe", "-l", "-l -cFe", "-l -r", "-R -l -f",
         "-D", "-i -D", "-R -l -D"]
CC = ["cc"] + C99_FLAGS + (SANITIZE_FLAGS if sanitize else [])
RULE_SETS = 24
INPUTS_PER_SET = 4

CHARSET = set(range(0, 256))  # the characters a pattern can match: every byte (NUL but under -D)
LETTERS = "abc"


def char_text(rng, ch):
    """A pattern character as written: itself, or now and then as a hex or an octal escape."""
    r = rng.random()
    if r < 0.1:
        return "\\x%x" % ord(ch)
    if r < 0.2:
        return "\\%o" % ord(ch)
    return ch


# --- Patterns: each generator returns (qarn text, syntax tree) -----------------------------------
# A tree is ("set", codes), ("cat", a, b), ("alt", a, b), ("star", a), ("plus", a), ("opt", a)
# or ("count", a, low, high), high None for no upper bound.

def gen_atom(rng):
    kind = rng.choice(["char", "char", "char", "class", "negclass", "dot", "string"])
    if kind == "char":
        ch = rng.choice(LETTERS)
        return char_text(rng, ch), ("set", {ord(ch)})
    # A ']' in a class is written first, where it is a member.
    if kind == "class":
        members = set(rng.sample(LETTERS + "\n]", rng.randint(1, 3)))
        text = "".join("\\n" if m == "\n" else m for m in sorted(members, key=class_order))
        return f"[{text}]", ("set", {ord(m) for m in members})
    if kind == "negclass":
        excluded = set(rng.sample(LETTERS + "]", rng.randint(1, 2)))
        if rng.random() < 0.5:
            excluded.add("\n")
        text = "".join("\\n" if m == "\n" else m for m in sorted(excluded, key=class_order))
        return f"[^{text}]", ("set", CHARSET - {ord(m) for m in excluded})
    if kind == "dot":
        return ".", ("set", CHARSET - {ord("\n")})
    word = "".join(rng.choice(LETTERS) for _ in range(rng.randint(1, 3)))
    tree = ("set", {ord(word[0])})
    for ch in word[1:]:
        tree = ("cat", tree, ("set", {ord(ch)}))
    return f'"{word}"', tree


def class_order(member):
    return (member != "]", member)


def gen_pattern(rng, depth=0):
    if depth >= 3 or rng.random() < 0.35:
        return gen_atom(rng)
    op = rng.choice(["cat", "cat", "alt", "star", "plus", "opt", "count"])
    if op in ("cat", "alt"):
        (q1, t1), (q2, t2) = gen_pattern(rng, depth + 1), gen_pattern(rng, depth + 1)
        return (f"{q1}{q2}" if op == "cat" else f"({q1}|{q2})"), (op, t1, t2)
    q, t = gen_pattern(rng, depth + 1)
    if op == "count":
        low = rng.randint(0, 2)
        high = rng.choice([low, low + 1, None])
        suffix = f"{{{low}}}" if high == low else f"{{{low},}}" if high is None \
            else f"{{{low},{high}}}"
        return f"({q}){suffix}", ("count", t, low, high)
    return f"({q})" + {"star": "*", "plus": "+", "opt": "?"}[op], (op, t)


# --- The reference matcher: a Thompson NFA per pattern, simulated state set by state set -------

class Nfa:
    """States 0..n-1; edges[s] lists (codes or None for an empty move, target)."""

    def __init__(self, tree):
        self.edges = []
        self.start, self.final = self.build(tree)

    def new_state(self):
        self.edges.append([])
        return len(self.edges) - 1

    def build(self, tree):
        kind = tree[0]
        if kind == "set":
            a, b = self.new_state(), self.new_state()
            self.edges[a].append((tree[1], b))
            return a, b
        if kind == "cat":
            a1, b1 = self.build(tree[1])
            a2, b2 = self.build(tree[2])
            self.edges[b1].append((None, a2))
            return a1, b2
        if kind == "alt":
            a, b = self.new_state(), self.new_state()
            for sub in tree[1:]:
                sa, sb = self.build(sub)
                self.edges[a].append((None, sa))
                self.edges[sb].append((None, b))
            return a, b
        if kind == "count":
            sub, low, high = tree[1], tree[2], tree[3]
            parts = [sub] * low
            if high is None:
                parts.append(("star", sub))
            else:
                parts += [("opt", sub)] * (high - low)
            if not parts:  # {0}: the empty string
                a = self.new_state()
                return a, a
            combined = parts[0]
            for part in parts[1:]:
                combined = ("cat", combined, part)
            return self.build(combined)
        a, b = self.new_state(), self.new_state()
        sa, sb = self.build(tree[1])
        self.edges[a].append((None, sa))
        self.edges[sb].append((None, b))
        if kind in ("star", "opt"):
            self.edges[a].append((None, b))
        if kind in ("star", "plus"):
            self.edges[sb].append((None, sa))
        return a, b

    def closure(self, states):
        stack, seen = list(states), set(states)
        while stack:
            for codes, target in self.edges[stack.pop()]:
                if codes is None and target not in seen:
                    seen.add(target)
                    stack.append(target)
        return seen

    def match_lengths(self, text, pos, nul):
        """Every length L such that text[pos:pos + L] is in the pattern's language; a NUL is in
        no set unless nul."""
        current, lengths = self.closure({self.start}), set()
        for length in range(0, len(text) - pos + 1):
            if self.final in current:
                lengths.add(length)
            if length == len(text) - pos or not current:
                break
            ch = text[pos + length]
            if ch == 0 and not nul:
                break
            current = self.closure({t for s in current for codes, t in self.edges[s]
                                    if codes is not None and ch in codes})
        return lengths


CONDITIONS = ["INITIAL", "S1", "S2"]


class Rule:
    """One random rule: its pattern (qarn text and NFA), '^' and '$', the start conditions it
    is limited to (None: the unprefixed rule), and the condition its action begins (or None)."""

    def __init__(self, rng):
        self.text, tree = gen_pattern(rng)
        self.bol, self.eol = rng.random() < 0.2, rng.random() < 0.2
        self.conditions = None
        if rng.random() < 0.4:
            self.conditions = sorted(rng.sample(CONDITIONS, rng.randint(1, 2)))
        self.begin = rng.choice(CONDITIONS) if rng.random() < 0.3 else None
        # A rule with conditions may be written inside a start-condition scope of them (with
        # two, now and then in a scope of the second nested in one of the first), indented or not.
        self.scoped = self.conditions is not None and rng.random() < 0.4
        self.indent = rng.choice(["", "  ", "\t"])
        self.nfa = Nfa(tree)

    def active(self, condition, exclusive):
        if self.conditions is None:
            return condition == "INITIAL" or not exclusive[condition]
        return condition in self.conditions


def gen_rule_set(rng):
    """A few rules, and for S1 and S2 whether each is exclusive."""
    exclusive = {"INITIAL": False, "S1": rng.random() < 0.5, "S2": rng.random() < 0.5}
    return [Rule(rng) for _ in range(rng.randint(1, 5))], exclusive


def spec_text(rule_set, reentrant=False, lineno=False):
    rules, exclusive = rule_set
    lines = [("%x " if exclusive[c] else "%s ") + c for c in CONDITIONS[1:]] + ["%%"]
    for number, rule in enumerate(rules, 1):
        prefix = f"<{','.join(rule.conditions)}>" if rule.conditions and not rule.scoped else ""
        pattern = prefix + ("^" if rule.bol else "") + rule.text + ("$" if rule.eol else "")
        begin = f" BEGIN({rule.begin});" if rule.begin else ""
        if lineno:
            end = 'printf("@%d>", yylineno);'
        else:
            end = 'printf(">");'
        line = (f'{pattern}\t{{ printf("<{number}:"); fwrite(yytext, 1, (size_t) yyleng, stdout); '
                f'{end}{begin} }}')
        if not rule.scoped:
            lines.append(line)
        elif len(rule.conditions) == 2 and number % 2 == 0:
            lines += [f"<{rule.conditions[0]}>{{", f"<{rule.conditions[1]}>{{",
                      rule.indent + line, "}", "}"]
        else:
            lines += [f"<{','.join(rule.conditions)}>{{", rule.indent + line, "}"]
    if reentrant:
        lines += ["%%", "int main(void)", "{", "    yyscan_t scanner;",
                  "    if (yylex_init(&scanner) != 0)", "        return 1;",
                  "    while (yylex(scanner) != 0) {", "    }", "    return yylex_destroy(scanner);",
                  "}", ""]
    else:
        lines += ["%%", "int main(void)", "{", "    while (yylex() != 0) {", "    }",
                  "    return 0;", "}", ""]
    return "\n".join(lines)


# --- The reference matcher -----------------------------------------------------------------------

def match_lengths(rule, text, pos, nul):
    """The lengths of the matches of rule at pos, as the scanner compares them: a '$' rule's
    match ends with its newline."""
    if rule.bol and pos > 0 and text[pos - 1] != ord("\n"):
        return set()
    lengths = rule.nfa.match_lengths(text, pos, nul)
    if rule.eol:
        return {n + 1 for n in lengths if pos + n < len(text) and text[pos + n] == ord("\n")}
    return lengths - {0}


def reference_scan(rule_set, text, fold_case=False, lineno=False, nul=True):
    """Longest match at each position among the rules of the active start condition, earliest
    rule on a tie; an unmatched byte is echoed. The newline of a '$' rule counts in the match's
    length but is given back; a token keeps at least one character. With fold_case (qarn -i) the
    patterns, all in lower case, are matched against the input in lower case. With lineno each
    token is followed by the line the scanner stands on after it, as yylineno of qarn -l. Without
    nul (-D) a NUL matches no pattern."""
    rules, exclusive = rule_set
    original, text = text, (text.lower() if fold_case else text)
    condition, out, pos = "INITIAL", [], 0
    while pos < len(text):
        best = None  # (length, rule number, rule)
        for number, rule in enumerate(rules, 1):
            if rule.active(condition, exclusive):
                lengths = match_lengths(rule, text, pos, nul)
                if lengths and (best is None or max(lengths) > best[0]):
                    best = (max(lengths), number, rule)
        if best is None:
            out.append(original[pos:pos + 1])
            pos += 1
            continue
        length, number, rule = best
        if rule.eol:
            length = max(length - 1, 1)
        line = b"@%d" % (1 + original.count(b"\n", 0, pos + length)) if lineno else b""
        out.append(b"<%d:" % number + original[pos:pos + length] + line + b">")
        pos += length
        condition = rule.begin or condition
    return b"".join(out)


def gen_input(rng, pure_random=False):
    length = rng.randint(0, 90)
    if pure_random:
        return bytes(rng.randrange(256) for _ in range(length))
    pool = [ord(c) for c in LETTERS * 6 + LETTERS.upper() + "\n\nx]"] + [0, 128, 200, 255]
    return bytes(rng.choice(pool) for _ in range(length))


# --- Running ---------------------------------------------------------------------------------------

def check_rule_set(index):
    rng = random.Random(seed * 1000 + index)
    rules = gen_rule_set(rng)
    inputs = [gen_input(rng) for _ in range(INPUTS_PER_SET)]
    if sanitize:
        inputs += [gen_input(rng, pure_random=True) for _ in range(INPUTS_PER_SET)]
    expected = {(fold, lineno, nul): [reference_scan(rules, text, fold, lineno, nul)
                                      for text in inputs]
                for fold in (False, True) for lineno in (False, True) for nul in (False, True)}
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for form in FORMS:
            reentrant, lineno = "-R" in form.split(), "-l" in form.split()
            spec = spec_text(rules, reentrant, lineno)
            with open(os.path.join(work, "rules.l"), "w") as f:
                f.write(spec)
            label = f"seed {seed} set {index} [{form or 'default'}] rules:\n" + spec
            r = subprocess.run([qarn] + form.split() + ["rules.l"], cwd=work, env=RUN_ENV,
                               capture_output=True)
            if r.returncode != 0:
                failures.append(f"{label}: qarn exited {r.returncode}: {r.stderr.decode()}")
                continue
            r = subprocess.run(CC + ["-o", "scanner", "lexyy.c"], cwd=work, capture_output=True)
            if r.returncode != 0:
                failures.append(f"{label}: cc failed: {r.stderr.decode()[:2000]}")
                continue
            nul = "-D" not in form.split()
            for text, want in zip(inputs, expected["-i" in form.split(), lineno, nul]):
                r = subprocess.run([os.path.join(work, "scanner")], input=text, env=RUN_ENV,
                                   capture_output=True, timeout=60)
                if r.stdout != want or r.returncode != 0 or r.stderr:
                    failures.append(f"{label}: input {text!r}\n  expected {want!r}\n"
                                    f"  got      {r.stdout!r} status {r.returncode} "
                                    f"stderr {r.stderr[:1500]!r}")
                    break
    return failures


def main():
    failures = run_in_parallel(check_rule_set, [(index,) for index in range(RULE_SETS)])
    return report(f"{RULE_SETS} random rule sets in {len(FORMS)} forms, {len(failures)} failures",
                  failures)


if __name__ == "__main__":
    sys.exit(main())
