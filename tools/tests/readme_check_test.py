#!/usr/bin/env python3
"""Runs tools/readme_check.py on copies of the files it reads (ctest: tools.ReadmeCheck)."""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent.parent
CHECK = ROOT / "tools" / "readme_check.py"
# What the check reads: the README and the page with the switches, the key table, the server's
# options, the commands of tools/dev.sh and the CMake file that makes the server program.
FILES = (
    "README.md",
    "docs/server.md",
    "settings/c_server_config.cpp",
    "server/app/c_server_command_line.cpp",
    "tools/dev.sh",
    "server/program/CMakeLists.txt",
)
CLIENT_OPTIONS = ("--join", "--name", "--password", "--host", "--frames", "--screenshot", "--ui-actions", "--help")


class ReadmeCheck(unittest.TestCase):
    def setUp(self):
        self._temp = tempfile.TemporaryDirectory()
        self.tree = Path(self._temp.name)
        for name in FILES:
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy(ROOT / name, self.tree / name)

    def tearDown(self):
        self._temp.cleanup()

    def edit(self, name, old, new, count=1):
        path = self.tree / name
        text = path.read_text()
        self.assertIn(old, text)
        path.write_text(text.replace(old, new, count))

    def put_client(self, options):
        source = self.tree / "client" / "app" / "client_command_line.cpp"
        source.parent.mkdir(parents=True, exist_ok=True)
        source.write_text("".join(f'constexpr std::string_view option_{i} = "{o}";\n' for i, o in enumerate(options)))

    def run_check(self, *arguments):
        return subprocess.run([sys.executable, str(CHECK), *arguments, str(self.tree)], capture_output=True,
                              text=True)

    def assert_fails_with(self, *parts):
        result = self.run_check()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        for part in parts:
            self.assertIn(part, result.stdout)
        return result.stdout

    def test_the_tree_as_it_is_passes(self):
        self.put_client(CLIENT_OPTIONS)
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_key_removed_from_the_settings_fails_where_the_readme_names_it(self):
        path = self.tree / "settings/c_server_config.cpp"
        text = path.read_text()
        removed = re.sub(r'\n    key\("no_clip",[^\n]*', "", text)
        self.assertNotEqual(removed, text)
        path.write_text(removed)
        self.assert_fails_with("`no_clip` is no configuration key", "the generated part differs")

    def test_a_key_added_to_the_settings_fails_until_the_readme_lists_it(self):
        self.edit("settings/c_server_config.cpp", '    key("no_clip", &config::no_clip, false,',
                  '    key("harbour_fees", &config::no_clip, false, "fees"),\n'
                  '    key("no_clip", &config::no_clip, false,')
        self.assert_fails_with("the configuration key harbour_fees is not in its table")
        # --write brings both generated parts up to date.
        self.assertEqual(self.run_check("--write").returncode, 0)
        self.put_client(CLIENT_OPTIONS)
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("`harbour_fees`", (self.tree / "README.md").read_text())
        self.assertIn("| `harbour_fees` | false | fees |", (self.tree / "docs/server.md").read_text())

    def test_an_unknown_key_in_the_prose_fails_naming_its_line(self):
        self.edit("README.md", "## Saves, backups and crashes\n", "## Saves, backups and crashes\n\n`save_every`\n")
        line = (self.tree / "README.md").read_text().splitlines().index("`save_every`") + 1
        self.assert_fails_with(f"README.md line {line}: `save_every` is no configuration key")

    def test_a_renamed_server_option_fails(self):
        self.edit("server/app/c_server_command_line.cpp", '"+bind_ip"', '"+bind_address"')
        self.assert_fails_with("the server has no option +bind_ip")

    def test_a_dropped_command_fails(self):
        self.edit("tools/dev.sh", "\n  run)\n", "\n  start)\n")
        self.assert_fails_with("tools/dev.sh has no command 'run'")

    def test_the_client_options_are_checked_once_the_client_is_in_the_tree(self):
        # Not there yet: named, not checked.
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("the client is not in the tree yet", result.stdout)
        # There, with one option renamed.
        self.put_client([o if o != "--screenshot" else "--capture" for o in CLIENT_OPTIONS])
        self.assert_fails_with("the client has no option --screenshot")

    def test_a_table_edited_by_hand_or_without_markers_fails(self):
        self.edit("README.md", "| `max_players` | 32 | 1-32 |", "| `max_players` | 64 | 1-64 |")
        self.assert_fails_with("README.md: the generated part differs")
        self.edit("docs/server.md", "<!-- end of the written part -->", "")
        self.assert_fails_with("docs/server.md: the markers of the generated part are missing")


if __name__ == "__main__":
    unittest.main()
