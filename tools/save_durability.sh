#!/usr/bin/env bash
# Kills the server with SIGKILL at a random moment while it saves, then checks that the next start
# loads a complete save (the previous or the new one) and never refuses it.
#
#   tools/save_durability.sh [rounds] [server binary]
#
# Each round starts the server on one folder (whose start saves the world at once), kills it after
# 0 to 999 ms, then starts it again and requires "Server created." without an "[ERROR]" line.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
binary=${2:-build/release/server/program/marlinvale_server}
if [ ! -x "$binary" ]; then
  echo "save_durability: no server binary at $binary (bash tools/dev.sh build makes it)" >&2
  exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
# Below the ephemeral range, so no test or client socket holds it.
port=$((20000 + RANDOM % 10000))
printf '<server_data port="%d"/>\n' "$port" >"$folder/server_config.xml"

# Starts the server and waits up to 20 s for "Server created." or its end; prints its output.
start_and_wait() {
  local log=$1
  "$binary" +server_dir "$folder/" +bind_ip 127.0.0.1 >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 1 200); do
    if grep -q "Server created." "$log" || ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "$pid"
}

for round in $(seq 1 "$rounds"); do
  log="$folder/round.log"
  "$binary" +server_dir "$folder/" +bind_ip 127.0.0.1 >"$log" 2>&1 &
  pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  pid=$(start_and_wait "$log")
  if grep -q "\[ERROR\]" "$log" || ! grep -q "Server created." "$log"; then
    echo "round $round: the restart failed (server folder kept: $folder)" >&2
    trap - EXIT
    cat "$log" >&2
    kill -KILL "$pid" 2>/dev/null || true
    exit 1
  fi
  kill -TERM "$pid"
  # The server was started in a subshell, so `wait` cannot reap it: wait until it is gone, or the
  # next start may find the port still bound.
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "round $round: ok"
done
echo "save_durability: $rounds rounds, every restart loaded a complete save"
