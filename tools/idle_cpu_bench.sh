#!/usr/bin/env bash
# The CPU an idle server takes (no players), per thread: starts the server on a temporary folder
# with free loopback ports, waits for "Server created." and a settling time, then reads
# /proc/<pid>/task/*/ over the window and prints each thread's share of one core and its
# wake-ups per second, then stops the server.
#
#   tools/idle_cpu_bench.sh [seconds] [server binary]
#
# seconds: the measuring window (default 20). MV_IDLE_SETTLE_SECONDS: the wait after
# "Server created." before the window starts (default 3; the start saves the new world).
# MV_IDLE_SEED: the world's seed (a new world draws one at random, and its weather and islands
# change what an idle tick does: set one to compare two builds).
#
# cpu%: user + system time from stat, in clock ticks (one tick of the window is
# 100 / (ticks per second * seconds) %). run%: the run time from schedstat, in nanoseconds, when
# the kernel keeps it. wake/s: voluntary context switches (sleeps that ended) per second;
# preempt/s: involuntary ones.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
binary=${2:-build/release/server/program/marlinvale_server}
settle=${MV_IDLE_SETTLE_SECONDS:-3}
if [ ! -x "$binary" ]; then
  echo "idle_cpu_bench: no server binary at $binary (bash tools/dev.sh build makes it)" >&2
  exit 1
fi

folder=$(mktemp -d)
log="$folder/server.log"
pid=
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap cleanup EXIT

# True when no UDP socket (IPv4 or IPv6) is bound to this port.
udp_port_free() {
  local hex
  hex=$(printf ':%04X ' "$1")
  ! grep -qs -- "$hex" /proc/net/udp /proc/net/udp6
}

# A game port whose query port (one above) is free too, from the range below the ephemeral
# ports so that no client socket takes it meanwhile.
pick_ports() {
  local port
  for _ in $(seq 1 100); do
    port=$((20000 + RANDOM % 10000))
    if udp_port_free "$port" && udp_port_free $((port + 1)); then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# Starts the server (from the checkout, where "rom/" lies) and waits up to 30 s for
# "Server created."; a port taken in the meantime means another try.
start_server() {
  local port
  for _ in 1 2 3; do
    port=$(pick_ports) || break
    if [ -n "${MV_IDLE_SEED:-}" ]; then
      printf '<server_data port="%d" seed="%d"/>\n' "$port" "$MV_IDLE_SEED" >"$folder/server_config.xml"
    else
      printf '<server_data port="%d"/>\n' "$port" >"$folder/server_config.xml"
    fi
    "$binary" +server_dir "$folder/" +bind_ip 127.0.0.1 >"$log" 2>&1 &
    pid=$!
    for _ in $(seq 1 300); do
      if grep -q "^Server created\." "$log"; then
        echo "idle_cpu_bench: server $pid on 127.0.0.1 ports $port, $((port + 1))"
        return 0
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "idle_cpu_bench: no \"Server created.\" within 30 s" >&2
      cat "$log" >&2
      return 1
    fi
    wait "$pid" 2>/dev/null || true
    pid=
    if ! grep -q "Could not bind" "$log"; then
      break
    fi
  done
  echo "idle_cpu_bench: the server did not start:" >&2
  cat "$log" >&2
  return 1
}

# One line per thread: tid, user+system ticks, run ns (0 without schedstat), voluntary and
# involuntary switches, name.
sample() {
  local task tid stat rest fields run voluntary involuntary name
  for task in /proc/"$pid"/task/*; do
    tid=${task##*/}
    stat=$(cat "$task/stat" 2>/dev/null) || continue
    # The name in parentheses may hold spaces: the fields after it start at field 3 (state).
    rest=${stat##*) }
    read -r -a fields <<<"$rest"
    run=0
    if [ -r "$task/schedstat" ]; then
      read -r run _ <"$task/schedstat" || run=0
    fi
    voluntary=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    involuntary=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null) || continue
    name=$(cat "$task/comm" 2>/dev/null) || continue
    # utime and stime are fields 14 and 15, here 11 and 12 from state (0-based).
    echo "$tid $((fields[11] + fields[12])) $run $voluntary $involuntary ${name// /_}"
  done
}

start_server
sleep "$settle"
ticks_per_second=$(getconf CLK_TCK)
# Each thread is read at about the same offset into both samples: the window runs from the start
# of the first to the start of the second.
start_time=$EPOCHREALTIME
before=$(sample)
sleep "$seconds"
end_time=$EPOCHREALTIME
after=$(sample)

# Threads present at both ends; one that started within the window counts from zero.
awk -v hz="$ticks_per_second" -v t0="$start_time" -v t1="$end_time" '
  NR == FNR { ticks[$1] = $2; run[$1] = $3; vol[$1] = $4; invol[$1] = $5; next }
  {
    seconds = t1 - t0
    dt = $2 - ticks[$1]; dr = $3 - run[$1]; dv = $4 - vol[$1]; di = $5 - invol[$1]
    if (!($1 in ticks)) { dt = $2; dr = $3; dv = $4; di = $5 }
    cpu = 100 * dt / hz / seconds
    runp = 100 * dr / 1e9 / seconds
    line[++n] = sprintf("%-16s %8s %7.2f %7.2f %9.1f %9.1f", $6, $1, cpu, runp, dv / seconds, di / seconds)
    total_cpu += cpu; total_run += runp; total_wake += dv / seconds; total_preempt += di / seconds
  }
  END {
    printf "idle_cpu_bench: %.1f s window, %d threads, %d ticks per second\n", seconds, n, hz
    printf "%-16s %8s %7s %7s %9s %9s\n", "thread", "tid", "cpu%", "run%", "wake/s", "preempt/s"
    for (i = 1; i <= n; ++i) print line[i]
    printf "%-16s %8s %7.2f %7.2f %9.1f %9.1f\n", "total", "", total_cpu, total_run, total_wake, total_preempt
  }
' <(echo "$before") <(echo "$after")

kill -TERM "$pid"
for _ in $(seq 1 100); do
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "idle_cpu_bench: the server did not end within 10 s of SIGTERM" >&2
  exit 1
fi
status=0
wait "$pid" || status=$?
pid=
if [ "$status" -ne 0 ]; then
  echo "idle_cpu_bench: the server ended with status $status:" >&2
  tail -n 20 "$log" >&2
  exit 1
fi
echo "idle_cpu_bench: server stopped"
