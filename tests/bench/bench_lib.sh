# Helpers of the bench scripts (sourced). Every wait has a deadline and says
# loudly what it waited for when the deadline passes.

bench_fail() {
  echo "BENCH FAILED: $*" >&2
  exit 1
}

# True while process $1 runs: a process that has ended but is not reaped yet
# (a zombie) counts as ended, which `kill -0` does not tell.
bench_alive() {
  local state
  state=$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n "$state" && "$state" != Z && "$state" != X ]]
}

# Starts a private Xvfb when DISPLAY is not set, and waits until it takes
# connections (Xvfb says its display number on a pipe once it does).
bench_display() {
  [[ -n "${DISPLAY:-}" ]] && return 0
  command -v Xvfb >/dev/null || bench_fail "no DISPLAY and no Xvfb"
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$fifo" >/dev/null 2>&1 &
  bench_xvfb=$!
  local number=""
  read -r -t 15 number <"$fifo" || true
  rm -f "$fifo"
  [[ -n "$number" ]] || bench_fail "Xvfb did not take connections within 15 s"
  export DISPLAY=:$number
}

bench_display_stop() {
  if [[ -n "${bench_xvfb:-}" ]]; then
    kill "$bench_xvfb" 2>/dev/null || true
    wait "$bench_xvfb" 2>/dev/null || true
    bench_xvfb=""
  fi
}

# Waits until a window titled $2 of process $1 is mapped, at most $3 seconds;
# fails at once when the process ends first.
bench_wait_window() {
  local pid=$1 title=$2 limit=$3 log=${4:-}
  local deadline=$(($(date +%s%N) + limit * 1000000000))
  until xdotool search --all --onlyvisible --pid "$pid" --name "$title" >/dev/null 2>&1; do
    if ! bench_alive "$pid"; then
      local status=0
      wait "$pid" 2>/dev/null || status=$?
      bench_show_log "$log"
      bench_fail "the program ended (status $status) before its window was shown"
    fi
    if (($(date +%s%N) >= deadline)); then
      bench_show_log "$log"
      bench_fail "no window \"$title\" within $limit s"
    fi
    sleep 0.01
  done
}

# The last lines a program wrote to its log $1 (when there is one), to stderr.
bench_show_log() {
  [[ -n "$1" && -s "$1" ]] || return 0
  echo "the program's last output:" >&2
  tail -n 20 "$1" | sed 's/^/  | /' >&2
}

# The CPU time in nanoseconds that the threads of process $1 have used.
# (A thread that ends while they are read is left out, not an error.)
bench_cpu_ns() {
  { cat /proc/"$1"/task/*/schedstat 2>/dev/null || true; } | awk '{ s += $1 } END { printf "%d\n", s }'
}

# In a script run with `set -e`: a command that fails ends it with a message
# that names the command and the line, never silently.
bench_loud_errors() {
  trap 'echo "BENCH FAILED: ${BASH_SOURCE[0]}:$LINENO: $BASH_COMMAND (status $?)" >&2' ERR
}

# Fresh user folders for one run of the program (in $1).
bench_user_folders() {
  export XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config XDG_RUNTIME_DIR=$1/run
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Ends process $1 and reaps it, at most $2 seconds before SIGKILL.
bench_end() {
  local pid=$1 limit=${2:-5}
  kill "$pid" 2>/dev/null || true
  local deadline=$(($(date +%s%N) + limit * 1000000000))
  while bench_alive "$pid" && (($(date +%s%N) < deadline)); do sleep 0.02; done
  if bench_alive "$pid"; then
    echo "BENCH: process $pid did not end within $limit s of SIGTERM; killed" >&2
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
}
