#!/usr/bin/env bash
# One entry point for a fresh machine:
#   tools/dev.sh test    install, check formatting, that no folder below server/ includes it and
#                        the folders' link order, build with sanitizers, run every test, make the
#                        release build, then compile the fuzz targets with clang, unoptimised (what
#                        CI runs)
#   tools/dev.sh tsan    install, build with ThreadSanitizer, check that every suite the preset
#                        names was built, run the thread, physics and end-to-end tests
#   tools/dev.sh build   install and build the release configuration
#   tools/dev.sh run [server options...]
#                        install, build the release configuration and start the server (on its
#                        default folder unless "+server_dir" is given); Ctrl-C ends it
#   tools/dev.sh bench [transport [options...]]
#                        install (with the benchmark-only packages) and build the benchmarks;
#                        with "transport", build and run our transport beside ENet
#   tools/dev.sh format  reformat the tree in place
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

# Every C++ file of the tree, NUL-separated: the files git tracks or would track (files it
# lists but that were deleted since are left out), or every file outside build/ when this is
# not a git checkout.
format_files() {
  if ! command -v git >/dev/null 2>&1; then
    echo "format: git is not installed (tools/install_deps.sh installs it)" >&2
    return 1
  fi
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -co --exclude-standard -- '*.cpp' '*.h' | while IFS= read -r -d '' f; do
      if [ -f "$f" ]; then printf '%s\0' "$f"; fi
    done
  else
    echo "format: not a git checkout; checking every .cpp and .h outside build/" >&2
    find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

check_format() {
  echo "== clang-format check"
  if ! command -v clang-format >/dev/null 2>&1; then
    echo "format: clang-format is not installed (tools/install_deps.sh installs it)" >&2
    return 1
  fi
  local list
  list=$(mktemp)
  if ! format_files >"$list"; then
    rm -f "$list"
    echo "format: could not list the files to check" >&2
    return 1
  fi
  if ! xargs -0 -r clang-format --dry-run --Werror <"$list"; then
    rm -f "$list"
    echo "format: the files above differ from .clang-format; run: bash tools/dev.sh format" >&2
    return 1
  fi
  rm -f "$list"
}

# CPU seconds (user + system) of everything this script has run so far, and its wall time;
# with an argument, a running figure named after the step just done.
print_cpu() {
  local t
  t=$(mktemp)
  times >"$t"
  awk -v wall="$SECONDS" -v step="${1:-}" 'NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); user = u[1] * 60 + u[2]; sys = s[1] * 60 + s[2]
    label = step == "" ? "" : " so far, after " step
    printf "== CPU %.0f s (user %.0f s, system %.0f s), wall %d s%s\n", user + sys, user, sys, wall, label }' "$t"
  rm -f "$t"
}

case "${1:-test}" in
  test)
    tools/install_deps.sh
    check_format
    echo "== layer includes"
    python3 tools/check_layer_includes.py
    echo "== configure and build (sanitizers)"
    cmake --preset test >/dev/null
    python3 tools/check_link_order.py build/test
    cmake --build --preset test -j "$jobs"
    print_cpu "the sanitizer build"
    echo "== tests"
    ctest --preset test -j "$jobs"
    print_cpu "the tests"
    echo "== release build (the server and its libraries)"
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target marlinvale_server
    print_cpu "the release build"
    # Unoptimised: a check that the tree compiles with clang and the targets link with
    # libFuzzer, at less than half the optimised build's cost.
    echo "== fuzz targets with clang, unoptimised (built, not run)"
    cmake --preset fuzz-check >/dev/null
    cmake --build --preset fuzz-check -j "$jobs" --target mv_fuzz_targets
    print_cpu
    ;;
  tsan)
    tools/install_deps.sh
    echo "== configure and build (ThreadSanitizer)"
    cmake --preset tsan >/dev/null
    cmake --build --preset tsan -j "$jobs"
    # A suite the filter names but the build lacks would be skipped without a word.
    python3 tools/check_test_filter.py tsan
    echo "== thread and physics tests"
    ctest --preset tsan -j "$jobs"
    ;;
  build)
    tools/install_deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    ;;
  run)
    tools/install_deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    shift
    # From the checkout's root, where the read-only game data ("rom/") lies.
    exec build/release/server/program/marlinvale_server "$@"
    ;;
  bench)
    tools/install_deps.sh --bench
    cmake --preset bench >/dev/null
    if [ "${2:-}" = transport ]; then
      shift 2
      cmake --build --preset bench -j "$jobs" --target net_side_by_side_bench
      exec build/bench/net/net_side_by_side_bench "$@"
    fi
    cmake --build --preset bench -j "$jobs"
    ;;
  format)
    list=$(mktemp)
    format_files >"$list"
    xargs -0 -r clang-format -i <"$list"
    rm -f "$list"
    ;;
  *)
    echo "usage: tools/dev.sh [test|tsan|build|run|bench|format]" >&2
    exit 2
    ;;
esac
