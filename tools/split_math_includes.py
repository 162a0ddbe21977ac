#!/usr/bin/env python3
"""Points each file at the math header it needs, after the splits of vx_vec.h and vx_mat.h.

    python3 tools/split_math_includes.py [--check]

engine/core/math/vx_vec_types.h holds the small value types with their members and operators;
engine/core/math/vx_vec.h adds the named operations (vx_vec3_cross, vx_vec3d_from_vec3, ...).
engine/core/math/vx_mat_types.h holds the matrices and the quaternion with their members and
operators; engine/core/math/vx_mat.h adds the named operations (vx_mat3_from_euler, vx_quat_slerp,
...). A file that includes an operations header but names none of its operations is pointed at
the types header; a file that names one but does not include the operations header itself gets
the include. Comments do not count as uses. Run from anywhere in the checkout (again after a merge
brings new files); with --check, only lists what it would change and fails if anything would. Run
clang-format on the changed files afterwards (tools/dev.sh format).
"""

import argparse
import os
import re
import subprocess
import sys

MATH = "engine/core/math/"
# (operations header, types header, prefixes of the operation names, other names that count as uses)
PAIRS = (
    (MATH + "vx_vec.h", MATH + "vx_vec_types.h", ("vx_", "mask32_", "palette16_"), (r"\bvx_vec3_ops::",)),
    (MATH + "vx_mat.h", MATH + "vx_mat_types.h", ("vx_", "quarter_turn_"), ()),
)
SKIP = {MATH + name for name in ("vx_vec.h", "vx_vec_types.h", "vx_vec.cpp", "vx_mat.h", "vx_mat_types.h",
                                 "vx_mat.cpp")}
COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def operation_names(root, header, prefixes):
    """The names the header declares or defines at file level (those inside a namespace such as
    vx_vec3_ops are reached through that name)."""
    text = open(os.path.join(root, header), encoding="utf-8").read()
    names = set(re.findall(r"^[^\s/#}{][^(=\n]*?\b(\w+)\s*(?:\(|=)", text, re.M))
    names.discard("operator")
    return sorted(n for n in names if n.startswith(prefixes))


def point(lines, code, ops, types, uses):
    """The lines with the include of ops changed or added as the code's uses need; None when
    nothing changes."""
    include_ops = '#include "%s"' % ops
    include_types = '#include "%s"' % types
    needs = uses.search(code) is not None
    has_ops = include_ops in lines
    if has_ops and not needs:
        lines = [include_types if line == include_ops else line for line in lines]
        if lines.count(include_types) > 1:
            first = lines.index(include_types)
            lines = lines[:first + 1] + [l for l in lines[first + 1:] if l != include_types]
        return lines
    if needs and not has_ops:
        project = [i for i, line in enumerate(lines) if line.startswith('#include "')]
        if project:
            at = next((i for i in project if lines[i] > include_ops), project[-1] + 1)
        else:
            at = next((i + 1 for i, line in enumerate(lines) if line.startswith("#pragma once")), 0)
        return lines[:at] + [include_ops] + lines[at:]
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="list the changes only")
    args = parser.parse_args()
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          check=True).stdout.strip()
    pairs = []
    for ops, types, prefixes, extra in PAIRS:
        names = operation_names(root, ops, prefixes)
        pairs.append((ops, types, re.compile("|".join([r"\b(?:" + "|".join(names) + r")\b", *extra]))))
    listed = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "--", "*.h", "*.cpp"], cwd=root,
                            capture_output=True, text=True, check=True).stdout.split()
    changed = []
    for path in listed:
        if path in SKIP or not os.path.isfile(os.path.join(root, path)):
            continue
        full = os.path.join(root, path)
        text = open(full, encoding="utf-8").read()
        code = COMMENTS.sub("", text)
        lines = text.split("\n")
        touched = False
        for ops, types, uses in pairs:
            result = point(lines, code, ops, types, uses)
            if result is not None:
                lines = result
                touched = True
        if not touched:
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
