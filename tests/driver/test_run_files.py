"""The files of a run as seen from outside: where the skeleton is looked for, no "lexyy.c" after a
failed run, the action file removed at the end, and the exit status."""
import os
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []


def run(args, cwd, env_extra=None, env_drop=()):
    env = {k: v for k, v in os.environ.items() if k not in env_drop}
    env.update(env_extra or {})
    return subprocess.run([qarn] + args, cwd=cwd, env=env, capture_output=True, text=True)


def check(label, condition, detail=""):
    if not condition:
        failures.append(f"{label}: {detail}")


with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as skels, \
        tempfile.TemporaryDirectory() as empty, tempfile.TemporaryDirectory() as tmp:
    with open(os.path.join(skels, "skel.qrn"), "w") as f:
        f.write("%%\n")
    base_env = {"TMPDIR": tmp}
    drop = ("QARNPATH", "INIT")

    # A missing input ends with status 1 and leaves no lexyy.c, nor any temporary output.
    r = run(["missing.l"], work, base_env, drop)
    check("missing input status", r.returncode == 1, r.returncode)
    check("missing input message", r.stderr == "qarn: can't open missing.l\n", r.stderr)
    check("no lexyy.c", os.listdir(work) == [], os.listdir(work))

    spec = os.path.join(work, "in.l")
    with open(spec, "w") as f:
        f.write("%%\n")

    # The skeleton: not in the current directory, found under QARNPATH, else under INIT.
    for variable in ("QARNPATH", "INIT"):
        r = run(["-t", "-x", spec], work, dict(base_env, **{variable: skels}), drop)
        check(f"{variable} options fail first", "unknown flag x" in r.stderr, r.stderr)
        r = run(["-t", spec], work, dict(base_env, **{variable: skels}), drop)
        check(f"{variable} finds skeleton", "can't open skeleton" not in r.stderr, r.stderr)
    # INIT is not consulted when QARNPATH is set, even to a directory without the skeleton.
    r = run(["-t", spec], work, dict(base_env, QARNPATH=empty, INIT=skels), drop)
    check("QARNPATH hides INIT", r.stderr == "qarn: can't open skeleton file skel.qrn\nqarn: "
          f"looked in the current directory and in {empty} (QARNPATH)\n", r.stderr)
    # An empty -S path names no file.
    r = run(["-t", "-S", "", spec], work, base_env, drop)
    check("empty -S", r.stderr == "qarn: can't open skeleton file \n", repr(r.stderr))

    # Whatever the outcome, no action file stays in the temporary directory.
    check("action file removed", os.listdir(tmp) == [], os.listdir(tmp))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
