"""The committed scanner tables against the rules they were made from: for every start condition,
at the start of a line and in the middle of one, and for many random inputs, walking the tables
as the engine does must give the same token length and rule as a plain reference matcher over
the rules of scanner.l (each rule's longest full match; the longest wins, the earliest rule on a
tie; the default rule, numbered after the last, takes any one character). The tables' map from
rule number to action tag must give every rule the tag written before its comment."""
import os
import random
import re
import sys

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
rules_file = os.path.join(source_dir, "scanner", "scanner.l")
tables_file = os.path.join(source_dir, "scanner", "scan_tables.inc")


def read_tables():
    text = open(tables_file).read()
    values = {m.group(1): int(m.group(2))
              for m in re.finditer(r"constexpr int32_t (\w+) = (-?\d+);", text)}
    for m in re.finditer(r"constexpr u?int\w+ (\w+)\[\d+\] = \{(.*?)\};", text, re.S):
        values[m.group(1)] = [int(v) for v in m.group(2).split(",") if v.strip()]
    m = re.search(r"constexpr scan_action rule_action\[\d+\] = \{(.*?)\};", text, re.S)
    values["rule_action"] = re.findall(r"scan_action::(\w+),", m.group(1))
    return values


def to_python_regex(pattern, definitions):
    """Rewrites a pattern in the notation of scanner.l as a Python regular expression."""
    out, i = [], 0
    while i < len(pattern):
        c = pattern[i]
        if c == '"':
            j = pattern.index('"', i + 1)
            out.append(re.escape(pattern[i + 1:j]))
            i = j + 1
        elif c == "[":
            j = i + 1
            while pattern[j] != "]":
                j += 2 if pattern[j] == "\\" else 1
            out.append(pattern[i:j + 1])
            i = j + 1
        elif c == "{" and not pattern[i + 1].isdigit():
            j = pattern.index("}", i)
            out.append("(?:" + to_python_regex(definitions[pattern[i + 1:j]], definitions) + ")")
            i = j + 1
        elif c == "\\":
            out.append(pattern[i:i + 2])
            i += 2
        elif c == "(":
            out.append("(?:")
            i += 1
        else:
            out.append(c)  # operators, counts and '.' mean the same in both notations
            i += 1
    return "".join(out)


def read_rules():
    """(number, start conditions, at line start only, compiled regex, tag) for every rule."""
    lines = open(rules_file).read().split("\n")
    sep = lines.index("%%")
    definitions, conditions = {}, ["INITIAL"]
    for line in lines[:sep]:
        if line.startswith("%x"):
            conditions += line.split()[1:]
        elif re.match(r"[A-Za-z_]", line):
            name, text = line.split(None, 1)
            definitions[name] = text.strip()
    rules = []
    for line in lines[sep + 1:]:
        if not line.strip():
            continue
        m = re.match(r"<([A-Z_,]+)>(\^?)([^\t]+)\t(\w+)\t", line)
        regex = re.compile(to_python_regex(m.group(3), definitions))
        rules.append((len(rules) + 1, m.group(1).split(","), m.group(2) == "^", regex,
                      m.group(4)))
    return conditions, rules


def reference_match(text, condition, at_line_start, rules):
    best_length, best_rule = 1, DEFAULT_RULE
    for number, where, anchored, regex, _ in rules:
        if condition not in where or (anchored and not at_line_start):
            continue
        for length in range(len(text), best_length - 1, -1):
            if regex.fullmatch(text, 0, length):
                if length > best_length or number < best_rule:
                    best_length, best_rule = length, number
                break
    return best_length, best_rule


def table_match(text, start, t):
    """The engine's walk: longest prefix that ends in an accepting state."""
    s, states = start, []
    for ch in text:
        c = t["ec_table"][ord(ch)]
        while t["chk"][t["base"][s] + c] != s:
            s = t["def"][s]
            if s >= t["YY_TEMPLATE"]:
                c = t["meta_table"][c]
        s = t["nxt"][t["base"][s] + c]
        if s == t["YY_JAM"]:
            break
        states.append(s)
    for length in range(len(states), 0, -1):
        rule = t["accept_table"][states[length - 1]]
        if rule != 0:
            return length, rule
    return 0, 0


ALPHABET = ("  \t\n\n\naAsSxXtTrR_9%%{}[]^-\\\"'/**|+?.()<>,$#0" + chr(127) + chr(1))

tables = read_tables()
conditions, rules = read_rules()
DEFAULT_RULE = len(rules) + 1
generator = random.Random(7)
failures = []
tags = ["END_OF_INPUT"] + [rule[4] for rule in rules] + ["DEFAULT_RULE"]
if tables["rule_action"] != tags:
    failures.append("rule_action maps the rules to %s, scanner.l tags them %s"
                    % (tables["rule_action"], tags))
for index, condition in enumerate(conditions):
    for at_line_start in (False, True):
        start = 2 * index + 1 + at_line_start
        for _ in range(400):
            text = "".join(generator.choice(ALPHABET) for _ in range(generator.randint(1, 9)))
            expected = reference_match(text, condition, at_line_start, rules)
            got = table_match(text, start, tables)
            if got != expected:
                failures.append("%s%s %r: tables give %s, rules give %s"
                                % (condition, " at line start" if at_line_start else "", text,
                                   got, expected))

for f in failures[:30]:
    print(f)
if failures:
    print("%d mismatches" % len(failures))
sys.exit(1 if failures else 0)
