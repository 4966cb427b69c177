#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, -DR730_FUZZ=ON) in build-fuzz and
# runs each for a short time from the seed corpus (tests/fuzz/corpus/ and the
# shipped profiles), in a temporary folder. A crash stops the run, prints the
# end of the fuzzer's output and keeps the input in build-fuzz/artifacts/.
# Usage: fuzz.sh [SECONDS_EACH (20)] [cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-20}
shift || true
dir=build-fuzz

scripts/build.sh "$dir" -DCMAKE_CXX_COMPILER=clang++-14 -DR730_FUZZ=ON -DBUILD_TESTING=OFF "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/r730-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/artifacts"

# The shipped profiles seed the profile reader (keyboard.Json is left out: at
# 160 KB every mutation of it is slow).
declare -A seeds=(
  [report_descriptor_fuzz]="tests/fuzz/corpus/report_descriptor"
  [profile_document_fuzz]="data/DefaultData/mouse.Json data/DefaultData/MousePad.Json data/DefaultData/HD.Json data/DefaultData/default_light.json"
  [macro_file_fuzz]="tests/fuzz/corpus/macro_file"
)
for target in report_descriptor_fuzz profile_document_fuzz macro_file_fuzz; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  for seed in ${seeds[$target]}; do
    if [[ -d $seed ]]; then cp "$seed"/* "$corpus/"; else cp "$seed" "$corpus/"; fi
  done
  log="$work/$target.log"
  start=$SECONDS
  if ! ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
      "$dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=16384 -print_final_stats=1 -artifact_prefix="$dir/artifacts/$target-" \
      "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $target failed; the input is in $dir/artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 || true)
  echo "fuzz: $target ok: ${runs:-?} runs in $((SECONDS - start)) s, ${cov:-cov: ?}, corpus $(find "$corpus" -type f | wc -l) inputs"
done
