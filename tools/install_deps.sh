#!/usr/bin/env bash
# Installs the Debian packages the tree needs; skips those already present.
# Needs root or sudo only when something is missing. --bench adds the benchmark-only packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3 clang clang-format libclang-rt-14-dev lld
  universal-ctags
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbullet-dev librapidxml-dev
  liblua5.3-dev libsodium-dev libcpp-httplib-dev liblodepng-dev libkissfft-dev
  # The client: window, GL loader, and Xvfb with Mesa for the GL tests (xdotool types into the window).
  libglfw3-dev libepoxy-dev xvfb xauth libgl1-mesa-dri xdotool
)
# With --bench: what only the benchmarks build against (the transport's side-by-side run).
if [ "${1:-}" = --bench ]; then
  packages+=(libenet-dev)
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install_deps: dpkg-query not found; this script installs Debian packages (Debian 12)" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install_deps: missing ${missing[*]}; run this script as root or install sudo" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi

echo "install_deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
