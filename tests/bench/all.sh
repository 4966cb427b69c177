#!/usr/bin/env bash
# Runs every measurement of tests/bench, each several times with a deadline,
# and prints one table: per figure the median of the runs and their spread,
# the ratio to a baseline measured in the same run where one means something
# (the UI thread's CPU time and lock wait to the gap they fall in, a
# transaction's overhead to the pause it sits on), the goal and whether the
# median meets it. A run that fails or passes its deadline says so loudly and
# makes the script exit 1. Not a test: nothing runs it but a person.
# Usage: tests/bench/all.sh [BUILD_DIR]    (RUNS=5 by default; RUNS=3 is quicker)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
build=$(cd "${1:-$here/../../build}" && pwd) || bench_fail "no build folder"
runs=${RUNS:-5}
for f in shell/r730cfg tests/gui_bench tests/qt_floor tests/lighting_cost tests/transact_overhead tests/discovery_cost; do
  [[ -x "$build/$f" ]] || bench_fail "$build/$f is not built"
done
tmp=$(mktemp -d)
trap 'bench_display_stop; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/values"
bench_display
failures=0

# run NAME DEADLINE_S COMMAND...: one run; its "result KEY VALUE" lines are kept.
run() {
  local name=$1 limit=$2
  shift 2
  local log=$tmp/log
  timeout -k 5 "$limit" "$@" >"$log" 2>&1
  local status=$?
  if ((status != 0)); then
    failures=$((failures + 1))
    if ((status == 124 || status == 137)); then
      echo "BENCH FAILED: $name did not finish within its deadline of $limit s" >&2
    else
      echo "BENCH FAILED: $name exited with status $status" >&2
    fi
    sed 's/^/    /' "$log" | tail -n 20 >&2
    return 1
  fi
  awk '$1 == "result" { print $3 >> (dir "/" $2) }' dir="$tmp/values" "$log"
}

# ratio KEY NUMERATOR DENOMINATOR: the ratio of the two values of the last run.
ratio() {
  local n d
  n=$(tail -n 1 "$tmp/values/$2" 2>/dev/null) || return 0
  d=$(tail -n 1 "$tmp/values/$3" 2>/dev/null) || return 0
  awk -v n="$n" -v d="$d" 'BEGIN { if (d > 0) printf "%.4f\n", n / d }' >>"$tmp/values/$1"
}

echo "measuring, $runs runs each (load $(cut -d' ' -f1-3 /proc/loadavg))..." >&2
for ((i = 1; i <= runs; i++)); do
  echo "  run $i of $runs" >&2
  run "app idle" 60 "$here/app_idle.sh" 1 10 "$build/shell/r730cfg"
  for device in keyboard mousepad headset; do
    DEVICE=$device run "app idle, $device page" 60 "$here/app_idle.sh" 1 10 "$build/shell/r730cfg"
  done
  # The floor under those: a bare Qt window showing as much, on this machine now.
  if run "qt_floor dots" 60 "$build/tests/qt_floor" dots 10; then
    for key in app_idle app_idle_mousepad app_idle_headset; do
      ratio "${key}_ratio" "${key}_pct" floor_dots_pct
    done
  fi
  if run "qt_floor picture" 60 "$build/tests/qt_floor" picture 10; then
    ratio app_idle_keyboard_ratio app_idle_keyboard_pct floor_picture_pct
  fi
  run "lighting_cost" 60 "$build/tests/lighting_cost" 5
  if run "gui_bench stall" 90 "$build/tests/gui_bench" stall; then
    ratio stall_gap_busy_ratio stall_gap_busy_ms stall_gap_ms
    ratio stall_gap_lockwait_ratio stall_gap_lockwait_ms stall_gap_ms
    ratio stall_max_busy_ratio stall_max_busy_ms stall_max_busy_gap_ms
  fi
  run "startup_to_window" 60 "$here/startup_to_window.sh" 1 "$build/shell/r730cfg"
  run "gui_bench exit" 60 "$build/tests/gui_bench" exit
  if run "transact_overhead" 60 "$build/tests/transact_overhead" 100; then
    ratio transact_ratio transact_overhead_us transact_pause_us
  fi
  run "discovery_cost" 60 "$build/tests/discovery_cost" 5
done

# row KEY LABEL UNIT GOAL_OP GOAL [RATIO_KEY]
row() {
  local key=$1 label=$2 unit=$3 op=$4 goal=$5 ratiokey=${6:-}
  local file=$tmp/values/$key
  if [[ ! -s "$file" ]]; then
    printf '%-52s %10s %21s %9s %10s  %s\n' "$label" "-" "-" "-" "${op:+$op $goal}" "NO DATA" ""
    return
  fi
  local stats ratio="-"
  stats=$(sort -g "$file" | awk '{ v[NR] = $1 } END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s %s %s %d", m, v[1], v[NR], NR }')
  read -r median low high count <<<"$stats"
  if [[ -n "$ratiokey" && -s "$tmp/values/$ratiokey" ]]; then
    ratio=$(sort -g "$tmp/values/$ratiokey" | awk '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m }')
  fi
  local verdict="(no goal)"
  if [[ -n "$op" ]]; then
    if awk -v m="$median" -v g="$goal" 'BEGIN { exit !(m < g) }'; then verdict=pass; else verdict="falls short"; fi
  fi
  printf '%-52s %10.3f %9.3f-%-11.3f %9s %10s  %s (n=%d)\n' "$label ($unit)" "$median" "$low" "$high" \
    "$ratio" "${op:+$op $goal}" "$verdict" "$count"
}

echo
echo "load at the end: $(cat /proc/loadavg); $(nproc) cores; $runs runs"
printf '%-52s %10s %21s %9s %10s  %s\n' "figure" "median" "spread (min-max)" "ratio" "goal" "verdict"
row app_idle_pct "app idle, mouse page animating" "% core" "<" 0.5 app_idle_ratio
row app_idle_keyboard_pct "app idle, keyboard page animating" "% core" "<" 0.5 app_idle_keyboard_ratio
row app_idle_mousepad_pct "app idle, mouse pad page animating" "% core" "<" 0.5 app_idle_mousepad_ratio
row app_idle_headset_pct "app idle, headset page animating" "% core" "<" 0.5 app_idle_headset_ratio
row floor_dots_pct "  bare Qt window, 15 dots, 20/s" "% core" "" ""
row floor_picture_pct "  bare Qt window, keyboard picture, 20/s" "% core" "" ""
row lighting_pct_pages1 "lighting threads, 4 devices, 1 page shown" "% core" "<" 0.2
row lighting_pct_pages0 "lighting threads, 4 devices, none shown" "% core" "" ""
row lighting_pct_pages4 "lighting threads, 4 devices, all shown" "% core" "" ""
row stall_max_busy_ms "UI thread busy, busiest gap during edits" "ms" "<" 16 stall_max_busy_ratio
row stall_gap_ms "UI longest gap during edits (1 ms timer)" "ms" "" ""
row stall_gap_busy_ms "  UI thread busy within the longest gap" "ms" "" "" stall_gap_busy_ratio
row stall_gap_lockwait_ms "  UI lock wait within the longest gap" "ms" "" "" stall_gap_lockwait_ratio
row stall_max_lockwait_ms "UI lock wait, most in one gap" "ms" "" ""
row startup_ms "start to window, four devices" "ms" "<" 500
row rss_mb "resident memory, four devices" "MB" "<" 80
row exit_ms "exit with a stalled device (SIGTERM to reaped)" "ms" "<" 1000
row transact_overhead_us "Transact overhead beyond the 10 ms pause" "us" "" "" transact_ratio
row discovery_pct "discovery thread, four devices present" "% core" "" ""
echo "ratio: to the bare Qt window showing as much (app idle rows; the keyboard's to the picture),"
echo "       to the gap the figure falls in (UI rows), to the pause (Transact row)"
if ((failures > 0)); then
  echo "BENCH: $failures run(s) failed; see above" >&2
  exit 1
fi
