"""Benchmark 3: the character modes. For one token set (identifiers, numbers, strings, blanks and
any other character) it prints, from runs made side by side:

- the throughput of the -U scanner on ASCII-only text next to the same rules without -U (the
  goal is a ratio within 10%), and of a -U scanner whose identifiers are \\p{L} words on mostly
  non-ASCII text (Greek, Cyrillic, CJK and accented Latin), in MB/s and as ratios;
- the table size (the "total table entries needed" of -v) of the same rules in 7-bit, -8 and -U
  form, in the default compressed form and with -f and -F;
- qarn's generation time (best of 3) of a specification whose identifiers use \\p{L} and \\p{N}.

Every scanner is compiled with cc -O2; the programs take turns round after round and each one's
median time is printed. Both scanners on the ASCII text must count the same tokens.
Not part of the test suite; see README.md.

Usage: python3 bench/unicode_modes.py path/to/qarn [megabytes, default 16] [rounds, default 5]"""
import os
import random
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rule_sets  # noqa: E402

qarn = os.path.abspath(sys.argv[1])
megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 16
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
env = dict(os.environ, QARNPATH=os.path.dirname(qarn))

MAIN = r"""%%
int main(void)
{
    while (yylex() != 0) {
    }
    printf("%ld %ld %ld %ld %ld\n", idents, numbers, strings, blanks, others);
    return 0;
}
"""
COUNTERS = "%{\nstatic long idents, numbers, strings, blanks, others;\n%}\n"
ACTIONS = ["++idents;", "++numbers;", "++strings;", "++blanks;", "++others;"]


def spec(identifier):
    patterns = [identifier, "[0-9]+", r'\"[^"\\\n]*\"', "[ \\t\\n]+", "."]
    return COUNTERS + "%%\n" + "".join(f"{p}\t{a}\n" for p, a in zip(patterns, ACTIONS)) + MAIN


ASCII_SPEC = spec("[A-Za-z_][A-Za-z0-9_]*")
UNICODE_SPEC = spec("[\\p{L}_][\\p{L}\\p{N}_]*")

ASCII_WORDS = ["count", "index", "value", "buffer_size", "x1", "next", "total", "result"]
UNICODE_WORDS = ["καλημέρα", "σύστημα", "привет", "данные", "日本語", "東京", "grüße", "café",
                 "naïve", "Ångström", "서울", "مرحبا"]


def make_text(words, size):
    rng = random.Random(1)
    parts, length = [], 0
    while length < size:
        r = rng.random()
        if r < 0.55:
            piece = rng.choice(words)
        elif r < 0.7:
            piece = str(rng.randint(0, 99999))
        elif r < 0.8:
            piece = '"' + rng.choice(words) + " " + rng.choice(words) + '"'
        else:
            piece = rng.choice(["(", ")", ";", "=", "+", ",", "{", "}"])
        piece += rng.choice([" ", " ", "\n"])
        parts.append(piece)
        length += len(piece.encode())
    return "".join(parts).encode()


def build(work, name, text, options):
    folder = os.path.join(work, name)
    os.mkdir(folder)
    with open(os.path.join(folder, "spec.l"), "w", encoding="utf-8") as f:
        f.write(text)
    r = subprocess.run([qarn, "-v"] + options + ["spec.l"], cwd=folder, env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        raise SystemExit(f"qarn {' '.join(options)} failed: {r.stderr}")
    total = re.search(r"(\d+) total table entries needed", r.stderr)
    subprocess.run(["cc", "-O2", "-o", "scanner", "lexyy.c"], cwd=folder, check=True)
    return os.path.join(folder, "scanner"), int(total.group(1))


def throughput(work):
    size = megabytes * 1024 * 1024
    inputs = {"ascii": make_text(ASCII_WORDS, size), "non-ascii": make_text(UNICODE_WORDS, size)}
    paths = {}
    for name, data in inputs.items():
        paths[name] = os.path.join(work, name + ".txt")
        with open(paths[name], "wb") as f:
            f.write(data)
    share = sum(b >= 0x80 for b in inputs["non-ascii"]) / len(inputs["non-ascii"])
    runs = [("7-bit rules, ASCII text", "seven", ASCII_SPEC, [], "ascii"),
            ("-U, same rules, ASCII text", "utf8", ASCII_SPEC, ["-U"], "ascii"),
            ("-U \\p{L} rules, ASCII text", "utf8p", UNICODE_SPEC, ["-U"], "ascii"),
            ("-U \\p{L} rules, non-ASCII text", "utf8p2", UNICODE_SPEC, ["-U"], "non-ascii")]
    programs = []
    for label, folder, text, options, which in runs:
        program, _ = build(work, folder, text, options)
        programs.append((label, program, which))
    times = {label: [] for label, _, _ in programs}
    outputs = {}
    for _ in range(rounds):
        for label, program, which in programs:
            elapsed, out = rule_sets.timed_run(program, paths[which])
            times[label].append(elapsed)
            outputs[label] = out
    if outputs[runs[0][0]] != outputs[runs[1][0]]:
        print("WARNING: the 7-bit and the -U scanner count different tokens on the ASCII text")
    base = statistics.median(times[runs[0][0]])
    print(f"Throughput, {megabytes} MB each, median of {rounds} rounds "
          f"(non-ASCII text: {share:.0%} of its bytes above 127)")
    print(f"{'scanner':34} {'seconds':>8} {'MB/s':>8} {'vs 7-bit':>9}")
    for label, _, _ in programs:
        t = statistics.median(times[label])
        print(f"{label:34} {t:8.3f} {megabytes / t:8.1f} {t / base:9.3f}")


def table_sizes(work):
    print("\nTable size (total table entries of -v), same rules")
    header = "-U \\p{L}"
    print(f"{'form':10} {'7-bit':>8} {'-8':>8} {'-U':>8} {header:>10}")
    for form in [[], ["-f"], ["-F"]]:
        row = []
        for text, mode in [(ASCII_SPEC, []), (ASCII_SPEC, ["-8"]), (ASCII_SPEC, ["-U"]),
                           (UNICODE_SPEC, ["-U"])]:
            name = "t" + str(len(os.listdir(work)))
            _, total = build(work, name, text, form + mode)
            row.append(total)
        print(f"{' '.join(form) or 'default':10} {row[0]:8} {row[1]:8} {row[2]:8} {row[3]:10}")


def generation_time(work):
    folder = os.path.join(work, "gen")
    os.mkdir(folder)
    with open(os.path.join(folder, "spec.l"), "w", encoding="utf-8") as f:
        f.write(UNICODE_SPEC)
    best = None
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run([qarn, "-U", "spec.l"], cwd=folder, env=env, check=True)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    print(f"\nGeneration time of the \\p{{L}}/\\p{{N}} identifier rules (-U, best of 3): "
          f"{best * 1000:.1f} ms")


with tempfile.TemporaryDirectory() as work:
    throughput(work)
    table_sizes(work)
    generation_time(work)
