#!/usr/bin/env python3
"""Where a build's compile time goes, from its .ninja_log (the last run of each output).

    python3 tools/build_times.py build/test [--top 20]

Prints the slowest translation units, the seconds per target, and the share of test files, of
files that include the message kind declarations and of files that include Bullet (from
`ninja -t deps`; a fresh build is needed for the figures to mean the whole tree).
"""

import argparse
import collections
import os
import re
import subprocess
import sys

MESSAGE_HEADERS = (
    "net/messages/server_to_client_events_1_40.h",
    "net/messages/client_to_server_requests_1_52.h",
    "net/messages/network_messages.h",
)
BULLET_HEADER = "btBulletDynamicsCommon.h"


def read_log(build):
    """Output -> seconds, for the last entry of each output."""
    times = {}
    with open(os.path.join(build, ".ninja_log"), encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 5:
                continue
            start, end, output = int(parts[0]), int(parts[1]), parts[3]
            times[output] = (end - start) / 1000.0
    return times


def read_deps(build):
    """Object -> set of header paths it included."""
    deps = {}
    try:
        text = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout
    except (OSError, subprocess.CalledProcessError) as error:
        print(f"build_times: ninja -t deps failed ({error}); header shares left out", file=sys.stderr)
        return deps
    current = None
    for line in text.splitlines():
        if line and not line.startswith(" "):
            current = line.split(":", 1)[0]
            deps[current] = set()
        elif current and line.strip():
            deps[current].add(line.strip())
    return deps


def target_of(output):
    match = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    if match:
        return match.group(1)
    return "(link) " + os.path.basename(output)


def share(part, whole):
    return f"{part:8.1f} s {100.0 * part / whole if whole else 0.0:5.1f} %"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--top", type=int, default=20)
    args = parser.parse_args()

    times = read_log(args.build)
    deps = read_deps(args.build)
    objects = {o: t for o, t in times.items() if o.endswith(".o")}
    total = sum(times.values())
    compile_total = sum(objects.values())

    print(f"{len(times)} steps, {total:.1f} s summed; {len(objects)} compiles, {compile_total:.1f} s")
    print(f"\nslowest {args.top} translation units:")
    for output, seconds in sorted(objects.items(), key=lambda item: -item[1])[:args.top]:
        print(f"  {seconds:7.1f}  {output}")

    per_target = collections.Counter()
    for output, seconds in times.items():
        per_target[target_of(output)] += seconds
    print("\nseconds per target (compiles; links and archives by output):")
    for target, seconds in per_target.most_common(args.top):
        print(f"  {seconds:7.1f}  {target}")

    def includes(output, needle):
        return any(needle in header for header in deps.get(output, ()))

    # A unity batch of a test executable counts as test files.
    tests = sum(t for o, t in objects.items() if "/tests/" in o or target_of(o).endswith("_tests"))
    messages = sum(t for o, t in objects.items() if any(includes(o, h) for h in MESSAGE_HEADERS))
    bullet = sum(t for o, t in objects.items() if includes(o, BULLET_HEADER))
    links = sum(t for o, t in times.items() if not o.endswith(".o") and not o.endswith(".gch"))
    pch = sum(t for o, t in times.items() if o.endswith(".gch"))
    print("\nshares of the summed time:")
    print(f"  test files                     {share(tests, total)}")
    print(f"  message kind declarations      {share(messages, total)}")
    print(f"  Bullet                         {share(bullet, total)}")
    print(f"  precompiled headers            {share(pch, total)}")
    print(f"  links, archives, other steps   {share(links, total)}")


if __name__ == "__main__":
    main()
