#!/usr/bin/env python3
"""Runs ctest entries one process each and lists the CPU seconds each one used (user + system of the
entry and every child it waited for, such as a server program it started, and the system share
apart), slowest first.

    python3 tools/test_cpu.py [--build build/test] [-j 3] [-R regex] [-E regex] [-L label]
                              [--top 40] [--csv out.csv]

The entries, their commands, folders and environments come from `ctest --show-only=json-v1`, so the
selection options mean what they mean to ctest. Sums per label (the library) close the list.
"""

import argparse
import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import time


def entries(build, regex, exclude, label):
    cmd = ["ctest", "--test-dir", build, "--show-only=json-v1"]
    if regex:
        cmd += ["-R", regex]
    if exclude:
        cmd += ["-E", exclude]
    if label:
        cmd += ["-L", label]
    listing = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout)
    out = []
    for test in listing.get("tests", []):
        env = dict(os.environ)
        workdir = None
        labels = []
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                for item in prop["value"]:
                    key, _, value = item.partition("=")
                    env[key] = value
            elif prop["name"] == "WORKING_DIRECTORY":
                workdir = prop["value"]
            elif prop["name"] == "LABELS":
                labels = prop["value"]
        out.append((test["name"], test["command"], workdir, env, labels))
    return out


def run(entry):
    name, command, workdir, env, labels = entry
    start = time.monotonic()
    with open(os.devnull, "wb") as sink:
        proc = subprocess.Popen(command, cwd=workdir, env=env, stdout=sink, stderr=sink)
        _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - start
    return name, usage.ru_utime + usage.ru_stime, wall, proc.returncode, labels, usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/test")
    parser.add_argument("-j", type=int, default=3)
    parser.add_argument("-R")
    parser.add_argument("-E")
    parser.add_argument("-L")
    parser.add_argument("--top", type=int, default=40)
    parser.add_argument("--csv")
    args = parser.parse_args()

    todo = entries(args.build, args.R, args.E, args.L)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
        for result in pool.map(run, todo):
            results.append(result)
    results.sort(key=lambda r: -r[1])
    total = sum(r[1] for r in results)
    system = sum(r[5] for r in results)
    print(f"{len(results)} entries, {total:.0f} CPU s ({system:.0f} of them in the kernel)")
    print(f"{'CPU s':>8} {'kernel':>8} {'wall s':>8}  entry")
    for name, cpu, wall, status, _, sys_s in results[: args.top]:
        mark = "" if status == 0 else f"  (status {status})"
        print(f"{cpu:8.1f} {sys_s:8.1f} {wall:8.1f}  {name}{mark}")
    failed = [r for r in results if r[3] != 0]
    for name, _, _, status, _, _ in failed:
        print(f"failed: {name} (status {status})")
    per_label = {}
    for name, cpu, _, _, labels, _ in results:
        key = labels[0] if labels else name.split(".")[0]
        per_label[key] = per_label.get(key, 0.0) + cpu
    print("per label:")
    for key, cpu in sorted(per_label.items(), key=lambda kv: -kv[1]):
        print(f"{cpu:8.1f}  {key}")
    if args.csv:
        # A batch's name lists its suites with commas: the csv module quotes it.
        with open(args.csv, "w", newline="") as out:
            writer = csv.writer(out)
            writer.writerow(["entry", "cpu_s", "wall_s", "status", "kernel_s"])
            for name, cpu, wall, status, _, sys_s in results:
                writer.writerow([name, f"{cpu:.2f}", f"{wall:.2f}", status, f"{sys_s:.2f}"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
