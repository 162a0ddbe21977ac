#!/usr/bin/env bash
# One entry point for a fresh machine:
#   tools/dev.sh test    install, check formatting, that no folder below server/ includes it, that
#                        no function but the tables is over 150 lines, the
#                        folders' link order and that the README names only commands, options and
#                        configuration keys that exist, build with sanitizers (clang, the fuzz targets
#                        included), make the release build, run every test (the real-server
#                        suites that play over game time on the release server), then build and
#                        run the thread suites under ThreadSanitizer; prints each phase's CPU and
#                        wall seconds (what CI runs)
#   tools/dev.sh soak    install, build the tests and the release server and run the long runs
#                        labelled "soak" (minutes each; cmake/per_test_suites.cmake), which
#                        "test" leaves out; prints each run's figures
#   tools/dev.sh tsan    install, build with ThreadSanitizer and run the thread, physics and
#                        end-to-end suites (cmake/tsan_suites.cmake)
#   tools/dev.sh build   install and build the release configuration
#   tools/dev.sh run [server options...]
#                        install, build the release configuration and start the server (on its
#                        default folder unless "+server_dir" is given); Ctrl-C ends it
#   tools/dev.sh client [address[:port]|--host] [client options...]
#                        install, build the release client (and server) and start the client,
#                        joining the address (port 25564 unless given) or, with --host, a local
#                        server it starts itself
#   tools/dev.sh bench [transport [options...]]
#                        install (with the benchmark-only packages) and build the benchmarks;
#                        with "transport", build and run our transport beside ENet
#   tools/dev.sh format  reformat the tree in place
set -euo pipefail
cd "$(dirname "$0")/.."

# Parallel jobs: every core, or MV_JOBS when set (a shared machine).
jobs=${MV_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Jobs for a build whose objects the compiler cache holds (see cached_build): at most this many.
cached_jobs=${MV_CACHED_JOBS:-3}
# Test processes at once: half the jobs (at least 2), or MV_TEST_JOBS. With every core busy each
# test takes a third more CPU time for a third less wall time (measured on 8 cores: 930 CPU s in
# 150 s at 8 jobs, 690 CPU s in 225 s at 4).
test_jobs=${MV_TEST_JOBS:-$((jobs / 2 > 2 ? jobs / 2 : 2))}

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

# Phases timed by `phase`: their names, CPU seconds (user + system, this script and everything it
# ran) and wall seconds, printed as a table by print_phases.
phase_names=()
phase_cpu=()
phase_wall=()

# Sets cpu_total to the CPU seconds so far. `times` runs in this shell (in a subshell it would
# count only the subshell).
cpu_total=0
cpu_now() {
  local t
  t=$(mktemp)
  times >"$t"
  cpu_total=$(awk 'NR == 1 || NR == 2 {
    split($1, u, /[ms]/); split($2, s, /[ms]/); total += u[1] * 60 + u[2] + s[1] * 60 + s[2] }
    END { printf "%.2f\n", total }' "$t")
  rm -f "$t"
}

# phase <name> <command...>: runs the command and records its cost. When it fails, the table so far
# is printed and the script stops with its status.
phase() {
  local name=$1 cpu0 wall0 status=0
  shift
  cpu_now
  cpu0=$cpu_total
  wall0=$EPOCHREALTIME
  "$@" || status=$?
  cpu_now
  phase_names+=("$name")
  phase_cpu+=("$(awk -v a="$cpu0" -v b="$cpu_total" 'BEGIN { printf "%.0f", b - a }')")
  phase_wall+=("$(awk -v a="$wall0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')")
  if [ "$status" -ne 0 ]; then
    echo "== $name failed (status $status)"
    print_phases
    exit "$status"
  fi
}

print_phases() {
  local i cpu=0 wall=0
  echo "== time per phase ($(nproc 2>/dev/null || echo '?') cores)"
  printf '   %-28s %8s %8s\n' phase "CPU s" "wall s"
  for i in "${!phase_names[@]}"; do
    printf '   %-28s %8s %8s\n' "${phase_names[$i]}" "${phase_cpu[$i]}" "${phase_wall[$i]}"
    cpu=$((cpu + phase_cpu[i]))
    wall=$((wall + phase_wall[i]))
  done
  printf '   %-28s %8s %8s\n' total "$cpu" "$wall"
}

# cached_build <build folder> <build preset> [ninja target...]: builds the preset with every job
# when the compiler cache misses, and with at most $cached_jobs when it hits. A hit only copies an
# object out of the cache and a link mostly writes its output, so a build of hits is bound by
# memory and disk: more jobs than that take no less wall time but several times the CPU time
# (here 150 CPU s at -j 8 against 70 at -j 1 for the test build's 300 objects). A sample of about a
# dozen of the objects the build needs is built first with every job; when at least three quarters
# of it came from the cache, the rest builds with fewer jobs.
cached_build() {
  local dir=$1 preset=$2 log objects count step sample hits misses build_jobs=$jobs
  shift 2
  if command -v ccache >/dev/null 2>&1 && [ "$cached_jobs" -lt "$jobs" ]; then
    # Every object file of the targets, in the build's order.
    objects=$(ninja -C "$dir" -t commands "$@" | grep -o ' -o [^ ]*\.o ' | cut -d' ' -f3 || true)
    count=$(printf '%s\n' "$objects" | grep -c . || true)
    if [ "$count" -gt 0 ]; then
      step=$(((count + 11) / 12))
      sample=$(printf '%s\n' "$objects" | awk -v step="$step" 'NR % step == 1 || step == 1')
      log=$(mktemp)
      # ccache appends each compile's result to this file.
      # shellcheck disable=SC2086 # one argument per object
      CCACHE_STATSLOG=$log ninja -C "$dir" -j "$jobs" $sample
      hits=$(grep -cE '^(direct|preprocessed)_cache_hit$' "$log" || true)
      misses=$(grep -cE '^cache_miss$' "$log" || true)
      rm -f "$log"
      if [ $((hits + misses)) -gt 0 ] && [ $((hits * 4)) -ge $((3 * (hits + misses))) ]; then
        build_jobs=$cached_jobs
      fi
      echo "== compiler cache: $hits of $((hits + misses)) sampled objects were hits; building with -j $build_jobs"
    fi
  fi
  local targets=()
  if [ $# -gt 0 ]; then
    targets=(--target "$@")
  fi
  cmake --build --preset "$preset" -j "$build_jobs" "${targets[@]}"
}

# The phases below run under `phase`, as the left side of `||`, where `set -e` does not stop a
# function at a failing command: each step returns its failure itself.
format_and_layer_checks() {
  check_format || return
  echo "== layer includes"
  python3 tools/check_layer_includes.py || return
  echo "== long functions (over 150 lines: only the tables)"
  python3 tools/long_functions.py --check >/dev/null || return
  echo "== README: the commands, options and configuration keys it names"
  python3 tools/readme_check.py
}

configure_test() {
  echo "== configure (sanitizers, clang)"
  cmake --preset test >/dev/null || return
  python3 tools/check_link_order.py build/test
}

release_build() {
  echo "== release build (the server and its libraries)"
  cmake --preset release >/dev/null || return
  cached_build build/release release marlinvale_server
}

# run_tests [preset]: the tests of the preset ("test" unless given), with the release server named for the real-server suites that play over game time
# (server_test::gameplay_server_binary in server/app/tests/server_process.h): it ticks several times
# faster than the sanitized one. The other suites start the sanitized server as without it.
# The tests labelled "gl" (drawing on a real GL context, the client end to end) run afterwards,
# under one Xvfb display with Mesa's software rasteriser; a missing display fails them.
run_tests() {
  local release_server
  release_server="$PWD/build/release/server/program/marlinvale_server"
  if [ ! -x "$release_server" ]; then
    echo "tests: the release server $release_server was not built" >&2
    return 1
  fi
  echo "== tests (gameplay real-server suites on $release_server)"
  if [ "${1:-test}" != test ]; then
    MV_RELEASE_SERVER_BINARY="$release_server" ctest --preset "$1" -j "$test_jobs"
    return
  fi
  # The preset leaves out the "soak" and "gl" labels; the "gl" ones run next, on a display.
  MV_RELEASE_SERVER_BINARY="$release_server" ctest --preset test -j "$test_jobs" || return
  echo "== GL tests (Xvfb, software rasteriser)"
  xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
    ctest --test-dir build/test --output-on-failure -j "$test_jobs" -L '^gl$'
}

# The dedicated server links no window or GL library.
server_library_check() {
  tools/check_server_libraries.sh build/release/server/program/marlinvale_server
}

tsan_configure() {
  cmake --preset tsan >/dev/null
}

case "${1:-test}" in
  test)
    phase packages tools/install_deps.sh
    phase "format and layer checks" format_and_layer_checks
    phase configure configure_test
    echo "== build (sanitizers, clang; the fuzz targets included)"
    phase build cached_build build/test test
    # Before the tests: the gameplay real-server suites run on the release server.
    phase "release build" release_build
    phase "server library check" server_library_check
    phase tests run_tests
    # The suites of our own threads under ThreadSanitizer (cmake/tsan_suites.cmake, label
    # "threads"): only the executables that hold them are built.
    echo "== ThreadSanitizer: the thread suites"
    phase "ThreadSanitizer configure" tsan_configure
    phase "ThreadSanitizer build" cached_build build/tsan tsan-threads mv_threads_tests
    phase "ThreadSanitizer tests" ctest --preset tsan-threads -j "$jobs"
    print_phases
    ;;
  soak)
    phase packages tools/install_deps.sh
    phase configure configure_test
    phase build cached_build build/test test
    phase "release build" release_build
    phase "soak tests" run_tests soak
    print_phases
    ;;
  tsan)
    tools/install_deps.sh
    echo "== configure and build (ThreadSanitizer)"
    cmake --preset tsan >/dev/null
    # Every executable holding a suite labelled "threads" or "tsan", and the server.
    cmake --build --preset tsan -j "$jobs"
    echo "== thread, physics and end-to-end tests"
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
  client)
    tools/install_deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target marlinvale marlinvale_server
    shift
    client_args=()
    if [ $# -gt 0 ] && [ "$1" != --host ] && [ "${1#-}" = "$1" ]; then
      client_args=(--join "$1")
      shift
    fi
    # From the checkout's root, where the read-only game data ("rom/") lies.
    exec build/release/client/program/marlinvale "${client_args[@]}" "$@"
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
    echo "usage: tools/dev.sh [test|soak|tsan|build|run|client|bench|format]" >&2
    exit 2
    ;;
esac
