#!/usr/bin/env python3
"""Checks that each folder links only folders added before it in the root CMakeLists.txt.

    tools/check_link_order.py [build folder]      (default: build/test, configured)

Re-runs CMake on the configured build to write its link graph (--graphviz) and its code model
(file API), then fails naming every edge from a target to a library target whose folder is added
later. A folder added by another folder (net/testing) counts as its parent; targets of the root
folder (mv_options) may be linked by all. Test, bench and fuzz targets belong to their folder.
The graph also holds add_dependencies edges; those to executables (a test that starts the server
program) are build order, not links, and pass.

Beside the order, the two programs' roofs stay apart: a target of client/ links no library of
server/, and a target of server/ none of render/, ui/, editor/ or client/.
"""

import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def root_folder_order():
    """The folders of the root CMakeLists.txt's add_subdirectory calls, in order."""
    text = (ROOT / "CMakeLists.txt").read_text()
    text = re.sub(r"#[^\n]*", "", text)
    return [m.group(1).strip().rstrip("/") for m in re.finditer(r"add_subdirectory\(\s*([^\s)]+)", text)]


def configure(build, dot):
    """Re-runs CMake on the build folder with a code-model query and the graph output."""
    query = build / ".cmake" / "api" / "v1" / "query" / "codemodel-v2"
    query.parent.mkdir(parents=True, exist_ok=True)
    query.touch()
    # Only the whole graph: no file per target.
    (build / "CMakeGraphVizOptions.cmake").write_text(
        "set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\n"
        "set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n"
        "set(GRAPHVIZ_EXTERNAL_LIBS FALSE)\n"
    )
    result = subprocess.run(
        ["cmake", f"--graphviz={dot}", str(build)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True
    )
    if result.returncode != 0:
        sys.exit(f"check_link_order: cmake failed on {build}:\n{result.stderr}")


def targets(build):
    """Target name -> (its source folder relative to the checkout, "." for the root; its type)."""
    reply = build / ".cmake" / "api" / "v1" / "reply"
    indexes = sorted(reply.glob("index-*.json"))
    if not indexes:
        sys.exit(f"check_link_order: no code model in {reply}")
    index = json.loads(indexes[-1].read_text())
    codemodel = next(o for o in index["objects"] if o["kind"] == "codemodel")
    model = json.loads((reply / codemodel["jsonFile"]).read_text())
    configuration = model["configurations"][0]
    directories = [d["source"] for d in configuration["directories"]]
    found = {}
    for entry in configuration["targets"]:
        target = json.loads((reply / entry["jsonFile"]).read_text())
        found[entry["name"]] = (directories[entry["directoryIndex"]], target["type"])
    return found


def link_edges(dot):
    """(from, to) target names of the graph's link edges."""
    names = {}
    edges = []
    for line in dot.read_text().splitlines():
        node = re.match(r'\s*"(node\d+)" \[ label = "([^"]+)"', line)
        if node:
            names[node.group(1)] = node.group(2)
            continue
        edge = re.match(r'\s*"(node\d+)" -> "(node\d+)"', line)
        if edge:
            edges.append((edge.group(1), edge.group(2)))
    return [(names[a], names[b]) for a, b in edges if a in names and b in names]


# Top folder -> top folders whose libraries its targets may not link.
APART = {
    "client": ("server",),
    "server": ("render", "ui", "editor", "client"),
}


def crosses_roof(user_folder, library_folder):
    """Whether a target of user_folder may not link a library of library_folder."""
    user_top = user_folder.split("/", 1)[0]
    library_top = library_folder.split("/", 1)[0]
    return library_top in APART.get(user_top, ())


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "test").resolve()
    if not (build / "CMakeCache.txt").is_file():
        sys.exit(f"check_link_order: {build} is not a configured build")
    order = root_folder_order()

    def rank(folder):
        # The root folder's own targets come first; a nested folder takes its nearest listed parent.
        best = (-1, -1)
        for position, listed in enumerate(order):
            if folder == listed or folder.startswith(listed + "/"):
                best = max(best, (len(listed), position))
        return best[1]

    with tempfile.TemporaryDirectory() as temp:
        dot = Path(temp) / "links.dot"
        configure(build, dot)
        found = targets(build)
        edges = link_edges(dot)

    folders = {name: folder for name, (folder, _) in found.items()}
    libraries = {name for name, (_, kind) in found.items() if kind.endswith("_LIBRARY")}
    bad = []
    for user, library in edges:
        if user not in folders or library not in libraries:
            continue
        if crosses_roof(folders[user], folders[library]):
            bad.append(f"  {user} ({folders[user]}/) links {library} ({folders[library]}/), beyond its roof")
        elif rank(folders[library]) > rank(folders[user]):
            bad.append(f"  {user} ({folders[user]}/) links {library} ({folders[library]}/), which is added later")
    if bad:
        print("check_link_order: a folder links a folder added after it in the root CMakeLists.txt,")
        print("or a program's folder links one of the other program's:")
        print("\n".join(sorted(set(bad))))
        return 1
    print(f"check_link_order: {len(edges)} edges follow the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
