#!/usr/bin/env python3
"""Checks that every include points down the layers or stays on its own layer.

    tools/check_layer_includes.py [checkout]      (default: this checkout)

The top folders are layers, lowest first (LAYERS below); two folders may share a layer. A file
may include its own layer and the layers below it, never one above. Every C++ file of every layer,
tests, benchmarks and fuzz targets included, is read; each include of a folder above the file's
own is named with its file and line, and the check fails. Includes are read from the checkout's
root ("world/scene/c_scene.h"); one starting with "../" is read from the including file's folder.
Includes of anything else (the system's and the libraries' headers, cmake/) are not checked.

An upward include not yet taken apart may be listed, as "<file> <included path>" per line, in
tools/layer_include_exceptions.txt of the checkout; a listed include passes, and a listed one that
is no longer there fails, so that the list only shrinks. Nothing is printed when all is well and
nothing is listed; with a list, one line gives its length.
"""

import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Lowest first; the folders of one entry share a layer.
LAYERS = (
    ("engine",),
    ("net",),
    ("effects_audio",),
    ("definitions", "settings"),
    ("vehicle",),
    ("world",),
    ("game",),
    ("scripting",),
    ("server",),
)
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
EXCEPTIONS = Path("tools") / "layer_include_exceptions.txt"


def layer_of(relative):
    """The level of a checkout-relative path, or None when its top folder is no layer."""
    top, slash, _ = relative.partition("/")
    return LEVEL.get(top) if slash else None


def included_path(source, included):
    """The checkout-relative path an include names, as seen from the file `source`."""
    if included.startswith("../"):
        return os.path.normpath(os.path.join(os.path.dirname(source), included)).replace(os.sep, "/")
    return included


def upward_includes(checkout):
    """(file, line number, line, included path) of each include of a layer above the file's."""
    found = []
    for folders in LAYERS:
        for folder in folders:
            top = checkout / folder
            if not top.is_dir():
                continue
            for path in sorted(top.rglob("*")):
                if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                    continue
                source = path.relative_to(checkout).as_posix()
                level = LEVEL[folder]
                text = path.read_text(encoding="utf-8", errors="replace")
                for number, line in enumerate(text.splitlines(), start=1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = included_path(source, match.group(1))
                    target_level = layer_of(target)
                    if target_level is not None and target_level > level:
                        found.append((source, number, line.strip(), target))
    return found


def listed_exceptions(checkout):
    """The (file, included path) pairs the checkout's exception list allows."""
    path = checkout / EXCEPTIONS
    if not path.is_file():
        return set()
    listed = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            source, _, target = line.partition(" ")
            listed.add((source, target.strip()))
    return listed


def main():
    checkout = Path(sys.argv[1]).resolve() if len(sys.argv) > 1 else ROOT
    found = upward_includes(checkout)
    listed = listed_exceptions(checkout)
    bad = [entry for entry in found if (entry[0], entry[3]) not in listed]
    stale = sorted(listed - {(entry[0], entry[3]) for entry in found})
    order = " < ".join(" + ".join(f + "/" for f in folders) for folders in LAYERS)
    status = 0
    if bad:
        print(f"check_layer_includes: a file includes a layer above its own ({order}):")
        for source, number, line, _ in bad:
            print(f"  {source}:{number}: {line}")
        status = 1
    if stale:
        print(f"check_layer_includes: {EXCEPTIONS} lists includes that are gone; remove them:")
        for source, target in stale:
            print(f"  {source} {target}")
        status = 1
    if status == 0 and listed:
        print(f"check_layer_includes: {len(listed)} upward includes listed in {EXCEPTIONS} remain")
    return status


if __name__ == "__main__":
    sys.exit(main())
