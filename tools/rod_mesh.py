#!/usr/bin/env python3
"""Writes the antenna rod mesh: a thin box, 0.1 wide and 1 long along y, centred on its origin.

    tools/rod_mesh.py [output]      (default: rom/data/meshes/rx_small_rod.mesh)
"""

import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HALF = (0.05, 0.5, 0.05)
COLOUR = 0xFF606060


def faces():
    """Four corners and the normal of each of the six faces, wound counter-clockwise."""
    for axis in range(3):
        for sign in (1.0, -1.0):
            u, v = [a for a in range(3) if a != axis]
            corners = []
            for cu, cv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = sign * HALF[axis]
                p[u] = cu * HALF[u]
                p[v] = cv * HALF[v] * sign
                corners.append(p)
            normal = [0.0, 0.0, 0.0]
            normal[axis] = sign
            yield corners, normal


def mesh_bytes():
    vertices = b""
    indices = []
    count = 0
    for corners, normal in faces():
        for p in corners:
            vertices += struct.pack("<3fI3f", *p, COLOUR, *normal)
        indices += [count, count + 1, count + 2, count, count + 2, count + 3]
        count += 4
    out = b"MESH" + struct.pack("<HH", 0, 1)
    out += struct.pack("<HI", count, 19) + vertices
    out += struct.pack("<I", len(indices)) + struct.pack(f"<{len(indices)}H", *indices)
    out += struct.pack("<H", 1)
    out += struct.pack("<IIHH", 0, len(indices), 0, 0)
    out += struct.pack("<6f", -HALF[0], -HALF[1], -HALF[2], HALF[0], HALF[1], HALF[2])
    out += struct.pack("<HH", 0, 0) + struct.pack("<3I", 0, 0, 0)
    return out


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "rom/data/meshes/rx_small_rod.mesh"
    target.write_bytes(mesh_bytes())
    print(f"{target}: {target.stat().st_size} bytes")


if __name__ == "__main__":
    main()
