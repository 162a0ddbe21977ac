#!/usr/bin/env python3
"""Checks that every include points down the layers or stays on its own layer.

    tools/check_layer_includes.py [checkout]      (default: this checkout)

The top folders are layers, lowest first (LAYERS below); two folders may share a layer. A file
may include its own layer and the layers below it, never one above. A roof (ROOFS below) sits
beside the layers above a given one: its files may include that layer and those below it, and no
file outside the roof may include it (the server may include up to scripting/, none of render/,
ui/, editor/ or client/, and client/ includes no server/ file). Every C++ file of every layer,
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
    ("render",),
    ("ui",),
    ("editor",),
    ("client",),
)
LEVEL = {folder: level for level, folders in enumerate(LAYERS) for folder in folders}
# Roofs: folder -> the highest layer it may include. Nothing outside a roof includes it.
ROOFS = {"server": "scripting"}
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
EXCEPTIONS = Path("tools") / "layer_include_exceptions.txt"


def top_folder(relative):
    """The top folder of a checkout-relative path, or None for a file at the root."""
    top, slash, _ = relative.partition("/")
    return top if slash else None


def reach_of(folder):
    """The highest level a file of the folder may include."""
    return LEVEL[ROOFS[folder]] if folder in ROOFS else LEVEL[folder]


def allowed(source_folder, target):
    """Whether a file of source_folder may include the checkout-relative path target."""
    top = top_folder(target)
    if top in ROOFS:
        return top == source_folder
    if top not in LEVEL:
        return True
    return LEVEL[top] <= reach_of(source_folder)


def included_path(source, included):
    """The checkout-relative path an include names, as seen from the file `source`."""
    if included.startswith("../"):
        return os.path.normpath(os.path.join(os.path.dirname(source), included)).replace(os.sep, "/")
    return included


def upward_includes(checkout):
    """(file, line number, line, included path) of each include of a layer above the file's."""
    found = []
    for folders in LAYERS + tuple((roof,) for roof in ROOFS):
        for folder in folders:
            top = checkout / folder
            if not top.is_dir():
                continue
            for path in sorted(top.rglob("*")):
                if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                    continue
                source = path.relative_to(checkout).as_posix()
                text = path.read_text(encoding="utf-8", errors="replace")
                for number, line in enumerate(text.splitlines(), start=1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    target = included_path(source, match.group(1))
                    if not allowed(folder, target):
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
    order += "".join(f"; {roof}/ up to {top}/" for roof, top in ROOFS.items())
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
