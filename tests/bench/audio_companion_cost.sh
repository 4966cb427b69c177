#!/usr/bin/env bash
# The CPU that r730-audio costs: capturing a 48 kHz stereo tone played into a
# headless PipeWire's default sink for SECONDS (default 30), then paused for
# as long. Prints the percentages of one core.
# Usage: audio_companion_cost.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/bench_lib.sh"
build=$(cd "$1" && pwd)
seconds=${2:-30}
companion=$build/audio/r730-audio
[[ -x $companion ]] || bench_fail "no $companion (build it first)"
command -v dbus-run-session >/dev/null || bench_fail "dbus-run-session is not installed"

if [[ -z ${R730_BENCH_INNER:-} ]]; then
  exec env R730_BENCH_INNER=1 dbus-run-session -- "$0" "$@"
fi

dir=$(mktemp -d)
exec 8> >("$here/../audio/headless_pipewire.sh" "$dir" >"$dir/ready")
for _ in $(seq 150); do grep -q ready "$dir/ready" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$dir/ready" || bench_fail "the headless PipeWire did not come up"
export XDG_RUNTIME_DIR=$dir/run

python3 - "$dir/tone.wav" "$((seconds * 2 + 2))" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
    frames = bytearray()
    for i in range(48000):
        v = int(16000 * math.sin(2 * math.pi * 440 * i / 48000))
        frames += struct.pack("<hh", v, v)
    for _ in range(int(sys.argv[2])):
        w.writeframes(frames)
PY

"$companion" --capture &
pid=$!
pw-play "$dir/tone.wav" &
player=$!
sleep 1
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
busctl --user call org.r730cfg.Audio /org/r730cfg/Audio org.r730cfg.Audio Command ii 2 0
sleep 1
t2=$(ticks)
sleep "$seconds"
t3=$(ticks)
bench_alive "$pid" || bench_fail "r730-audio ended early"
kill "$player" "$pid" 2>/dev/null || true
wait "$pid" "$player" 2>/dev/null || true
exec 8>&-
echo "r730-audio capturing: $(awk -v t="$((t1 - t0))" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }') % of a core over ${seconds} s"
echo "r730-audio paused:    $(awk -v t="$((t3 - t2))" -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }') % of a core over ${seconds} s"
rm -rf "$dir"
