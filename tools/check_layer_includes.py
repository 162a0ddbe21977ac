#!/usr/bin/env python3
"""Checks that no folder below the server includes a header of server/.

    tools/check_layer_includes.py [checkout]      (default: this checkout)

The server (server/) is the top of the tree: the folders below it (engine/, net/, game/, world/,
vehicle/, scripting/, effects_audio/) reach what they need of it through their own headers, and
server/ plugs itself in. Every C++ file below those folders, tests, benchmarks and fuzz targets
included, is read; a line that includes a path starting with "server/" (after any "../") fails
the check, named with its file and line.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

LOWER_FOLDERS = ("engine", "net", "game", "world", "vehicle", "scripting", "effects_audio")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
SERVER_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](?:\.\./)*server/')


def server_includes(checkout):
    """(path relative to the checkout, line number, line) of each include of server/ below it."""
    found = []
    for folder in LOWER_FOLDERS:
        top = checkout / folder
        if not top.is_dir():
            continue
        for path in sorted(top.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for number, line in enumerate(text.splitlines(), start=1):
                if SERVER_INCLUDE.match(line):
                    found.append((path.relative_to(checkout).as_posix(), number, line.strip()))
    return found


def main():
    checkout = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT
    found = server_includes(checkout)
    if found:
        print("check_layer_includes: a folder below the server includes server/:")
        for path, number, line in found:
            print(f"  {path}:{number}: {line}")
        return 1
    print(f"check_layer_includes: no file under {', '.join(f + '/' for f in LOWER_FOLDERS)} includes server/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
