#!/usr/bin/env python3
"""Lists the functions longer than a limit, longest first.

    tools/long_functions.py [--limit N] [--check] [checkout]   (default: 150 lines, this checkout)

Function bodies are found by Universal Ctags (its "end" field); a function's length is its last
line minus its first plus one, signature included. Lambdas are counted inside their function, not
on their own. The layer folders are read, tests, benchmarks and fuzz targets left out. Prints one
line per function ("<lines> <file>:<line> <name>") and then the counts over 80 and over the limit.
With --check (CI) it fails when a function over the limit is not in ALLOWED: the tables.
"""

import argparse
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FOLDERS = ("engine", "net", "effects_audio", "definitions", "settings", "vehicle", "world", "game",
           "scripting", "server")
LEFT_OUT = {"tests", "bench", "fuzz", "testing"}
# Functions that are tables, one entry a line, and may stay long.
TABLES = {"catalogue_build", "c_component_definition::serialise"}
ALLOWED = TABLES


def sources(checkout):
    for folder in FOLDERS:
        top = checkout / folder
        if not top.is_dir():
            continue
        for path in sorted(top.rglob("*.cpp")):
            if LEFT_OUT.isdisjoint(path.relative_to(checkout).parts):
                yield path.relative_to(checkout).as_posix()


def functions(checkout, files):
    """(lines, file, first line, name) of every function ctags finds in the files."""
    found = []
    chunk = 400
    for start in range(0, len(files), chunk):
        out = subprocess.run(["ctags", "--languages=C++", "--kinds-C++=f", "--fields=+ne", "-o", "-",
                              *files[start:start + chunk]],
                             cwd=checkout, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            name, path, *rest = line.split("\t")
            if name.startswith("__anon"):
                continue
            fields = dict(field.split(":", 1) for field in rest if ":" in field)
            if "line" not in fields or "end" not in fields:
                continue
            first, last = int(fields["line"]), int(fields["end"])
            scope = fields.get("class") or fields.get("struct") or ""
            found.append((last - first + 1, path, first, f"{scope}::{name}" if scope else name))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--limit", type=int, default=150)
    parser.add_argument("--check", action="store_true",
                        help="fail when a function that is not an allowed table is over the limit")
    parser.add_argument("checkout", nargs="?", default=str(ROOT))
    args = parser.parse_args()
    checkout = Path(args.checkout)
    found = functions(checkout, list(sources(checkout)))
    found.sort(key=lambda entry: (-entry[0], entry[1], entry[2]))
    over = [entry for entry in found if entry[0] > args.limit]
    for lines, path, first, name in over:
        print(f"{lines} {path}:{first} {name}")
    print(f"{len(found)} functions, {sum(1 for entry in found if entry[0] > 80)} over 80 lines, "
          f"{len(over)} over {args.limit}")
    if args.check:
        long = [entry for entry in over if entry[3] not in ALLOWED]
        if long:
            names = ", ".join(entry[3] for entry in long)
            print(f"long functions: {names} over {args.limit} lines (only the tables "
                  f"{', '.join(sorted(TABLES))} may be); split them along their steps", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
