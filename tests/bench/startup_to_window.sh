#!/usr/bin/env bash
# Time from starting r730cfg with the four simulated devices to its window
# being mapped on an X display, and its resident memory once shown. Starts a
# private Xvfb when DISPLAY is not set. Every wait has a deadline: a program
# that does not show its window within 20 s fails the script.
# Usage: startup_to_window.sh [RUNS] [R730CFG]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
bench_loud_errors
runs=${1:-3}
app=${2:-$here/../../build/shell/r730cfg}
[[ -x "$app" ]] || bench_fail "no program at $app"
tmp=$(mktemp -d)
pid=""
trap '[[ -n "$pid" ]] && bench_end "$pid"; bench_display_stop; rm -rf "$tmp"' EXIT
bench_display
for ((i = 1; i <= runs; i++)); do
  rm -rf "$tmp/user" && bench_user_folders "$tmp/user"
  start=$(date +%s%N)
  "$app" --simulate >"$tmp/app.log" 2>&1 &
  pid=$!
  bench_wait_window "$pid" 'R730-VXT-1K Gaming Mouse' 20 "$tmp/app.log"
  end=$(date +%s%N)
  sleep 1
  rss=$(awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
  echo "run $i: start to window mapped $(((end - start) / 1000000)) ms; resident memory 1 s later ${rss} MB"
  echo "result startup_ms $(((end - start) / 1000000))"
  echo "result rss_mb $rss"
  bench_end "$pid"
  pid=""
done
