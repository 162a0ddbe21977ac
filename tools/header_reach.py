#!/usr/bin/env python3
"""How many translation units of a configured build a change to a header recompiles.

    python3 tools/header_reach.py build/test [header ...] [-j 3] [--ninja] [--list]

A unity batch is one translation unit, so a header reaches a batch when any file in it includes
the header, directly or not. The default headers are the math and geometry ones. By default each
compile command of compile_commands.json is run through the preprocessor alone (-M), which needs
no built tree. With --ninja, the build must be complete: each header is touched, `ninja -n`
counts the compiles it would run, and the header's time stamp is put back.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

DEFAULT_HEADERS = (
    "engine/core/math/vx_vec.h",
    "engine/core/math/vx_mat.h",
    "engine/core/math/vx_vec_types.h",
    "engine/core/math/vx_mat_types.h",
    "engine/core/math/vx_math_fwd.h",
    "engine/core/math/vx_quat_slerp_inline.h",
    "engine/core/math/geometry.h",
    "engine/core/math/polygon3d.h",
    "engine/core/math/scalar.h",
)


def root_of():
    return subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          check=True).stdout.strip()


def compile_entries(build):
    """(source, argument list) of each object compile (the precompiled header's own step left out)."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)
    result = []
    for entry in entries:
        args = shlex.split(entry["command"])
        if "-emit-pch" in args:
            continue
        result.append((entry["file"], entry["directory"], args))
    return result


def dependency_args(args):
    """The compile command turned into a preprocessor-only dependency listing on stdout."""
    compiler = next(i for i, arg in enumerate(args) if re.search(r"(clang\+\+|g\+\+|c\+\+)$", arg))
    out = [args[compiler]]
    skip = 0
    rest = args[compiler + 1:]
    for index, arg in enumerate(rest):
        if skip:
            skip -= 1
            continue
        if arg in ("-MT", "-MF", "-o"):
            skip = 1
            continue
        if arg in ("-MD", "-MMD", "-c"):
            continue
        # The tests' precompiled header holds only GoogleTest; leave it out (it may not be built).
        if arg == "-Xclang" and index + 3 < len(rest) and rest[index + 1] == "-include-pch":
            skip = 3
            continue
        out.append(arg)
    source = out.pop()
    return out + ["-M", "-MG", "-MF", "-", source]


def scan(entry):
    source, directory, args = entry
    if not os.path.isfile(source):
        return source, None
    run = subprocess.run(dependency_args(args), cwd=directory, capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"preprocessing {source} failed:\n{run.stderr}")
    text = run.stdout.replace("\\\n", " ")
    headers = set()
    for token in text.split(":", 1)[1].split():
        headers.add(os.path.realpath(os.path.join(directory, token)))
    return source, headers


def reach_by_scan(build, headers, jobs):
    entries = compile_entries(build)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = list(pool.map(scan, entries))
    missing = [source for source, found in results if found is None]
    counts = {}
    for header in headers:
        full = os.path.realpath(header)
        counts[header] = [source for source, found in results if found and full in found]
    return len(entries), counts, missing


def reach_by_ninja(build, headers):
    def planned():
        run = subprocess.run(["ninja", "-C", build, "-n"], capture_output=True, text=True, check=True)
        if "Re-running CMake" in run.stdout:
            sys.exit("header_reach: the build files are out of date; build first (or leave out --ninja)")
        return [line for line in run.stdout.splitlines() if "Building CXX object" in line]

    if planned():
        sys.exit("header_reach: the build is not up to date; build it first (or leave out --ninja)")
    total = len(compile_entries(build))
    counts = {}
    for header in headers:
        stat = os.stat(header)
        try:
            os.utime(header)
            counts[header] = [line.rsplit(" ", 1)[-1] for line in planned()]
        finally:
            os.utime(header, ns=(stat.st_atime_ns, stat.st_mtime_ns))
    return total, counts, []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("headers", nargs="*", help="paths from the root (default: the math headers)")
    parser.add_argument("-j", "--jobs", type=int, default=3)
    parser.add_argument("--ninja", action="store_true", help="touch and ask ninja (complete build)")
    parser.add_argument("--list", action="store_true", help="list the units each header reaches")
    args = parser.parse_args()
    root = root_of()
    build = os.path.abspath(args.build)
    os.chdir(root)
    headers = args.headers or [h for h in DEFAULT_HEADERS if os.path.isfile(h)]
    if args.ninja:
        total, counts, missing = reach_by_ninja(build, headers)
    else:
        total, counts, missing = reach_by_scan(build, headers, args.jobs)
    print(f"{total} compile units")
    for header in headers:
        units = counts[header]
        print(f"  {len(units):4d} {100.0 * len(units) / total:5.1f} %  {header}")
        if args.list:
            for unit in sorted(units):
                print(f"         {os.path.relpath(unit, root)}")
    if missing:
        print(f"({len(missing)} generated sources not written yet, counted as reaching none)")


if __name__ == "__main__":
    main()
