#!/usr/bin/env python3
"""Runs tools/check_layer_includes.py on small temporary trees (ctest: tools.CheckLayerIncludes)."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parent.parent / "check_layer_includes.py"

# One header in each layer, lowest first (the fourth layer has two folders).
LAYER_HEADERS = (
    "engine/core/vx_string.h",
    "net/messages/network_messages.h",
    "effects_audio/sound_bank/c_sound_bank.h",
    "definitions/c_component_definition.h",
    "vehicle/scene/c_scene_vehicle.h",
    "world/scene/c_scene.h",
    "game/logic/c_game_logic.h",
    "scripting/playlist_list.h",
    "server/app/server_main.h",
)
SETTINGS_HEADER = "settings/c_server_config.h"


class CheckLayerIncludes(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.tree = Path(self._temp.name)
        # Each layer's header includes every layer below it and its own.
        for level, header in enumerate(LAYER_HEADERS):
            below = "".join(f'#include "{h}"\n' for h in LAYER_HEADERS[:level])
            self.put(header, f'#pragma once\n{below}#include "{header}"\n#include <vector>\n')
        self.put(SETTINGS_HEADER, '#pragma once\n#include "definitions/c_component_definition.h"\n')

    def tearDown(self):
        self._temp.cleanup()

    def put(self, relative, text):
        path = self.tree / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)

    def run_check(self):
        return subprocess.run([sys.executable, str(CHECK), str(self.tree)], capture_output=True, text=True)

    def test_a_tree_whose_includes_point_down_or_sideways_passes_silently(self):
        self.put("definitions/text_table.h", f'#include "{SETTINGS_HEADER}"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_an_include_of_the_layer_above_fails_at_every_level_naming_file_and_line(self):
        # From each layer into the one above it; tests, benchmarks and fuzz targets are read too.
        kinds = ("tests/part_test.cpp", "bench/part_bench.cpp", "fuzz/part.cpp", "part.h")
        for level in range(len(LAYER_HEADERS) - 1):
            source_top = LAYER_HEADERS[level].split("/", 1)[0]
            above = LAYER_HEADERS[level + 1]
            source = f"{source_top}/part/{kinds[level % len(kinds)]}"
            with self.subTest(source=source, above=above):
                self.put(source, f'#include "{LAYER_HEADERS[level]}"\n\n#include "{above}"\n')
                result = self.run_check()
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f'{source}:3: #include "{above}"', result.stdout)
                (self.tree / source).unlink()
        self.assertEqual(self.run_check().returncode, 0)

    def test_the_settings_folder_may_not_include_the_vehicles(self):
        self.put("settings/tests/server_config_test.cpp", '#include <vehicle/scene/c_scene_vehicle.h>\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("settings/tests/server_config_test.cpp:1:", result.stdout)

    def test_the_server_may_include_every_layer(self):
        includes = "".join(f'#include "{h}"\n' for h in LAYER_HEADERS + (SETTINGS_HEADER,))
        self.put("server/program/main.cpp", includes)
        self.assertEqual(self.run_check().returncode, 0)

    def test_the_roofs_reach_their_own_layers_and_never_each_other(self):
        # (file, included header, passes): server/ up to scripting/, client/ up to editor/.
        cases = (
            ("server/app/a.cpp", "scripting/playlist_list.h", True),
            ("server/app/a.cpp", "render/materials/c_renderer_material_set.h", False),
            ("server/app/a.cpp", "ui/screens/x.h", False),
            ("server/app/a.cpp", "client/app/client_main.h", False),
            ("client/app/a.cpp", "scripting/playlist_list.h", True),
            ("client/app/a.cpp", "editor/vehicle/x.h", True),
            ("client/app/a.cpp", "server/app/server_main.h", False),
            ("render/materials/a.cpp", "server/app/server_main.h", False),
            ("render/materials/a.cpp", "ui/widgets/x.h", False),
            ("ui/widgets/a.cpp", "render/materials/c_renderer_material_set.h", True),
            ("scripting/a.cpp", "render/materials/c_renderer_material_set.h", False),
        )
        for source, header, passes in cases:
            with self.subTest(source=source, header=header):
                self.put(source, f'#include "{header}"\n')
                result = self.run_check()
                self.assertEqual(result.returncode, 0 if passes else 1, result.stdout)
                if not passes:
                    self.assertIn(f'{source}:1: #include "{header}"', result.stdout)
                (self.tree / source).unlink()

    def test_a_relative_include_and_spaces_after_the_hash_are_caught(self):
        self.put("game/logic/c_game_logic.cpp", '#  include "../../server/app/c_game_settings.h"\n')
        self.put("world/scene/c_scene.cpp", '#include "../../world/scene/c_scene.h"\n#include "../events/x.h"\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("game/logic/c_game_logic.cpp:1:", result.stdout)
        self.assertNotIn("world/scene/c_scene.cpp", result.stdout)

    def test_a_mention_of_a_higher_layer_outside_an_include_passes(self):
        self.put("net/messages/notes.h", '// server/app/ plugs in here\nconst char* p = "scripting/playlist_list.h";\n')
        self.put("net/messages/server_roles.h", '#include "net/messages/server_roles_base.h"\n#include <world>\n')
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_listed_exception_passes_and_a_stale_one_fails(self):
        self.put("world/scene/c_scene_addons.h", '#include "scripting/playlist_list.h"\n')
        self.put("tools/layer_include_exceptions.txt", "# pending\nworld/scene/c_scene_addons.h scripting/playlist_list.h\n")
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("1 upward includes listed", result.stdout)

        (self.tree / "world/scene/c_scene_addons.h").unlink()
        result = self.run_check()
        self.assertEqual(result.returncode, 1)
        self.assertIn("world/scene/c_scene_addons.h scripting/playlist_list.h", result.stdout)


if __name__ == "__main__":
    unittest.main()
