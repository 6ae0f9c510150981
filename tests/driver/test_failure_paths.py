"""How every kind of run ends, one row per way: the exit status, the exact standard error, and what
is left afterwards in the output directory (an earlier lexyy.c untouched after any failure, a new
one only after success, no temporary output) and in TMPDIR (no action file), including the
specification scanner's own failures and the fatal signals."""
import os
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import time

qarn, source_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
failures = []
LAST_GOOD = b"/* the lexyy.c of an earlier good run */\n"


def error(line, message):
    return f"Syntax error at line {line}:  {message}\n"


# (name, specification bytes, options, status, exact standard error). Status 0 must write a new
# lexyy.c; any other status must leave the earlier one as it was.
CASES = [
    ("accepted", b"%%\na ;\n", [], 0, ""),
    ("reported errors", b"%%\na{2,1} ;\n(b ;\n", [], 1,
     error(2, "bad iteration values") + error(3, "unbalanced parenthesis: ( without )")),
    ("fatal parse error", b"%%\nab)", [], 1,
     error(2, "unbalanced parenthesis: ) without (") + "qarn: fatal parse error at line 2\n"),
    ("fatal error in section 1", b"%s A\n%x A\n%%\n", [], 1,
     "qarn: start condition A declared twice\n"),
    ("missing skeleton", b"%%\na ;\n", ["-Sno-such.qrn"], 1,
     "qarn: can't open skeleton file no-such.qrn\nqarn: looked in the current directory and in "
     f"{os.path.dirname(qarn)} (QARNPATH)\n"),
    ("missing input", None, ["missing.l"], 1, "qarn: can't open missing.l\n"),
    ("bad option", b"%%\n", ["-q"], 1, "qarn: unknown flag q\n"),
    ("NUL byte", b"%%\na\0b\n", [], 1, "no match in qarn scanner - possible NULL in input\n"),
    # What the specification scanner cannot read ends the run with an error at its line.
    ("newline in a start-condition prefix", b"%%\n<\n", [], 1,
     error(2, "bad start condition list")),
    ("code block without its end", b"%{\nint x;", [], 1, error(1, "unterminated code block")),
    ("line of 600 bytes in section 1", b"D " + b"a" * 600 + b"\n%%\n{D} ;\n", [], 0, ""),
    # Definitions that double at each level, read where no NFA is built (after the rule's
    # error), stop at the expansion limit instead of running for minutes.
    ("definitions that expand past 1 MiB",
     b"D0 x\n" + b"".join(b"D%d {D%d}{D%d}\n" % (k, k - 1, k - 1) for k in range(1, 24)) +
     b"%%\n){D23} ;\n", [], 1,
     error(26, "unbalanced parenthesis: ) without (") +
     error(26, "definitions expand to more than 1 MiB of pattern on one line")),
    # The limit itself: two uses of a long definition, together just past 1 MiB or just under.
    ("a definition used twice, past 1 MiB", b"D " + b"a" * 600000 + b"\n%%\n){D}{D} ;\n", [], 1,
     error(3, "unbalanced parenthesis: ) without (") +
     error(3, "definitions expand to more than 1 MiB of pattern on one line")),
    ("a definition used twice, under 1 MiB", b"D " + b"a" * 500000 + b"\n%%\n){D}{D} ;\n", [], 1,
     error(3, "unbalanced parenthesis: ) without (")),
    ("long definitions nested 20 deep",
     b"D0 x\n" + b"".join(b"D%d {D%d}%s\n" % (k, k - 1, b"y" * 400) for k in range(1, 20)) +
     b"%%\n{D19} ;\n", [], 0, ""),
    ("self-referring definition", b"D {D}x\n%%\n{D} ;\n", [], 1,
     error(3, "definition refers to itself") + error(3, "unrecognized rule")),
    # An escaped ']' does not end the class, and the {D} inside it is text.
    ("a reference inside a class after an escape", b"D [\\]{D}]\n%%\n{D} ;\n", [], 0, ""),
]


def run(text, options, work, tmp, **kwargs):
    if text is not None:
        with open(os.path.join(work, "spec.l"), "wb") as f:
            f.write(text)
    files = [] if any(o.endswith(".l") for o in options) else ["spec.l"]
    env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=tmp)
    streams = kwargs or {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE}
    return subprocess.run([qarn] + options + files, cwd=work, env=env, timeout=60, **streams)


def check_leftovers(name, work, tmp, status):
    expected = {"lexyy.c", "spec.l"}
    listed = set(os.listdir(work))
    if listed - expected or os.listdir(tmp):
        failures.append(f"{name}: left {sorted(listed - expected)} and in TMPDIR {os.listdir(tmp)}")
    with open(os.path.join(work, "lexyy.c"), "rb") as f:
        written = f.read()
    if status == 0 and (written == LAST_GOOD or b"yylex" not in written):
        failures.append(f"{name}: no new lexyy.c after success")
    if status != 0 and written != LAST_GOOD:
        failures.append(f"{name}: the earlier lexyy.c was changed ({len(written)} bytes)")


def fresh_directories(work, tmp):
    for directory in (work, tmp):
        for entry in os.listdir(directory):
            os.remove(os.path.join(directory, entry))
    with open(os.path.join(work, "lexyy.c"), "wb") as f:
        f.write(LAST_GOOD)
    with open(os.path.join(work, "spec.l"), "wb") as f:
        f.write(b"%%\n")


with tempfile.TemporaryDirectory() as work, tempfile.TemporaryDirectory() as tmp:
    for name, text, options, status, stderr in CASES:
        fresh_directories(work, tmp)
        r = run(text, options, work, tmp)
        if r.returncode != status or r.stderr.decode("latin-1") != stderr:
            failures.append(f"{name}: status {r.returncode}, stderr {r.stderr!r}")
        check_leftovers(name, work, tmp, status)
        # The same run with -t writes nothing to lexyy.c and no temporary at all.
        if options != ["-q"]:
            fresh_directories(work, tmp)
            r = run(text, ["-t"] + options, work, tmp)
            if r.returncode != status:
                failures.append(f"{name} -t: status {r.returncode}")
            check_leftovers(name + " -t", work, tmp, 1)

    # The generated file gets the permissions of a newly created file, not mkstemp's 0600.
    fresh_directories(work, tmp)
    os.remove(os.path.join(work, "lexyy.c"))
    old_mask = os.umask(0o022)
    run(b"%%\na ;\n", [], work, tmp)
    os.umask(old_mask)
    mode = stat.S_IMODE(os.stat(os.path.join(work, "lexyy.c")).st_mode)
    if mode != 0o644:
        failures.append(f"lexyy.c mode {mode:o} under umask 022")

    # A symbolic link named as the output stays a link to the new file; a device is written
    # directly.
    fresh_directories(work, tmp)
    os.rename(os.path.join(work, "lexyy.c"), os.path.join(work, "real.c"))
    os.symlink("real.c", os.path.join(work, "lexyy.c"))
    r = run(b"%%\na ;\n", [], work, tmp)
    with open(os.path.join(work, "real.c"), "rb") as f:
        linked = b"yylex" in f.read()
    if r.returncode != 0 or not os.path.islink(os.path.join(work, "lexyy.c")) or not linked:
        failures.append(f"output through a symbolic link: status {r.returncode}, link kept "
                        f"{os.path.islink(os.path.join(work, 'lexyy.c'))}, file written {linked}")
    os.remove(os.path.join(work, "lexyy.c"))
    os.remove(os.path.join(work, "real.c"))
    r = run(b"%%\na ;\n", ["-o/dev/stdout"], work, tmp)
    if r.returncode != 0 or b"yylex" not in r.stdout or os.listdir(tmp):
        failures.append(f"-o/dev/stdout: status {r.returncode}, {len(r.stdout)} bytes")

    # -t: section-1 code after a reported error no longer reaches standard output.
    fresh_directories(work, tmp)
    r = run(b"%{\nint before;\n%}\n%s\n%{\nint after;\n%}\n%%\na ;\n", ["-t"], work, tmp)
    if r.returncode != 1 or b"int before;" not in r.stdout or b"int after;" in r.stdout:
        failures.append(f"-t after an error: status {r.returncode}, after in output: "
                        f"{b'int after;' in r.stdout}")
    # A generated file that cannot be written is a failure, not a success.
    with open("/dev/full", "wb") as full:
        r = run(b"%%\na ;\n", ["-t"], work, tmp, stdout=full, stderr=subprocess.PIPE)
    if r.returncode != 1 or r.stderr != b"qarn: could not write standard output\n":
        failures.append(f"-t to a full device: status {r.returncode}, stderr {r.stderr!r}")

    # A regular file that cannot be written: a file-size limit that the generated file passes
    # (16 KiB), or with -t the header (1 KiB), while the action file stays under it. With SIGXFSZ
    # ignored the write fails and the run reports it; with SIGXFSZ as is, the signal ends the
    # run. Either way the earlier lexyy.c and header stay, and no temporary is left.
    def limited(size, ignore):
        def set_limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore else signal.SIG_DFL)
        return set_limit
    header = os.path.join(work, "h.h")
    for options, size, ignore, status, stderr in (
            (["-Hh.h"], 16384, True, 1, b"qarn: could not write lexyy.c\n"),
            (["-Hh.h"], 16384, False, -signal.SIGXFSZ, b""),
            (["-t", "-Hh.h"], 1024, True, 1, b"qarn: could not write h.h\n"),
            (["-t", "-Hh.h"], 1024, False, -signal.SIGXFSZ, b"")):
        name = f"file-size limit {size}, {' '.join(options)}, SIGXFSZ ignored {ignore}"
        fresh_directories(work, tmp)
        with open(header, "wb") as f:
            f.write(LAST_GOOD)
        r = run(b"%%\na ;\n", options, work, tmp, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, preexec_fn=limited(size, ignore))
        with open(header, "rb") as f:
            header_kept = f.read() == LAST_GOOD
        os.remove(header)
        if r.returncode != status or r.stderr != stderr or not header_kept:
            failures.append(f"{name}: status {r.returncode}, stderr {r.stderr!r}, "
                            f"header kept {header_kept}")
        check_leftovers(name, work, tmp, 1)
    # A header that cannot be written fails the run, and lexyy.c stays as it was; a written one
    # comes with the new lexyy.c.
    fresh_directories(work, tmp)
    r = run(b"%%\na ;\n", ["-H/dev/full"], work, tmp)
    if r.returncode != 1 or r.stderr != b"qarn: could not write /dev/full\n":
        failures.append(f"-H/dev/full: status {r.returncode}, stderr {r.stderr!r}")
    check_leftovers("-H/dev/full", work, tmp, 1)
    r = run(b"%%\na ;\n", ["-Hh.h"], work, tmp)
    with open(header, "rb") as f:
        header_written = b"#ifndef QARN_H_H" in f.read()
    os.remove(header)
    if r.returncode != 0 or not header_written:
        failures.append(f"-Hh.h: status {r.returncode}, header written {header_written}")
    check_leftovers("-Hh.h", work, tmp, 0)

    # A fatal signal while qarn waits for its specification on a pipe: the temporary files go,
    # the earlier lexyy.c stays, and the process ends by that signal. SIGKILL cannot be caught:
    # the action file, which has no name once it is open, still leaves nothing in TMPDIR (the
    # temporary output beside lexyy.c is all that can stay).
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGXCPU, signal.SIGXFSZ,
                   signal.SIGKILL):
        fresh_directories(work, tmp)
        env = dict(os.environ, QARNPATH=os.path.dirname(qarn), TMPDIR=tmp)
        p = subprocess.Popen([qarn], cwd=work, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        p.stdin.write(b"%{\nint x;\n")
        p.stdin.flush()
        deadline = time.time() + 20
        def started():
            return any(f.startswith(".qarn") for f in os.listdir(work))
        def waiting_on_pipe():
            # Both files in TMPDIR (the action file and the copy of the pipe) are open and have
            # lost their names: qarn is then reading its input. Before that, a SIGKILL could
            # land between a file's mkstemp and its unlink.
            links = []
            for fd in os.listdir(f"/proc/{p.pid}/fd"):
                try:
                    links.append(os.readlink(f"/proc/{p.pid}/fd/{fd}"))
                except OSError:
                    pass
            in_tmp = [link for link in links if link.startswith(os.path.realpath(tmp) + "/")]
            return len(in_tmp) >= 2 and all(link.endswith(" (deleted)") for link in in_tmp)
        while not (started() and waiting_on_pipe()) and time.time() < deadline:
            time.sleep(0.01)
        was_started = started()
        p.send_signal(number)
        p.wait(timeout=20)
        p.stdin.close()
        if not was_started:
            failures.append(f"signal {number}: the temporary output was never made")
        if p.returncode != -number:
            failures.append(f"signal {number}: status {p.returncode}")
        if number != signal.SIGKILL:
            check_leftovers(f"signal {number}", work, tmp, 1)
        else:
            with open(os.path.join(work, "lexyy.c"), "rb") as f:
                kept = f.read() == LAST_GOOD
            if os.listdir(tmp) or not kept:
                failures.append(f"SIGKILL: left in TMPDIR {os.listdir(tmp)}, lexyy.c kept {kept}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("ok")
