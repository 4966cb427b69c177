#!/usr/bin/env bash
# Configures and builds one build tree. Usage: build.sh DIR [cmake options...]
# The tree is configured again whenever the options differ from those of its
# last configuration (kept in DIR/.build-options), so a changed -DR730_SANITIZE
# or -DR730_WERROR takes effect. As with cmake itself, an option no longer
# given keeps its cached value.
set -euo pipefail
dir=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
stamp="$dir/.build-options"
wanted=$(printf '%s\n' "$@")
if [[ ! -f "$dir/build.ninja" || ! -f "$stamp" || "$(cat "$stamp")" != "$wanted" ]]; then
  rm -f "$stamp"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  printf '%s\n' "$wanted" >"$stamp"
fi
cmake --build "$dir" -- -j"$(nproc)"
