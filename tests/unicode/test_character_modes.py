"""The three character modes at the command line: what each refuses in a pattern and with which
message and line, the escapes that only -8 and -U give a meaning (\\x stays the letter x in a
7-bit run), the token trace of code points, bytes and named sets, and the size of the character
set in the -v report."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []


def error(line, message):
    return "Syntax error at line %d:  %s\n" % (line, message)


BYTES_MESSAGE = ("illegal trailing context (under -U lengths are counted in bytes, and its "
                 "characters differ in UTF-8 length)")

# Each case: a name, the specification (bytes), the options, and what standard error must
# contain (every text of the list, in order).
CASES = [
    ("-7 refuses a byte above 127", b"%%\n\xe9  x;\n", ["-7"],
     [error(2, "character above 127 not allowed")]),
    ("-7 reads \\x as a hex escape", b"%%\n\\x41\\x7a  x;\n", ["-7", "-T"], ["1\tAz\n"]),
    ("-7 refuses \\xE9", b"%%\n\\xE9  x;\n", ["-7"],
     [error(2, "escape sequence above 127 not allowed")]),
    ("-7 refuses \\0351", b"%%\n\\0351  x;\n", ["-7"],
     [error(2, "escape sequence above 127 not allowed")]),
    ("-8 takes bytes, \\xHH and octal to \\0377, NUL among them",
     b"%%\n\xe9\\xFF\\0377\\0\\x00  x;\n", ["-8", "-v"], ["/256 equivalence classes created\n"]),
    ("8-bit by default", b"%%\n\xe9\\377  x;\n", ["-v"], ["/256 equivalence classes created\n"]),
    ("-8 refuses octal above 255", b"%%\n\\0777  x;\n", ["-8"],
     [error(2, "escape sequence above 255 not allowed")]),
    ("-D refuses NUL by name", b"%%\n\\0  x;\n[\\x00]  y;\n", ["-D"],
     [error(2, "NUL in a pattern is not supported with -D"),
      error(3, "NUL in a pattern is not supported with -D")]),
    ("-U refuses NUL by name", b"%%\n\\x00  x;\n", ["-U"],
     [error(2, "NUL in a pattern is not supported with -U")]),
    ("-7 refuses NUL", b"%%\n\\x00  x;\n", ["-7"], [error(2, "escape sequence for null not allowed")]),
    ("-U trace shows characters, bytes and sets", "%%\né[α-ω]\\xC3\\u{E9}\\p{L}  x;\n".encode(),
     ["-U", "-T"], ["1\té[α-ω]\\xC3é\\p{L}\n"]),
    ("-U refuses malformed UTF-8 with its line",
     b"%%\na  x;\n\xc3(  y;\n\"\xe2\x82\"  z;\n\xed\xa0\x80  w;\n", ["-U"],
     [error(3, "malformed UTF-8 character in pattern"),
      error(4, "malformed UTF-8 character in pattern"),
      error(5, "malformed UTF-8 character in pattern")]),
    ("-U \\u{} takes 1 to 6 hex digits of a scalar value",
     b"%%\n\\u{}  x;\n\\u{1234567}  x;\n\\u{110000}  x;\n\\u{D800}  x;\n\\u{0}  x;\n", ["-U"],
     [error(2, "\\u{...} takes 1 to 6 hex digits"), error(3, "\\u{...} takes 1 to 6 hex digits"),
      error(4, "\\u{...} is not a Unicode scalar value"),
      error(5, "\\u{...} is not a Unicode scalar value"),
      error(6, "escape sequence for null not allowed")]),
    ("-U refuses unknown properties, mixed ranges and bytes in negated classes",
     b"%%\n\\p{Klingon}  x;\n[\\xC0-z]  y;\n[^\\xC0]  z;\n", ["-U"],
     [error(2, "unknown Unicode property in \\p{...}"),
      error(3, "a range in a character class mixes a byte and a character"),
      error(4, "a negated character class cannot hold a byte")]),
    # Trailing context under -U counts bytes: a part of one character of 1 or 2 bytes varies and
    # the message says why; a part whose characters or bytes vary gets the usual message. The
    # second byte of À and € is 80, the lowest continuation byte; x+y loops inside; an empty
    # part counts as variable and has no number of characters.
    ("-U trailing context of characters of different byte lengths",
     "%%\n[aé]/x+  x;\nx+/[aé]  y;\nx+/y+  z;\nx+/(a|bc)  w;\nx+/[aÀ€]  v;\n"
     "(x+y)/(a|bc)  u;\n(\"\"|\"\")/x+  t;\n".encode(), ["-U"],
     [error(2, BYTES_MESSAGE), error(3, BYTES_MESSAGE), error(4, "illegal trailing context"),
      error(5, "illegal trailing context"), error(6, BYTES_MESSAGE),
      error(7, "illegal trailing context"), error(8, "illegal trailing context")]),
    ("without -U an alternation counts as variable in trailing context, whatever its lengths",
     b"%%\na|b/x+  x;\nx+/(a|b)  y;\n", [],
     [error(2, "illegal trailing context"), error(3, "illegal trailing context")]),
    ("a [:name:] that would take the closing ] is text, as before POSIX classes",
     b"%%\n[[:alpha:]  x;\n[x[:digit:]]  y;\n", ["-T"], ["1\t[\\[:alpha:]\n2\t[x[:digit:]]\n"]),
    ("POSIX names are checked in every mode", b"%%\n[[:alhpa:]]  x;\n[[:digit:]-z]  y;\n", [],
     [error(2, "unknown POSIX class name inside [: :]"),
      error(3, "a set cannot end a range in a character class")]),
]

with tempfile.TemporaryDirectory() as work:
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=work)
    spec = os.path.join(work, "spec.l")
    for name, text, options, expected in CASES:
        with open(spec, "wb") as f:
            f.write(text)
        r = subprocess.run([qarn, "-t"] + options + ["spec.l"], cwd=work, env=env,
                           capture_output=True)
        err = r.stderr.decode("utf-8", errors="replace")
        position = 0
        for piece in expected:
            found = err.find(piece, position)
            if found < 0:
                failures.append("%s: %r missing from stderr:\n%s" % (name, piece, err))
                break
            position = found + len(piece)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
