#!/usr/bin/env python3
"""Checks that every source file of the repository compiles on its own, not only inside a batch.

tools/check_alone.py <build folder>: the folder must be configured with VELTRANE_UNITY and
VELTRANE_UNITY_TESTS off, so that its compile_commands.json names each file. Every command whose file
lies in the repository is run again with -fsyntax-only instead of writing an object file: the
front end alone finds a missing include or declaration, for a fraction of a compile's cost, and ccache
(when installed) keeps the verdict of an unchanged file as it keeps an object file. Files the
build generates are left out; they compile alone in every build. Runs CMAKE_BUILD_PARALLEL_LEVEL
compilers at once (default: one per core). Prints each failure with the compiler's message and exits 1
when there is any.
"""

import json
import os
import shlex
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


CCACHE = shutil.which("ccache")


def syntax_only(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = [CCACHE] if CCACHE else []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a == "-c":
            out += ["-c", "-fsyntax-only"]
        else:
            out.append(a)
    return out


def check(entry):
    run = subprocess.run(syntax_only(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stdout + run.stderr


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_alone.py <build folder>")
    build = os.path.realpath(sys.argv[1])
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    mine = []
    for e in entries:
        path = os.path.realpath(os.path.join(e["directory"], e["file"]))
        if os.path.basename(path).startswith("unity_"):
            sys.exit(f"{build} compiles in batches: configure it with -DVELTRANE_UNITY=OFF -DVELTRANE_UNITY_TESTS=OFF")
        if path.startswith(build + os.sep) or not path.startswith(root + os.sep):
            continue
        mine.append(e)
    # One command per file: a file built into several targets is checked once.
    unique = {}
    for e in mine:
        unique.setdefault(os.path.realpath(os.path.join(e["directory"], e["file"])), e)
    failed = 0
    jobs = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or os.cpu_count() or 1)
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, code, text in pool.map(check, unique.values()):
            if code != 0:
                failed += 1
                print(f"{os.path.relpath(path, root)} does not compile on its own:\n{text}")
    print(f"{len(unique) - failed} of {len(unique)} source files compile on their own")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
