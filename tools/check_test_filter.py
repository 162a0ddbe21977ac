#!/usr/bin/env python3
"""Checks that every test suite a ctest preset's name filter names exists in its build.

    tools/check_test_filter.py <test preset> [build folder]

The filter of the preset in CMakePresets.json (filter.include.name) is split into the suites it
names: its top-level alternatives, each group of alternatives inside one expanded. Each must match
at least one entry that ctest lists for the build; an executable that was not built lists only a
"<library>.NOT_BUILT" entry, so its suites are reported missing instead of being skipped silently.
Exit status 1 when a named suite is missing.
"""

import json
import re
import subprocess
import sys
from pathlib import Path


def split_top_level(text, separator="|"):
    parts, depth, current = [], 0, ""
    for i, c in enumerate(text):
        escaped = i > 0 and text[i - 1] == "\\"
        if c == "(" and not escaped:
            depth += 1
        elif c == ")" and not escaped:
            depth -= 1
        if c == separator and depth == 0 and not escaped:
            parts.append(current)
            current = ""
        else:
            current += c
    parts.append(current)
    return parts


def expand(pattern):
    """The patterns a filter alternative stands for: its first group of alternatives expanded."""
    match = re.search(r"(?<!\\)\(((?:[^()\\]|\\.)*)\)", pattern)
    if not match or "|" not in match.group(1):
        return [pattern]
    out = []
    for choice in split_top_level(match.group(1)):
        out.extend(expand(pattern[: match.start()] + choice + pattern[match.end():]))
    return out


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    preset_name = sys.argv[1]
    root = Path(__file__).resolve().parent.parent
    presets = json.loads((root / "CMakePresets.json").read_text())
    test_preset = next((p for p in presets.get("testPresets", []) if p["name"] == preset_name), None)
    if test_preset is None:
        print(f"check_test_filter: no test preset \"{preset_name}\"", file=sys.stderr)
        return 2
    name_filter = test_preset.get("filter", {}).get("include", {}).get("name")
    if not name_filter:
        return 0
    if len(sys.argv) > 2:
        build = Path(sys.argv[2])
    else:
        configure = next(p for p in presets["configurePresets"] if p["name"] == test_preset["configurePreset"])
        build = Path(configure["binaryDir"].replace("${sourceDir}", str(root)))

    listing = subprocess.run(["ctest", "--test-dir", str(build), "-N"], capture_output=True, text=True)
    if listing.returncode != 0:
        print(f"check_test_filter: ctest cannot list the tests of {build}:\n{listing.stderr}", file=sys.stderr)
        return 1
    names = [m.group(1) for m in re.finditer(r"Test\s+#\d+: (\S+)", listing.stdout)]
    names = [n for n in names if not n.endswith(".NOT_BUILT")]

    missing = []
    for alternative in split_top_level(name_filter):
        for pattern in expand(alternative):
            if not any(re.search(pattern, n) for n in names):
                missing.append(pattern)
    if missing:
        print(f"check_test_filter: the \"{preset_name}\" preset names suites that are not built:", file=sys.stderr)
        for pattern in missing:
            print(f"  {pattern}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
