"""The fuzzing campaign's two ends: the seed corpus, and the replay of what the fuzzer found.

    fuzz_corpus.py seeds SOURCE_DIR OUT_DIR
        Writes one seed per fixture specification (tests/e2e/*/rules.l, scanner/scanner.l) and
        one code-free copy of each (every action ";", no C code), each behind a selector byte
        that picks the option set of fuzz_target.cpp, turning with the seed's number.
    fuzz_corpus.py replay FUZZ_TARGET ENTRY_DIR...
        Runs the target on every entry once more, outside the fuzzer, each in a clean temporary
        directory with its own TMPDIR, and fails on a signal, an exit status other than 0 or 1,
        a sanitizer report, a temporary file left behind, or a code-free specification that was
        accepted and whose generated scanner does not compile as C99.

Prints "fuzz replay: N passed, M failed" and exits 1 when anything failed.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile

RUN_TIMEOUT = 30
# Actions that are C whatever the patterns are; a specification whose every action is one of
# them, with no other C code, must give a scanner that compiles.
CODE_FREE_ACTIONS = {b"", b";", b"|", b"ECHO;"}
SECTION_1_LINE = re.compile(rb"(%[sSxX][a-zA-Z]*([ \t]+[A-Za-z_][A-Za-z0-9_]*)*[ \t]*"
                            rb"|[A-Za-z_][A-Za-z0-9_-]*[ \t]+[^ \t].*|[ \t]*)\r?")
DEFINITION = re.compile(rb"[A-Za-z_][A-Za-z0-9_-]*[ \t]+([^ \t].*)")


# A class text as the specification scanner reads one: a '[' that starts no such text (an
# unclosed "[", or "[]" and "[^]" with no ']' after them, since a ']' first in a class is a
# member) is a plain character.
CLASS_MEMBER = rb"(?:[^\\\]\n]|\\.|\[:[^:\]\n]*:\])"
CLASS_TEXT = re.compile(rb"\[(?:\^(?:\]|%s)|\]|[^\\\]\n^]|\\.|\[:[^:\]\n]*:\])%s*\]"
                        % (CLASS_MEMBER, CLASS_MEMBER))
# The lines that open and close a start-condition scope.
SCOPE_LINE = re.compile(rb"<[^>\n]*>\{[ \t\r]*|[ \t]*\}[ \t\r]*")


def posix_item_takes_closing_bracket(text):
    """Whether a [:name:] item in the class text would take its closing ']'; the scanner then
    reads "[:" as two characters, and the class ends at its first ']'."""
    i, last = 1, len(text) - 1
    while i < last:
        if text[i:i + 1] == b"\\":
            i += 2
            continue
        if text[i:i + 2] == b"[:":
            j = min((k for k in (text.find(c, i + 2) for c in (b":", b"]", b"\n")) if k >= 0),
                    default=-1)
            if j >= 0 and j + 1 <= last and text[j:j + 2] == b":]":
                if j + 1 == last:
                    return True
                i = j + 2
                continue
        i += 1
    return False


def class_text_end(line, i):
    """Where the class text that starts at line[i] ends, as the scanner reads it: the longest
    match of its rule, cut at the first ']' when its [:name:] items are characters; None when
    none starts there."""
    for j in range(len(line), i + 2, -1):
        if CLASS_TEXT.fullmatch(line, i, j):
            if posix_item_takes_closing_bracket(line[i:j]):
                first = i + 2 if line[i + 1:i + 2] == b"^" else i + 1
                k = first
                while k < j:
                    if line[k:k + 1] == b"\\":
                        k += 2
                    elif line[k:k + 1] == b"]" and k > first:
                        return k + 1
                    else:
                        k += 1
            return j
    return None


def pattern_end(line):
    """Where the pattern of a rule line ends (the first blank outside quotes, classes and braces,
    or the line's end); None when the line is not one a rule can be read from."""
    i, quoted, depth = 0, False, 0
    while i < len(line):
        ch = line[i:i + 1]
        if ch == b"\\":
            i += 2
            continue
        if quoted:
            quoted = ch != b'"'
        elif ch == b'"':
            quoted = True
        elif ch == b"[":
            end = class_text_end(line, i)
            if end is not None:
                i = end
                continue
        elif ch == b"{":
            depth += 1
        elif ch == b"}":
            # A '}' that no '{' opened is a plain character.
            depth = max(depth - 1, 0)
        elif ch in (b" ", b"\t") and depth == 0:
            return i
        i += 1
    return None if quoted else len(line)


def split_sections(text):
    sections = re.split(rb"(?m)^%%[^\n]*\n?", text, maxsplit=2)
    return sections + [b""] * (3 - len(sections))


def code_free_variant(text):
    """The specification with its definitions, declarations and patterns, every action ";"."""
    first, rules, _ = split_sections(text)
    kept = [line for line in first.split(b"\n") if SECTION_1_LINE.fullmatch(line)]
    out, open_braces = [], 0
    for line in rules.split(b"\n"):
        if open_braces > 0:
            open_braces += line.count(b"{") - line.count(b"}")
            continue
        if SCOPE_LINE.fullmatch(line):
            out.append(line)
            continue
        if not line.strip() or line[:1] in (b" ", b"\t", b"%", b"}", b"/"):
            continue
        end = pattern_end(line)
        if end is None or end == 0:
            continue
        action = line[end:]
        open_braces = action.count(b"{") - action.count(b"}")
        out.append(line[:end] + b"\t;")
    return b"\n".join(kept) + b"\n%%\n" + b"\n".join(out) + b"\n"


def is_code_free(text):
    """Whether the specification holds no C code of its own: then an accepted run must give a
    scanner that compiles."""
    text = text.replace(b"\r\n", b"\n")
    # The rest of a "%%" line is copied into the scanner as it stands: C code of the user's.
    if any(sep[2:].strip() for sep in re.findall(rb"(?m)^%%[^\n]*", text)[:2]):
        return False
    first, rules, user_code = split_sections(text)
    sections_follow = len(re.findall(rb"(?m)^%%", text)) > 1
    if user_code.strip():
        return False
    for line in first.split(b"\n"):
        if not SECTION_1_LINE.fullmatch(line):
            return False
        # A definition goes back into the patterns that use it, where a blank in it ends the
        # pattern and starts the action.
        name_and_value = DEFINITION.fullmatch(line)
        if name_and_value:
            value = name_and_value.group(1).rstrip(b" \t\r")
            if pattern_end(value) != len(value):
                return False
    lines = rules.split(b"\n")
    for number, line in enumerate(lines):
        if not line.strip():
            continue
        # Indented lines and lines after "\r" are code; so is a comment that starts a line.
        if line[:1] in (b" ", b"\t", b"\r", b"%") or line.startswith(b"/*"):
            return False
        end = pattern_end(line)
        if end is None or line[end:].strip() not in CODE_FREE_ACTIONS:
            return False
        # Only a "|" right after the blanks, with a newline after it, shares the next rule's
        # action; after another character or at the end of the input it is the action's text.
        if line[end:].strip() == b"|" and (
                not line[end:].lstrip(b" \t").startswith(b"|") or
                (number == len(lines) - 1 and not sections_follow)):
            return False
    return True


def make_seeds(source_dir, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    specs = sorted(glob.glob(os.path.join(source_dir, "tests", "e2e", "*", "rules.l")))
    specs.append(os.path.join(source_dir, "scanner", "scanner.l"))
    number = 0
    for path in specs:
        with open(path, "rb") as f:
            text = f.read()
        name = os.path.basename(os.path.dirname(path))
        for kind, seed in (("full", text), ("code-free", code_free_variant(text))):
            with open(os.path.join(out_dir, f"{number:03d}-{name}-{kind}"), "wb") as f:
                f.write(bytes([number % 256]) + seed)
            number += 1
    print(f"fuzz seeds: {number} written to {out_dir}")


def replay_one(target, path):
    """The problems of one entry, as texts."""
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    with tempfile.TemporaryDirectory() as work:
        tmp = os.path.join(work, "tmp")
        os.mkdir(tmp)
        env = dict(os.environ, TMPDIR=tmp, ASAN_OPTIONS="detect_leaks=0:abort_on_error=1",
                   UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1")
        try:
            r = subprocess.run([target], input=data, cwd=work, env=env, capture_output=True,
                               timeout=RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            return [f"no end within {RUN_TIMEOUT} s"]
        err = r.stderr.decode("latin-1")
        if r.returncode < 0 or r.returncode not in (0, 1):
            problems.append(f"exit status {r.returncode}")
        if "runtime error" in err or "Sanitizer" in err:
            problems.append("sanitizer report: " + err[-2000:])
        left = os.listdir(tmp) + [f for f in os.listdir(work) if f != "tmp"]
        if left:
            problems.append(f"temporary files left behind: {left}")
        if r.returncode == 0 and is_code_free(data[1:]):
            c = subprocess.run(["cc", "-std=c99", "-fsyntax-only", "-x", "c", "-"],
                               input=r.stdout, capture_output=True, timeout=120)
            if c.returncode != 0:
                problems.append("accepted, but the scanner does not compile:\n" +
                                c.stderr.decode("latin-1")[:2000])
    return problems


def replay(target, dirs):
    entries = sorted(p for d in dirs for p in glob.glob(os.path.join(d, "*")) if os.path.isfile(p))
    passed, failures = 0, []
    for path in entries:
        problems = replay_one(target, path)
        if problems:
            # The input itself, so that a failure seen only in a CI log can be replayed.
            with open(path, "rb") as f:
                data = f.read()
            failures.append(f"{path}: " + "; ".join(problems) + f"\n  input: {data[:600]!r}")
        else:
            passed += 1
    for failure in failures:
        print(failure)
    print(f"fuzz replay: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "seeds":
        make_seeds(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 4 and sys.argv[1] == "replay":
        sys.exit(replay(os.path.abspath(sys.argv[2]), sys.argv[3:]))
    else:
        sys.exit(__doc__)
