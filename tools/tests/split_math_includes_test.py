#!/usr/bin/env python3
"""Runs tools/split_math_includes.py on small temporary git trees (ctest: tools.SplitMathIncludes)."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parent.parent / "split_math_includes.py"
MATH = "engine/core/math/"
VEC_OPS = f'#include "{MATH}vx_vec.h"'
VEC_TYPES = f'#include "{MATH}vx_vec_types.h"'
MAT_OPS = f'#include "{MATH}vx_mat.h"'
MAT_TYPES = f'#include "{MATH}vx_mat_types.h"'


class SplitMathIncludes(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.tree = Path(self._temp.name)
        subprocess.run(["git", "init", "-q", str(self.tree)], check=True)
        self.put(MATH + "vx_vec_types.h", "#pragma once\nstruct vx_vec3 {};\n")
        self.put(MATH + "vx_vec.h", f"#pragma once\n{VEC_TYPES}\nvx_vec3 vx_vec3_cross(const vx_vec3& a, const vx_vec3& b);\n"
                 "namespace vx_vec3_ops\n{\ntemplate <typename S>\nS dot_twice(S a);\n}\n"
                 "inline constexpr auto& vx_vec3d_min = vx_vec3_ops::dot_twice<double>;\n")
        self.put(MATH + "vx_mat_types.h", "#pragma once\nstruct vx_mat3 {};\n")
        self.put(MATH + "vx_mat.h", f"#pragma once\n{MAT_TYPES}\nvx_mat3 vx_mat3_from_euler(float a, float b, float c);\n"
                 "int quarter_turn_cos(int k);\n")

    def tearDown(self):
        self._temp.cleanup()

    def put(self, relative, text):
        path = self.tree / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def read(self, relative):
        return (self.tree / relative).read_text()

    def run_tool(self, *args):
        return subprocess.run([sys.executable, str(TOOL), *args], cwd=self.tree, capture_output=True, text=True)

    def test_each_file_ends_with_the_header_its_code_names(self):
        # (file, text before, text after) for both pairs of headers.
        cases = (
            ("a/holds_vector.h", f"#pragma once\n{VEC_OPS}\nstruct a {{ vx_vec3 v; }};\n",
             f"#pragma once\n{VEC_TYPES}\nstruct a {{ vx_vec3 v; }};\n"),
            ("a/holds_matrix.h", f"#pragma once\n{MAT_OPS}\nstruct b {{ vx_mat3 m; }};\n",
             f"#pragma once\n{MAT_TYPES}\nstruct b {{ vx_mat3 m; }};\n"),
            # Only a comment names the operation.
            ("a/comment.cpp", f'#include "a/comment.h"\n{MAT_OPS}\n// vx_mat3_from_euler turns it\n',
             f'#include "a/comment.h"\n{MAT_TYPES}\n// vx_mat3_from_euler turns it\n'),
            # Already holds the types header: the operations header goes without a second copy.
            ("a/both.cpp", f"{MAT_OPS}\n{MAT_TYPES}\nvx_mat3 m;\n", f"{MAT_TYPES}\nvx_mat3 m;\n"),
            # Named without a direct include: the include joins the sorted project includes.
            ("a/turns.cpp", f'#include "a/turns.h"\n#include "z/last.h"\n\nint k = quarter_turn_cos(1);\n',
             f'#include "a/turns.h"\n{MAT_OPS}\n#include "z/last.h"\n\nint k = quarter_turn_cos(1);\n'),
            ("a/namespace.cpp", "#pragma once\nauto d = vx_vec3_ops::dot_twice(2.0);\n",
             f"#pragma once\n{VEC_OPS}\nauto d = vx_vec3_ops::dot_twice(2.0);\n"),
            ("a/alias.cpp", f"{VEC_OPS}\n{MAT_OPS}\nauto x = vx_vec3d_min(1.0) + quarter_turn_cos(2);\n",
             f"{VEC_OPS}\n{MAT_OPS}\nauto x = vx_vec3d_min(1.0) + quarter_turn_cos(2);\n"),
            # A longer name that starts with an operation's name is not a use.
            ("a/longer.cpp", f"{MAT_OPS}\nint quarter_turn_cos_table[4];\n", f"{MAT_TYPES}\nint quarter_turn_cos_table[4];\n"),
        )
        for relative, before, _ in cases:
            self.put(relative, before)
        check = self.run_tool("--check")
        self.assertEqual(check.returncode, 1, check.stderr)
        for relative, before, _ in cases:
            self.assertEqual(self.read(relative), before, "--check wrote " + relative)
        changed = {relative for relative, before, after in cases if before != after}
        self.assertEqual(set(check.stdout.split()), changed)

        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        for relative, _, after in cases:
            with self.subTest(file=relative):
                self.assertEqual(self.read(relative), after)
        again = self.run_tool("--check")
        self.assertEqual((again.returncode, again.stdout), (0, ""))

    def test_the_math_headers_themselves_are_left_alone(self):
        before = {name: self.read(MATH + name) for name in ("vx_vec.h", "vx_mat.h")}
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual({name: self.read(MATH + name) for name in before}, before)


if __name__ == "__main__":
    unittest.main()
