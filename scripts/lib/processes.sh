# Stopping what a script started, by pid, on every way out. Sourced, not run.

# True while the pid runs; a zombie has ended (only its status is left to collect).
running() {
  local state
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# TERM, then KILL after 10 s; returns once the process has ended, false when it
# outlived KILL as well.
stop_pid() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do running "$pid" || return 0; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do running "$pid" || return 0; sleep 0.1; done
  return 1
}
