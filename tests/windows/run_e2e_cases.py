#!/usr/bin/env python3
"""Runs the end-to-end fixtures (tests/e2e/cases) through a Windows build of relalg under Wine
and compares what it does, byte for byte, with what each case expects: the same rules as
tests/e2e/e2e_test.cpp (standard output, output file, exit status, the lines of standard error,
no other file changed or made; an output file placed beforehand stays as it was unless the case
expects one).

    run_e2e_cases.py RELALG_EXE CASES_FOLDER WORK_FOLDER [--wine WINE] [--variants N]

Cases that need what Windows lacks are left out and listed: devices such as /dev/full, input
permissions. Each case runs as shipped, then (with --variants 2 or 3) with every fast path on and
with the trace on. Also runs a case of its own with file names beyond ASCII. Exits with 1 when a
case fails.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def read(path):
    with open(path, "rb") as f:
        return f.read()


def split_lines(data):
    if not data:
        return []
    lines = data.split(b"\n")
    if data.endswith(b"\n"):
        lines.pop()
    return lines


def list_files(root):
    found = set()
    for folder, dirs, files in os.walk(root):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(folder, d))]:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def snapshot(root):
    contents = {}
    for relative in list_files(root):
        path = os.path.join(root, relative)
        if os.path.isfile(path):
            contents[relative] = read(path)
    return contents


def stderr_problems(expected, got):
    problems = []
    got_lines = split_lines(got)
    diagnostics = []
    for line in split_lines(expected):
        if not line:
            continue
        if line.startswith(b"relalg: "):
            diagnostics.append(line)
        found = line in got_lines if line.startswith(b" ") else line in got
        if not found:
            problems.append("standard error lacks the line %r" % line)
    for line in got_lines:
        if line.startswith(b"relalg: ") and not any(part in line for part in diagnostics):
            problems.append("unexpected diagnostic %r" % line)
    return problems


def first_difference(expected, got):
    at = 0
    while at < len(expected) and at < len(got) and expected[at] == got[at]:
        at += 1
    return "first difference at byte %d: expected %r, got %r" % (
        at, expected[max(0, at - 10):at + 30], got[max(0, at - 10):at + 30])


class Runner:
    def __init__(self, exe, wine, work):
        self.exe = os.path.abspath(exe)
        self.wine = wine
        self.work = work
        environment = {k: v for k, v in os.environ.items() if not k.startswith("RELALG_")}
        self.environment = environment

    def run(self, folder, args, extra_env):
        env = dict(self.environment)
        for line in extra_env:
            name, _, value = line.partition("=")
            env.setdefault(name, value)
        with open(os.devnull, "rb") as devnull:
            done = subprocess.run([self.wine, self.exe] + args, cwd=folder, env=env,
                                  stdin=devnull, capture_output=True, timeout=120)
        return done


def run_case(runner, case_dir, variant):
    """Returns the problems of one case (empty when it passes)."""
    args = [b"in.txt", b"out.txt"]
    if os.path.exists(os.path.join(case_dir, "args")):
        args = split_lines(read(os.path.join(case_dir, "args")))
    args = [a.decode("utf-8") for a in args]
    input_name = args[0] if len(args) == 2 else "input1n.txt"
    output_name = args[1] if len(args) == 2 else "output.txt"
    status_file = os.path.join(case_dir, "expected_status")
    expected_status = int(read(status_file)) if os.path.exists(status_file) else 0
    output_expected = os.path.exists(os.path.join(case_dir, "expected_output"))

    folder = tempfile.mkdtemp(prefix="case-", dir=runner.work)
    try:
        extra = os.path.join(case_dir, "extra")
        if os.path.isdir(extra):
            shutil.copytree(extra, folder, dirs_exist_ok=True)
        input_path = os.path.join(folder, input_name)
        if os.path.exists(os.path.join(case_dir, "input.txt")):
            os.makedirs(os.path.dirname(input_path), exist_ok=True)
            shutil.copyfile(os.path.join(case_dir, "input.txt"), input_path)
        links = os.path.join(case_dir, "links")
        if os.path.exists(links):
            for line in split_lines(read(links)):
                words = line.decode().split()
                if not words:
                    continue
                kind, name, target = words
                if kind == "symlink":
                    os.symlink(target, os.path.join(folder, name))
                else:
                    os.link(os.path.join(folder, target), os.path.join(folder, name))
        output_path = os.path.join(folder, output_name)
        output_existed = os.path.lexists(output_path)
        allowed = list_files(folder)
        before = snapshot(folder)

        env = []
        if os.path.exists(os.path.join(case_dir, "env")):
            env = [l.decode() for l in split_lines(read(os.path.join(case_dir, "env")))]
        if variant == 1:
            env.append("RELALG_TUNING=every-fast-path")
        elif variant == 2:
            env.append("RELALG_TRACE=tables")
        done = runner.run(folder, args, env)

        problems = []
        if done.returncode != expected_status:
            problems.append("exit status %d, expected %d" % (done.returncode, expected_status))
        expected_stdout = read(os.path.join(case_dir, "expected_stdout"))
        if done.stdout != expected_stdout:
            problems.append("standard output differs, " +
                            first_difference(expected_stdout, done.stdout))
        stderr_file = os.path.join(case_dir, "expected_stderr")
        problems += stderr_problems(read(stderr_file) if os.path.exists(stderr_file) else b"",
                                    done.stderr)
        output_relative = os.path.normpath(output_name)
        if not output_expected:
            if os.path.exists(output_path) and not output_existed:
                problems.append("output file %s should not exist" % output_name)
        else:
            allowed.add(output_relative)
            if not os.path.isfile(output_path):
                problems.append("output file %s missing" % output_name)
            else:
                expected = read(os.path.join(case_dir, "expected_output"))
                got = read(output_path)
                if got != expected:
                    problems.append("output file differs, " + first_difference(expected, got))
        after = snapshot(folder)
        for relative, content in before.items():
            if output_expected and relative == output_relative:
                continue
            if after.get(relative) != content:
                problems.append("%s changed by the run" % relative)
        for relative in list_files(folder):
            if relative not in allowed:
                problems.append("unexpected file %s" % relative)
        if problems:
            problems.append("standard error: %r" % done.stderr)
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def unsupported(case_dir):
    """Why a case cannot run on Windows, or None."""
    if os.path.exists(os.path.join(case_dir, "input_mode")):
        return "input permissions"
    args_file = os.path.join(case_dir, "args")
    if os.path.exists(args_file) and b"/dev/" in read(args_file):
        return "a Linux device"
    return None


def run_non_ascii_names(runner):
    """Input and output files named beyond ASCII, through the UTF-16 command line."""
    folder = tempfile.mkdtemp(prefix="names-", dir=runner.work)
    try:
        source = "project(T,b)\n\nT(a text,b text)\n1,\xe9t\xe9\n2,\xfc\n".encode("utf-8")
        with open(os.path.join(folder, "donn\u00e9es \u00fc\u4e2d.txt"), "wb") as f:
            f.write(source)
        done = runner.run(folder, ["donn\u00e9es \u00fc\u4e2d.txt", "r\u00e9sultat-\u00df.txt"], [])
        result = "tabl_1(b text)\n\xe9t\xe9\n\xfc\n".encode("utf-8")
        problems = []
        if done.returncode != 0:
            problems.append("exit status %d: %r" % (done.returncode, done.stderr))
        if done.stdout != result:
            problems.append("standard output %r, expected %r" % (done.stdout, result))
        output = os.path.join(folder, "r\u00e9sultat-\u00df.txt")
        if not os.path.isfile(output) or read(output) != source + b"\n" + result:
            problems.append("output file missing or wrong")
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("cases")
    parser.add_argument("work")
    parser.add_argument("--wine", default="wine64")
    parser.add_argument("--variants", type=int, default=1, choices=[1, 2, 3])
    options = parser.parse_args()
    os.makedirs(options.work, exist_ok=True)
    runner = Runner(options.exe, options.wine, options.work)

    failed, passed, skipped = [], 0, []
    for name in sorted(os.listdir(options.cases)):
        case_dir = os.path.join(options.cases, name)
        if not os.path.isdir(case_dir):
            continue
        reason = unsupported(case_dir)
        if reason:
            skipped.append("%s (%s)" % (name, reason))
            continue
        for variant in range(options.variants):
            problems = run_case(runner, case_dir, variant)
            label = name + ["", " (every fast path)", " (traced)"][variant]
            if problems:
                failed.append(label)
                print("FAILED %s:\n  %s" % (label, "\n  ".join(problems)), flush=True)
            else:
                passed += 1
    problems = run_non_ascii_names(runner)
    if problems:
        failed.append("non-ASCII file names")
        print("FAILED non-ASCII file names:\n  " + "\n  ".join(problems))
    else:
        passed += 1
    print("left out: " + ", ".join(skipped))
    print("%d passed, %d failed%s" % (passed, len(failed),
                                      (": " + ", ".join(failed)) if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
