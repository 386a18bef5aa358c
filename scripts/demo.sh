#!/usr/bin/env bash
# Builds Corvella and runs it against a throwaway private Firebird server holding a
# demo TABX. When the window closes, the server is stopped and its folder removed.
# Without a display, the program runs on a private Xvfb and a screenshot is saved
# instead (build/demo.png).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/install-deps.sh"
# The test build (its preset), of which only the program.
(cd "$repo" && cmake --preset test >/dev/null && cmake --build --preset demo -j "$(nproc)")

work=$(mktemp -d /tmp/corvella-demo.XXXXXX)
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  bash "$repo/scripts/firebird-server.sh" stop "$work/server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

server="$repo/scripts/firebird-server.sh"
bash "$server" start "$work/server"
# shellcheck disable=SC1091
. "$work/server/server.env"
bash "$server" create-db "$work/server" "$work/demo.fdb" "$repo/sql/tabx.sql"
bash "$server" sql "$work/server" "$work/demo.fdb" "$repo/sql/demo-data.sql"

argument="Codice_utente 1 DBServer $FB_SERVER DBalias $work/demo.fdb DBuser SYSDBA DBpassword $FB_PASSWORD"
if [ -n "${DISPLAY:-}" ]; then
  "$repo/build/app/Corvella" "$argument"
else
  display=:$((90 + RANDOM % 400))
  Xvfb "$display" -noreset -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  "$repo/build/app/Corvella" "$argument" &
  corvella_pid=$!
  window=$(xdotool search --sync --onlyvisible --name '^Corvella$' | head -n1)
  sleep 1 # let the first paint finish
  import -window "$window" "$repo/build/demo.png"
  echo "No display: Corvella ran on a private Xvfb; screenshot in build/demo.png"
  # "Annulla e Chiudi", as an operator would click it.
  xdotool mousemove --window "$window" 390 390 click 1
  wait "$corvella_pid"
fi
