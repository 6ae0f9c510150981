"""Helpers shared by the end-to-end scripts: the three script arguments, the environment a
generated scanner runs in, the C compiler flags it must build under, running independent checks
in parallel, and the closing report. Each script imports it from its own folder."""
import concurrent.futures
import os
import sys

# Arguments of every script: path to qarn, source directory, sanitize (0 or 1).
qarn = os.path.abspath(sys.argv[1])
source_dir = os.path.abspath(sys.argv[2])
sanitize = len(sys.argv) > 3 and sys.argv[3] in ("1", "ON", "TRUE", "true")

# The skeletons sit beside the built qarn; qarn keeps its stores until exit, so the leak checker
# of a sanitized build has nothing to report.
RUN_ENV = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", QARNPATH=os.path.dirname(qarn))
C99_FLAGS = ["-std=c99", "-Wall", "-Wextra", "-Werror"]
SANITIZE_FLAGS = ["-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"]


def run_in_parallel(check, jobs):
    """Runs check(*job) for every job on a thread pool; returns all their failure lists joined."""
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for result in pool.map(lambda job: check(*job), jobs):
            failures += result
    return failures


def report(summary, failures):
    """Prints the summary line and every failure; returns the script's exit status."""
    print(summary)
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0
