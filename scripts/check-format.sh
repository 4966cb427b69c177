#!/usr/bin/env bash
# Checks that the tracked C++ files are formatted as .clang-format says
# (clang-format --dry-run --Werror). Prints the files that are not and exits 1
# when there is one; `clang-format -i FILE...` formats them.
# R730_SKIP_FORMAT=1 skips the check (for ./test while the tree is being
# reformatted in a separate change).
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${R730_SKIP_FORMAT:-0}" == 1 ]]; then
  echo "check-format: skipped (R730_SKIP_FORMAT=1)"
  exit 0
fi
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
  echo "check-format: clang-format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

patterns=('*.cpp' '*.cc' '*.h' '*.hpp')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- "${patterns[@]}")
else
  mapfile -d '' files < <(find . -path ./.git -prune -o -path './build*' -prune -o -type f \
    \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' \) -printf '%P\0')
fi
[[ ${#files[@]} -gt 0 ]] || exit 0

rc=0
output=$(printf '%s\0' "${files[@]}" | xargs -0 "$format" --dry-run --Werror 2>&1) || rc=$?
unformatted=$(grep -E '\[-Wclang-format-violations\]$' <<<"$output" | sed -E 's/:[0-9]+:[0-9]+: .*//' | sort -u || true)
if [[ -n $unformatted ]]; then
  echo "check-format: $(wc -l <<<"$unformatted") file(s) not formatted as .clang-format says:"
  sed 's/^/  /' <<<"$unformatted"
  exit 1
fi
if [[ $rc -ne 0 ]]; then
  echo "check-format: $format failed:" >&2
  echo "$output" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
