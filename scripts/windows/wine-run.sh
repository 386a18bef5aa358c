#!/usr/bin/env bash
# Runs one Windows program under wine and ends with its exit status; CTest's
# cross-compiling emulator for the Windows build:
#   wine-run.sh <program.exe> [arguments...]
# It needs WINEPREFIX; see wine-session.sh for the rest of its environment. Every
# process it starts (the program, wine's own, Xvfb) is stopped on every way out.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 <program.exe> [arguments...]" >&2; exit 2; }

source "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

program_pid=
cleanup() {
  local status=$?
  set +e
  if [ -n "$program_pid" ]; then
    stop_pid "$program_pid"
    wait "$program_pid" 2>/dev/null
  fi
  wine_session_stop
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

wine_session_start
"$WINELOADER" "$@" &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=
exit "$status"
