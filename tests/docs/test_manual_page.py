"""The manual page docs/qarn.1: mandoc -Tlint finds nothing in it (style warnings included), it
renders, it has the sections a manual page needs, its synopsis names and its options section
describes every option of qarn --help, and its header carries the project version."""
import os
import re
import subprocess
import sys

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
page = os.path.join(source_dir, "docs", "qarn.1")
failures = []

lint = subprocess.run(["mandoc", "-Tlint", "-Wstyle", page], capture_output=True, text=True)
if lint.returncode != 0 or lint.stdout or lint.stderr:
    failures.append(f"mandoc -Tlint: status {lint.returncode}: {lint.stdout}{lint.stderr}")

render = subprocess.run(["mandoc", "-Tascii", page], capture_output=True, text=True)
text = re.sub(r".\x08", "", render.stdout)  # overstrikes for bold and underline
for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "ENVIRONMENT", "FILES",
                "EXIT STATUS", "EXAMPLES"):
    if not re.search(rf"^{section}$", text, re.M):
        failures.append(f"no section {section}")

usage = subprocess.run([qarn, "--help"], capture_output=True, text=True).stdout
options = [line.split()[0] for line in usage.split("\n") if line.startswith("  -")]
options_part = text[text.find("\nOPTIONS\n"):text.find("\nTHE SPECIFICATION\n")]
for option in options:
    # "-o<file>" in the usage text is "-ooutput" in the page: compare the option letters only.
    letters = re.match(r"--[A-Za-z0-9-]+|-[A-Za-z0-9]+", option).group(0)
    if not re.search(rf"^ {{7}}{re.escape(letters)}", options_part, re.M):
        failures.append(f"option {option} is not described")

# The synopsis names every option too: the letters without a value in its bracket of letters,
# the others (-c[efmF], -o<file>, --help, ...) by their own letters.
synopsis = text[text.find("\nSYNOPSIS\n"):text.find("\nDESCRIPTION\n")]
letter_groups = "".join(re.findall(r"\[-([0-9A-Za-z]+)\]", synopsis))
for option in options:
    letters = re.match(r"--[A-Za-z0-9-]+|-[A-Za-z0-9]+", option).group(0)
    if letters == option and len(letters) == 2:
        named = letters[1] in letter_groups
    else:
        named = re.search(rf"{re.escape(letters)}(?![A-Za-z-])" if letters.startswith("--")
                          else re.escape(letters), synopsis) is not None
    if not named:
        failures.append(f"option {option} is not in the synopsis")

with open(os.path.join(source_dir, "CMakeLists.txt")) as f:
    version = re.search(r"project\(qarn VERSION (\S+)", f.read()).group(1)
with open(page) as f:
    header = next(line for line in f if line.startswith(".TH"))
if f'"qarn {version}"' not in header:
    failures.append(f"the header {header.strip()!r} does not name qarn {version}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"ok: {len(options)} options")
