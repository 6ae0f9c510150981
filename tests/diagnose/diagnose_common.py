"""Helpers shared by the diagnosis scripts: the script arguments, a qarn run on a specification
text in a fresh directory, and the table forms every analysis must agree in."""
import os
import subprocess
import sys
import tempfile

qarn = os.path.abspath(sys.argv[1])
source_dir = os.path.abspath(sys.argv[2])
RUN_ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QARNPATH=os.path.dirname(qarn))

# Compressed forms first; -f and -F cannot be combined with -r.
TABLE_FORMS = ["", "-c", "-ce", "-cm", "-cem", "-f", "-cfe", "-F", "-cFe"]


class Run:
    """One finished qarn run: its status, standard error, and the files it left behind."""

    def __init__(self, status, stderr, files):
        self.status, self.stderr, self.files = status, stderr, files


def run_qarn(spec, flags, keep=("lexyy.c",), work=None):
    """Runs qarn with flags (a list) on spec (text) in work, or in a fresh directory; returns a Run
    with the files named in keep that exist afterwards, read as text."""
    def go(folder):
        with open(os.path.join(folder, "rules.l"), "w") as f:
            f.write(spec)
        r = subprocess.run([qarn] + flags + ["rules.l"], cwd=folder, env=RUN_ENV,
                           capture_output=True, text=True)
        files = {}
        for name in keep:
            path = os.path.join(folder, name)
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    files[name] = f.read()
        return Run(r.returncode, r.stderr, files)
    if work is not None:
        return go(work)
    with tempfile.TemporaryDirectory() as folder:
        return go(folder)


def report(summary, failures):
    print(summary)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0
