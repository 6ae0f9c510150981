"""Benchmark 3: the cost of yylineno. The C-like scanner is built with and without -l in the
compressed, -f and -F forms (cc -O2) and run on the same tens of MB of C-like text, best of 9
runs taken in turns, so that both scanners of a pair see the same machine; it prints the seconds
of each and the ratio (goal: -l within 5% of the plain scanner), and checks that both count the
same tokens and that the -l scanner counts the input's lines. Not part of the test suite; see
README.md.

Usage: python3 bench/yylineno_cost.py path/to/qarn [megabytes, default 32]"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

qarn = os.path.abspath(sys.argv[1])
megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 32
FORMS = ["", "-f", "-F"]
RUNS = 9

# The C-like specification; the -l scanner's main also prints yylineno after its token count
# (without -l the scanner has no yylineno).
PLAIN_SPEC = rule_sets.c_like_spec()
COUNTED_SPEC = PLAIN_SPEC.replace('printf("%ld tokens\\n", tokens);',
                                       'printf("%ld tokens\\n%d\\n", tokens, yylineno);')


with tempfile.TemporaryDirectory() as work:
    input_path = os.path.join(work, "input.c")
    with open(input_path, "wb") as f:
        f.write(rule_sets.c_like_text(megabytes << 20))
    with open(input_path, "rb") as f:
        lines = f.read().count(b"\n") + 1
    size_mb = os.path.getsize(input_path) / (1 << 20)
    print(f"input: {size_mb:.1f} MB of C-like text; cc -O2; best of {RUNS}, runs in turns")
    print(f"{'form':<8} {'plain s':>8} {'-l s':>8} {'-l / plain':>11}")
    for form in FORMS:
        name = form.strip("-") or "default"
        plain = rule_sets.build_scanner(qarn, os.path.join(work, name, "plain"), PLAIN_SPEC,
                                        form.split())
        counted = rule_sets.build_scanner(qarn, os.path.join(work, name, "lineno"), COUNTED_SPEC,
                                          form.split() + ["-l"])
        best = {plain: None, counted: None}
        outputs = {}
        for _ in range(RUNS):
            for program in (plain, counted):
                elapsed, out = rule_sets.timed_run(program, input_path)
                best[program] = elapsed if best[program] is None else min(best[program], elapsed)
                outputs[program] = out
        tokens = outputs[plain].split()[0]
        counted_tokens, counted_line = outputs[counted].split()[0], outputs[counted].split()[-1]
        if tokens != counted_tokens or int(counted_line) != lines:
            print(f"{name:<8} wrong counts: {outputs[plain]!r} {outputs[counted]!r}, {lines} lines")
        print(f"{name:<8} {best[plain]:8.3f} {best[counted]:8.3f} "
              f"{best[counted] / best[plain]:11.3f}")
