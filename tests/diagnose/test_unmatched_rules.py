"""Warnings for rules that can never match: each case is a specification, the options it needs
beyond the table form, and the exact warnings expected on standard error (empty: silent). Every
case runs in every table form it allows; the run must still succeed and write the same "lexyy.c"
as the run with -w, which must be silent."""
import sys

from diagnose_common import TABLE_FORMS, report, run_qarn


def shadowed(line, by):
    return (f"Warning at line {line}:  rule cannot be matched\n"
            f"\t(the rule at line {by} matches the same text first)\n")


CASES = [
    ("keyword below the identifier rule", "", "%%\n[a-z]+\t;\nif\t;\n\\n\t;\n",
     shadowed(3, 2)),
    ("rule after a block action and a |, lines counted across both", "",
     "%{\n/* code */\n%}\n%%\n[a-z]+\t{\n\t;\n}\nbe |\nif\t;\nx\t;\n",
     shadowed(8, 5) + shadowed(9, 5) + shadowed(10, 5)),
    ("shadowed in one start condition, reachable in another", "",
     "%x X\n%%\n<X>[a-z]+\t;\n<INITIAL,X>if\t;\n", ""),
    ("a rule that matches only the empty string", "", '%%\n""\t;\na\t;\n',
     "Warning at line 2:  rule cannot be matched\n"
     "\t(it matches no text of one character or more)\n"),
    ("the earliest of two shadowing rules is named", "",
     "%%\n[a-c]\t;\n[b-d]\t;\nb\t;\n", shadowed(4, 2)),
    # Each text of the shadowed rule has a rule of its own: the earliest of them is named.
    ("the earliest rule over the texts of an alternation", "", "%%\na\t;\nb\t;\na|b\t;\n",
     shadowed(4, 2)),
    ("the earliest rule, its text second in the alternation", "", "%%\nb\t;\na\t;\na|b\t;\n",
     shadowed(4, 2)),
    ("rule that only REJECT can reach", "-r", "%%\n[a-z]+\tREJECT;\nif\t;\n", ""),
    ("trailing context shadowed by a fixed rule", "", "%%\nab\t;\na/b\t;\n", shadowed(3, 2)),
    ("trailing context that matches", "", "%%\na\t;\na/b\t;\nb$\t;\n", ""),
    ("the same pattern made by case folding", "-i", "%%\nif\t;\nIF\t;\n", shadowed(3, 2)),
    ("both cases without folding", "", "%%\nif\t;\nIF\t;\n", ""),
    ("every rule reachable", "", "%s S\n%%\n^a\t;\n<S>a\t;\n[a-z]+\t;\n.|\\n\t;\n", ""),
]


def forms_for(flags):
    if "-r" in flags.split():
        return ["-r", "-r -c", "-r -cem"]
    return TABLE_FORMS


def check(name, flags, spec, expected):
    failures = []
    for form in forms_for(flags):
        options = form.split() + flags.split()
        label = f"{name} [{' '.join(options) or 'default'}]"
        warned = run_qarn(spec, options)
        quiet = run_qarn(spec, options + ["-w"])
        if warned.status != 0 or warned.stderr != expected:
            failures.append(f"{label}: status {warned.status}, stderr\n{warned.stderr}"
                            f"expected\n{expected}")
        if quiet.stderr != "" or quiet.files.get("lexyy.c") != warned.files.get("lexyy.c"):
            failures.append(f"{label}: -w run said {quiet.stderr!r} or wrote another lexyy.c")
    return failures


def main():
    failures = []
    for case in CASES:
        failures += check(*case)
    return report(f"{len(CASES)} unmatched-rule cases, {len(failures)} failures", failures)


if __name__ == "__main__":
    sys.exit(main())
