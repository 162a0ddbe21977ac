#!/usr/bin/env bash
# Kills the server with SIGKILL during the save of its first start, then checks that the next start
# finds either no save (and makes one) or a complete one, and never refuses it.
#
#   tools/save_durability.sh [rounds] [server binary]
#
# Each round starts the server on an empty folder, so the start makes a new world and saves it at
# once: first into "working_server", then as a copy into the hidden folder beside
# "saves/autosave_server" that takes that folder's place. The round aims its kill at one of those
# steps in turn (a random moment of the start, the moment "working_server" gets its scene, the
# moment the hidden copy appears, a random moment once "working_server" exists), reports where the
# kill landed (before the save, in "working_server", in the hidden copy, after), starts the server again and requires
# "Server created." without an "[ERROR]" line and a complete save afterwards, with nothing of the
# interrupted save left beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-20}
binary=${2:-build/release/server/program/marlinvale_server}
if ! [[ "$rounds" =~ ^[0-9]+$ ]] || [ "$rounds" -lt 1 ]; then
  echo "save_durability: rounds must be a positive number, not \"$rounds\"" >&2
  exit 2
fi
if [ ! -x "$binary" ]; then
  echo "save_durability: no server binary at $binary (bash tools/dev.sh build makes it)" >&2
  exit 1
fi

top=$(mktemp -d)
keep=""
cleanup() {
  if [ -n "${pid:-}" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  if [ -z "$keep" ]; then rm -rf "$top"; fi
}
trap cleanup EXIT
# Below the ephemeral range, so no test or client socket holds it.
low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
port=$((10000 + RANDOM % (low - 10002)))

save="saves/autosave_server"
hidden="saves/.autosave_server.replace-new"
swapped="saves/.autosave_server.replace-old"

# Where a kill landed, read from what the folder holds.
landing() {
  local folder=$1
  if [ -e "$folder/$hidden" ] || [ -e "$folder/$swapped" ]; then
    echo "hidden copy"
  elif [ -e "$folder/$save/scene.xml" ]; then
    echo "after"
  elif [ -e "$folder/working_server/scene.xml" ]; then
    echo "working_server"
  else
    echo "before the save"
  fi
}

# Spins (no child processes, so the kill follows within microseconds) until the path exists, the
# server ended or 20 s passed.
wait_for_path() {
  local path=$1 end=$((SECONDS + 20))
  while [ ! -e "$path" ] && kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do :; done
}

# Waits up to 20 s for "Server created." or the end of the server.
wait_for_created() {
  local log=$1
  for _ in $(seq 1 200); do
    if grep -q "Server created." "$log" || ! kill -0 "$pid" 2>/dev/null; then
      return
    fi
    sleep 0.1
  done
}

declare -A landed=(["before the save"]=0 ["working_server"]=0 ["hidden copy"]=0 ["after"]=0)
aims=("a random moment" "working_server" "the hidden copy" "a random moment of the save")
for round in $(seq 1 "$rounds"); do
  folder="$top/round$round"
  mkdir -p "$folder"
  printf '<server_data port="%d"/>\n' "$port" >"$folder/server_config.xml"
  log="$folder/round.log"
  aim=${aims[$((round % 4))]}

  "$binary" +server_dir "$folder/" +bind_ip 127.0.0.1 >"$log" 2>&1 &
  pid=$!
  case "$aim" in
    "a random moment") sleep "0.$(printf '%03d' $((RANDOM % 1000)))" ;;
    "working_server") wait_for_path "$folder/working_server/scene.xml" ;;
    "the hidden copy") wait_for_path "$folder/$hidden" ;;
    "a random moment of the save")
      wait_for_path "$folder/working_server"
      sleep "0.$(printf '%03d' $((RANDOM % 300)))"
      ;;
  esac
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  where=$(landing "$folder")
  landed[$where]=$((${landed[$where]} + 1))

  "$binary" +server_dir "$folder/" +bind_ip 127.0.0.1 >>"$log" 2>&1 &
  pid=$!
  wait_for_created "$log"
  # A start without a save saves its new world on a worker: give it time to finish.
  for _ in $(seq 1 200); do
    if [ -f "$folder/$save/scene.xml" ] || ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if grep -q "\[ERROR\]" "$log" || ! grep -q "Server created." "$log" || [ ! -f "$folder/$save/scene.xml" ] ||
    [ -e "$folder/$hidden" ] || [ -e "$folder/$swapped" ]; then
    echo "round $round (aimed at $aim, landed $where): the restart failed (folder kept: $folder)" >&2
    keep=1
    cat "$log" >&2
    exit 1
  fi
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
  echo "round $round: aimed at $aim, landed $where: ok"
  rm -rf "$folder"
done
echo "save_durability: $rounds rounds, every restart found a complete save; kills landed:" \
  "before the save ${landed["before the save"]}, in working_server ${landed["working_server"]}," \
  "in the hidden copy ${landed["hidden copy"]}, after ${landed["after"]}"
