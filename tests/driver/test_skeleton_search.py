"""Where qarn finds its skeleton: the current directory, then $QARNPATH (or $INIT when that is
unset), and only when neither is set, the skeleton directory of its own installation (share/qarn
beside its bin/ directory, then the install prefix); each place hides the later ones. A copy of
qarn in a bin/ directory stands for a relocated install; the built qarn finds the build tree's
skeletons with no variable set."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def run(program, args, cwd, env_extra):
    env = {k: v for k, v in os.environ.items() if k not in ("QARNPATH", "INIT")}
    env.update(env_extra)
    return subprocess.run([program] + args, cwd=cwd, env=env, capture_output=True, text=True)


with tempfile.TemporaryDirectory() as root:
    # Each skeleton starts with a comment naming its place, which -t copies to standard output.
    for place in ("cwd", "qarnpath", "init", "inst/share/qarn"):
        write(os.path.join(root, place, "skel.qrn"), f"%% interface\n/* from {place} */\n" +
              "%% tables\n%% routines\n%% matcher\n%% dispatch\n%% closing\n")
    os.makedirs(os.path.join(root, "empty"))
    os.makedirs(os.path.join(root, "inst", "bin"))
    installed = os.path.join(root, "inst", "bin", "qarn")
    shutil.copy2(qarn, installed)
    spec = os.path.join(root, "in.l")
    write(spec, "%%\n")
    cwd, empty = os.path.join(root, "cwd"), os.path.join(root, "empty")
    qarnpath, init = os.path.join(root, "qarnpath"), os.path.join(root, "init")
    missing = "qarn: can't open skeleton file skel.qrn\n"

    # (current directory, environment, extra options, the place used or the whole error text)
    cases = [
        (cwd, {"QARNPATH": qarnpath}, [], "cwd"),
        (cwd, {}, [], "cwd"),
        (empty, {"QARNPATH": qarnpath, "INIT": init}, [], "qarnpath"),
        (empty, {"INIT": init}, [], "init"),
        (empty, {}, [], "inst/share/qarn"),
        # A variable that is set keeps the search to today's places: the install is not tried,
        # and the message names the variable's directory.
        (empty, {"QARNPATH": empty}, [],
         missing + f"qarn: looked in the current directory and in {empty} (QARNPATH)\n"),
        (empty, {"INIT": empty}, [],
         missing + f"qarn: looked in the current directory and in {empty} (INIT)\n"),
        # A skeleton named by -S is the user's own; it is not looked for in the install.
        (empty, {}, ["-Sskel.qrn"], missing),
    ]
    for directory, env, options, expected in cases:
        r = run(installed, ["-t"] + options + [spec], directory, dict(env, TMPDIR=root))
        label = f"{os.path.basename(directory)} {env} {options}"
        if expected.startswith("qarn:"):
            if r.returncode != 1 or r.stderr != expected:
                failures.append(f"{label}: status {r.returncode}, {r.stderr!r}")
        elif r.returncode != 0 or f"/* from {expected} */" not in r.stdout:
            failures.append(f"{label}: status {r.returncode}, {r.stdout[:40]!r} {r.stderr!r}")

    # With the installed skeletons gone the message says where qarn looked: beside its bin/,
    # then under the install prefix that this build was configured with.
    with open(os.path.join(os.path.dirname(qarn), "driver", "build_config.h")) as f:
        prefixed = re.search(r'INSTALLED_SKELETON_DIR = "([^"]*)"', f.read()).group(1)
    shutil.rmtree(os.path.join(root, "inst", "share"))
    r = run(installed, ["-t", spec], empty, {"TMPDIR": root})
    looked = ("qarn: looked in the current directory and in "
              f"{os.path.join(root, 'inst', 'share', 'qarn')}, {prefixed}\n")
    if r.returncode != 1 or r.stderr != missing + looked:
        failures.append(f"nothing installed: status {r.returncode}, {r.stderr!r}")

    # The built qarn, with no variable set and no skeleton at hand, uses the build tree's own
    # (the real skeletons, so the scanner is complete).
    r = run(qarn, ["-t", spec], empty, {"TMPDIR": root})
    if r.returncode != 0 or "YY_DECL" not in r.stdout:
        failures.append(f"build tree: status {r.returncode}, {r.stderr!r}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
