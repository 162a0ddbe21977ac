#!/usr/bin/env python3
"""Runs two server binaries on the same fixed world and compares the saves they write.

    tools/save_identical_run.py <binary_a> <binary_b> [--ticks 600] [--runs 4] [--keep DIR]

Each run starts a server on an empty folder holding our own add-ons (crew_probe: characters, a dog,
fires and a raft; helm_probe: a raft and a buoy worked through their controls and tied by a rope;
harbour_watch: a world-placed vehicle; zone_probe: locations, zones and a vehicle), a fixed seed,
no seasons and the periodic save every `--ticks` iterations. No player joins: the copied playlists
mark the add-ons' vehicles no-sleep, so they load and keep the world near them simulating. Once the
periodic save has replaced the start's, the server is stopped and "saves/autosave_server" kept.

The server does not write the same save twice (add-on locations placed and characters coloured at
random, the order of script tables, the tick the save's snapshot lands on), so each binary runs
`--runs` times. Files that agree from run to run are compared byte for byte. A text file that does
not is compared by its values (each element attribute, named by the element and its "name", in any
order; characters' colours left out): a value every run of one binary wrote that no run of the
other wrote differs. Other files that change from run to run are named and left out. Exit status 0
when the binaries' saves agree, 1 when they differ, 2 on a failed run.
"""

import argparse
import collections
import filecmp
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ADDONS = ["crew_probe", "helm_probe", "harbour_watch", "zone_probe"]
SEED = 12345
SAVE = os.path.join("saves", "autosave_server")
# The loop's pace in ms a tick: the periodic saves come `ticks` x TICK_MS apart, time enough to stop
# the server after the first.
TICK_MS = 8
START_LIMIT_S = 120
# Elements drawn at random on every run whatever the binary (a character's colours come from a seed
# drawn at spawn); with few values to draw from, two runs often agree by chance, so they are left
# out of a file that changes from run to run.
RANDOM_ELEMENTS = ("color_",)


def write_folder(folder, port, ticks):
    missions = os.path.join(folder, "data", "missions")
    os.makedirs(missions)
    paths = ""
    for addon in ADDONS:
        target = os.path.join(missions, addon)
        shutil.copytree(os.path.join(REPO, "rom", "data", "missions", addon), target)
        # No player joins: the add-ons' vehicles stay awake, and as observers keep what is near them
        # loaded and simulated.
        playlist = os.path.join(target, "playlist.xml")
        with open(playlist, encoding="utf-8") as f:
            text = f.read()
        with open(playlist, "w", encoding="utf-8") as f:
            f.write(text.replace('<c component_type="3" ', '<c component_type="3" vehicle_is_no_sleep="true" '))
        paths += '<path path="data/missions/%s"/>' % addon
    with open(os.path.join(folder, "server_config.xml"), "w", encoding="utf-8") as config:
        config.write('<server_data port="%d" seed="%d" autosave_iterations="%d"><playlists>%s</playlists>'
                     "</server_data>" % (port, SEED, ticks, paths))


def save_mark(folder):
    """The inode of the save folder: each finished save puts a new folder in its place."""
    try:
        return os.stat(os.path.join(folder, SAVE)).st_ino
    except FileNotFoundError:
        return None


def wait_for_new_save(process, folder, before, limit_s):
    deadline = time.monotonic() + limit_s
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        mark = save_mark(folder)
        if mark is not None and mark != before:
            return True
        time.sleep(0.02)
    return False


def run_once(binary, ticks, out, log_path):
    """One run of the binary; its periodic save copied to `out`. False when the run failed."""
    folder = tempfile.mkdtemp(prefix="mv_save_identical_")
    try:
        port = random.randrange(20000, 30000, 2)
        write_folder(folder, port, ticks)
        with open(log_path, "wb") as log:
            process = subprocess.Popen(
                [binary, "+server_dir", folder, "+port", str(port), "+test_no_season", "+test_tick_ms", str(TICK_MS)],
                cwd=REPO, stdout=log, stderr=subprocess.STDOUT)
            try:
                # The start's own save, then the periodic one replacing it.
                started = wait_for_new_save(process, folder, None, START_LIMIT_S)
                first = save_mark(folder)
                saved = started and wait_for_new_save(process, folder, first, START_LIMIT_S + ticks * TICK_MS / 1000)
            finally:
                process.send_signal(signal.SIGINT)
                try:
                    process.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if not saved:
            return False
        shutil.copytree(os.path.join(folder, SAVE), out)
        return True
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def differing_files(a, b):
    """Relative paths of the files that differ or are in one folder only."""
    found = []
    comparison = filecmp.dircmp(a, b)

    def walk(c, prefix):
        found.extend(os.path.join(prefix, name) for name in c.left_only + c.right_only + c.funny_files)
        for name in c.common_files:
            if not filecmp.cmp(os.path.join(c.left, name), os.path.join(c.right, name), shallow=False):
                found.append(os.path.join(prefix, name))
        for name, sub in sorted(c.subdirs.items()):
            walk(sub, os.path.join(prefix, name))

    walk(comparison, "")
    return sorted(found)


def count_files(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


def text_tokens(folder, path):
    """The file's values, one token per element attribute (qualified by the element and its "name"),
    without their order; None for a file that is not text."""
    try:
        with open(os.path.join(folder, path), encoding="utf-8") as f:
            lines = f.read().split("\n")
    except (OSError, UnicodeDecodeError):
        return None
    tokens = collections.Counter()
    for line in lines:
        element = re.match(r"\s*<(/?[\w:]+)(.*?)/?>\s*$", line)
        if element is None:
            tokens[line.strip()] += 1
            continue
        tag, rest = element.group(1), element.group(2)
        if tag.startswith(RANDOM_ELEMENTS):
            continue
        attributes = re.findall(r'([\w:]+)="([^"]*)"', rest)
        name = dict(attributes).get("name", "")
        tokens.update('%s[%s] %s="%s"' % (tag, name, key, value) for key, value in attributes)
        if not attributes:
            tokens["<%s>" % tag] += 1
    return tokens


def compare_steady_tokens(path, saves):
    """(values compared, values differing, values changing from run to run) of a text file that
    changes from run to run; None when it is not text."""
    steady = {}
    seen = {}
    changing = 0
    for label, outs in saves.items():
        runs = [text_tokens(out, path) for out in outs]
        if any(tokens is None for tokens in runs):
            return None
        common = runs[0]
        for other in runs[1:]:
            common = common & other
        steady[label] = common
        seen[label] = set().union(*runs)
        changing = max(changing, sum(runs[0].values()) - sum(common.values()))
    compared = sum(steady["a"].values())
    differ = sum(n for token, n in steady["a"].items() if token not in seen["b"])
    differ += sum(n for token, n in steady["b"].items() if token not in seen["a"])
    return compared, differ, changing


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary_a")
    parser.add_argument("binary_b")
    parser.add_argument("--ticks", type=int, default=600)
    parser.add_argument("--runs", type=int, default=4, help="runs of each binary (2 or more: run-to-run check)")
    parser.add_argument("--keep", help="folder to keep the saves and logs in")
    args = parser.parse_args()
    if args.ticks < 1 or args.runs < 1:
        parser.error("--ticks and --runs must be positive")
    top = args.keep or tempfile.mkdtemp(prefix="mv_save_identical_out_")
    os.makedirs(top, exist_ok=True)
    saves = {}
    for label, binary in (("a", args.binary_a), ("b", args.binary_b)):
        if not os.access(binary, os.X_OK):
            print("save_identical_run: no server binary at %s" % binary, file=sys.stderr)
            return 2
        for run in range(args.runs):
            out = os.path.join(top, "%s%d" % (label, run))
            shutil.rmtree(out, ignore_errors=True)
            if not run_once(os.path.abspath(binary), args.ticks, out, out + ".log"):
                print("save_identical_run: %s run %d made no periodic save (log: %s.log)" % (binary, run, out),
                      file=sys.stderr)
                return 2
            saves.setdefault(label, []).append(out)
    # What one binary writes differently from one run to the next.
    unsteady = set()
    for label, outs in saves.items():
        for other in outs[1:]:
            unsteady.update(differing_files(outs[0], other))
    differ = [path for path in differing_files(saves["a"][0], saves["b"][0]) if path not in unsteady]
    left_out = []
    for path in sorted(unsteady):
        by_value = compare_steady_tokens(path, saves)
        if by_value is None:
            left_out.append(path)
            continue
        compared, differing, changing = by_value
        print("%s: %d values change from run to run; the other %d values compared, %d differ" % (
            path, changing, compared, differing))
        if differing:
            differ.append(path)
    if left_out:
        print("Differs from run to run on the same binary, not text (left out): " + ", ".join(left_out))
    compared = count_files(saves["a"][0]) - len(left_out)
    print("Saves after %d ticks: %d files compared, %d differ%s (kept in %s)" % (
        args.ticks, compared, len(differ), (": " + ", ".join(differ)) if differ else "", top))
    if not args.keep and not differ:
        shutil.rmtree(top, ignore_errors=True)
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
