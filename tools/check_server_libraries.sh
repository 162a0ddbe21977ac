#!/usr/bin/env bash
# Checks that the dedicated server links no window or GL library:
#   tools/check_server_libraries.sh [server binary]   (default: build/release/server/program/marlinvale_server)
# Fails naming each libglfw, libepoxy or libGL that `ldd` lists for it.
set -euo pipefail
cd "$(dirname "$0")/.."
server=${1:-build/release/server/program/marlinvale_server}
if [ ! -x "$server" ]; then
  echo "check_server_libraries: $server is not built" >&2
  exit 1
fi
found=$(ldd "$server" | grep -E '\b(libglfw|libepoxy|libGL|libGLX|libEGL|libOpenGL)[^ ]*\.so' || true)
if [ -n "$found" ]; then
  echo "check_server_libraries: $server links window or GL libraries:"
  echo "$found"
  exit 1
fi
echo "check_server_libraries: $server links no window or GL library"
