#!/usr/bin/env python3
"""Runs tools/check_layer_includes.py on small temporary trees (ctest: tools.CheckLayerIncludes)."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "check_layer_includes.py"


class CheckLayerIncludes(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.tree = Path(self._temp.name)
        self.put("engine/core/vx_string.h", "#pragma once\n")
        self.put("world/scene/c_scene.h", '#pragma once\n#include "engine/core/vx_string.h"\n')
        self.put("server/app/server_main.cpp", '#include "server/app/server_main.h"\n#include "world/scene/c_scene.h"\n')

    def tearDown(self):
        self._temp.cleanup()

    def put(self, relative, text):
        path = self.tree / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def run_check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.tree)], capture_output=True, text=True)

    def test_a_tree_whose_lower_folders_include_only_lower_folders_passes(self):
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_a_planted_include_of_server_fails_naming_its_file_and_line(self):
        self.put("world/scene/c_scene.cpp", '#include "world/scene/c_scene.h"\n\n#include "server/app/c_server_config.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn('world/scene/c_scene.cpp:3: #include "server/app/c_server_config.h"', result.stdout)

    def test_every_lower_folder_and_its_tests_are_checked(self):
        for folder in ("engine", "net", "game", "world", "vehicle", "scripting", "effects_audio"):
            with self.subTest(folder=folder):
                self.put(f"{folder}/part/tests/part_test.cpp", "#include <server/session/c_network_session.h>\n")
                self.assertEqual(self.run_check().returncode, 1)
                (self.tree / folder / "part" / "tests" / "part_test.cpp").unlink()
        self.assertEqual(self.run_check().returncode, 0)

    def test_a_relative_include_and_spaces_after_the_hash_are_caught(self):
        self.put("game/logic/c_game_logic.cpp", '#  include "../../server/app/c_game_settings.h"\n')
        self.assertEqual(self.run_check().returncode, 1)

    def test_a_mention_of_server_outside_an_include_passes(self):
        self.put("net/messages/notes.h", '// server/app/ plugs in here\nconst char* p = "server/app";\n')
        self.put("net/messages/server_roles.h", '#include "net/messages/server_roles_base.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
