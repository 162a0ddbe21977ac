#!/usr/bin/env python3
"""Points each file at the vector header it needs, after the split of engine/core/math/vx_vec.h.

    python3 tools/split_vec_includes.py [--check]

engine/core/math/vx_vec_types.h holds the small value types with their members and operators;
engine/core/math/vx_vec.h adds the named operations (vx_vec3_cross, vx_vec3d_from_vec3, ...). A file
that includes vx_vec.h but names none of its operations is pointed at vx_vec_types.h; a file that
names one but does not include vx_vec.h itself gets the include. Run from anywhere in the checkout
(again after a merge brings new files); with --check, only lists what it would change and fails
if anything would. Run clang-format on the changed files afterwards (tools/dev.sh format).
"""

import argparse
import os
import re
import subprocess
import sys

OPS = "engine/core/math/vx_vec.h"
TYPES = "engine/core/math/vx_vec_types.h"
SKIP = {OPS, TYPES, "engine/core/math/vx_vec.cpp"}


def operation_names(root):
    """The names vx_vec.h declares or defines at file level (those inside vx_vec3_ops are reached
    through that name)."""
    text = open(os.path.join(root, OPS), encoding="utf-8").read()
    names = set(re.findall(r"^[^\s/#}{][^(=\n]*?\b(\w+)\s*(?:\(|=)", text, re.M))
    names.discard("operator")
    return sorted(n for n in names if n.startswith(("vx_", "mask32_", "palette16_")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="list the changes only")
    args = parser.parse_args()
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          check=True).stdout.strip()
    names = operation_names(root)
    uses = re.compile(r"\b(?:" + "|".join(names) + r")\b|\bvx_vec3_ops::")
    include_ops = '#include "%s"' % OPS
    include_types = '#include "%s"' % TYPES
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "--", "*.h", "*.cpp"], cwd=root,
                            capture_output=True, text=True, check=True).stdout.split()
    changed = []
    for path in listed:
        if path in SKIP or not os.path.isfile(os.path.join(root, path)):
            continue
        full = os.path.join(root, path)
        text = open(full, encoding="utf-8").read()
        lines = text.split("\n")
        needs = uses.search(text) is not None
        has_ops = include_ops in lines
        if has_ops and not needs:
            lines = [include_types if line == include_ops else line for line in lines]
            if lines.count(include_types) > 1:
                first = lines.index(include_types)
                lines = lines[:first + 1] + [l for l in lines[first + 1:] if l != include_types]
        elif needs and not has_ops:
            project = [i for i, line in enumerate(lines) if line.startswith('#include "')]
            if project:
                at = next((i for i in project if lines[i] > include_ops), project[-1] + 1)
            else:
                at = next((i + 1 for i, line in enumerate(lines) if line.startswith("#pragma once")), 0)
            lines.insert(at, include_ops)
        else:
            continue
        changed.append(path)
        if not args.check:
            open(full, "w", encoding="utf-8").write("\n".join(lines))
    for path in changed:
        print(path)
    print("%d files %s" % (len(changed), "to change" if args.check else "changed"), file=sys.stderr)
    return 1 if args.check and changed else 0


if __name__ == "__main__":
    sys.exit(main())
