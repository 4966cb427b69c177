#!/usr/bin/env bash
# Checks the include rules between the source folders: the core (link/, sim/,
# profiles/, devices/) includes no Qt header, and each core folder includes
# nothing from the folders above it:
#   link/      nothing from sim/, profiles/, devices/, shell/, cli/
#   sim/       nothing from profiles/, devices/, shell/, cli/
#   profiles/  nothing from sim/, devices/, shell/, cli/
#   devices/   nothing from shell/, cli/
#   editors/   nothing from shell/, cli/ (Qt is theirs to use)
# Prints every include that breaks a rule and exits 1 when there is one.
# Usage: check-layers.sh [SOURCE_DIR]   (default: the checkout holding this script)
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A forbidden=(
  [link]="sim profiles devices shell cli"
  [sim]="profiles devices shell cli"
  [profiles]="sim devices shell cli"
  [devices]="shell cli"
)
# <QWidget>, <QtCore/QObject>, <QtWidgets>, <qglobal.h>
qt='[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9]*/[^>"]*|q[a-z0-9_]*\.h)[>"]'

status=0
for folder in link sim profiles devices; do
  [[ -d $folder ]] || { echo "check-layers: no folder $root/$folder" >&2; exit 2; }
  files=$(find "$folder" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) | sort)
  [[ -n $files ]] || continue
  # shellcheck disable=SC2086
  includes=$(grep -HnE '^[[:space:]]*#[[:space:]]*include' $files || true)
  [[ -n $includes ]] || continue
  bad=$(grep -E "#[[:space:]]*include[[:space:]]*$qt" <<<"$includes" || true)
  if [[ -n $bad ]]; then
    echo "$folder/ must not include Qt headers:"
    sed 's/^/  /' <<<"$bad"
    status=1
  fi
  for other in ${forbidden[$folder]}; do
    bad=$(grep -E "#[[:space:]]*include[[:space:]]*[<\"](\.\./)*$other/" <<<"$includes" || true)
    if [[ -n $bad ]]; then
      echo "$folder/ must not include from $other/:"
      sed 's/^/  /' <<<"$bad"
      status=1
    fi
  done
done
if [[ -d editors ]]; then
  files=$(find editors -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
  # shellcheck disable=SC2086
  bad=$( [[ -n $files ]] && grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](\.\./)*(shell|cli)/' $files || true)
  if [[ -n $bad ]]; then
    echo "editors/ must not include from shell/ or cli/:"
    sed 's/^/  /' <<<"$bad"
    status=1
  fi
fi
[[ $status -eq 0 ]] && echo "check-layers: the include rules hold"
exit $status
