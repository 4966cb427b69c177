#!/usr/bin/env bash
# What the whole application costs while nobody touches it: r730cfg with one
# simulated device (DEVICE: mouse, keyboard, mousepad or headset; the mouse
# when not set), its window shown on that device's page with the lighting
# preview animating, as a share of one core (the CPU time of all its threads
# over SECONDS, from /proc/PID/task/*/schedstat). Starts a private Xvfb when
# DISPLAY is not set; every wait has a deadline.
# Usage: [DEVICE=keyboard] app_idle.sh [RUNS] [SECONDS] [R730CFG]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
bench_loud_errors
device=${DEVICE:-mouse}
runs=${1:-3}
seconds=${2:-10}
app=${3:-$here/../../build/shell/r730cfg}
[[ -x "$app" ]] || bench_fail "no program at $app"
tmp=$(mktemp -d)
pid=""
trap '[[ -n "$pid" ]] && bench_end "$pid"; bench_display_stop; rm -rf "$tmp"' EXIT
bench_display
for ((i = 1; i <= runs; i++)); do
  rm -rf "$tmp/user" && bench_user_folders "$tmp/user"
  "$app" --simulate="$device" >"$tmp/app.log" 2>&1 &
  pid=$!
  bench_wait_window "$pid" 'R730-VXT-1K Gaming Mouse' 20 "$tmp/app.log"
  sleep 3  # the mouse is read and its page filled
  bench_alive "$pid" || { bench_show_log "$tmp/app.log"; bench_fail "r730cfg ended"; }
  before=$(bench_cpu_ns "$pid")
  sleep "$seconds"
  after=$(bench_cpu_ns "$pid")
  bench_alive "$pid" || { bench_show_log "$tmp/app.log"; bench_fail "r730cfg ended while measured"; }
  pct=$(awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN { printf "%.3f", (b - a) / 1e9 / s * 100 }')
  echo "run $i: the window on the $device page, preview animating, $seconds s: $pct % of one core"
  if [[ $device == mouse ]]; then
    echo "result app_idle_pct $pct"
  else
    echo "result app_idle_${device}_pct $pct"
  fi
  bench_end "$pid"
  pid=""
done
