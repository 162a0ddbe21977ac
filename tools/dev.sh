#!/usr/bin/env bash
# One entry point for a fresh machine:
#   tools/dev.sh test    install, build with sanitizers, check formatting, run every test
#   tools/dev.sh build   install and build the release configuration
#   tools/dev.sh format  reformat the tree in place
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)

format_files() {
  git ls-files -co --exclude-standard -- '*.cpp' '*.h' 2>/dev/null | while read -r f; do
    [ -f "$f" ] && echo "$f"
  done
}

check_format() {
  echo "== clang-format check"
  format_files | xargs -r clang-format --dry-run --Werror
}

case "${1:-test}" in
  test)
    tools/install_deps.sh
    check_format
    echo "== configure and build (sanitizers)"
    cmake --preset test >/dev/null
    cmake --build --preset test -j "$jobs"
    echo "== tests"
    ctest --preset test -j "$jobs"
    ;;
  build)
    tools/install_deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    ;;
  bench)
    tools/install_deps.sh
    cmake --preset bench >/dev/null
    cmake --build --preset bench -j "$jobs"
    ;;
  format)
    format_files | xargs -r clang-format -i
    ;;
  *)
    echo "usage: tools/dev.sh [test|build|bench|format]" >&2
    exit 2
    ;;
esac
