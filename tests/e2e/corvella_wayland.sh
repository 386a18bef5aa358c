#!/usr/bin/env bash
# Under Wayland the window carries the desktop entry's name as its application id, by
# which a dock or task switcher pairs it with the entry and so with its icon. The real
# program runs without an argument (it shows its "Error" report) on a private
# headless weston with Qt's Wayland plugin; the protocol trace of the program
# (WAYLAND_DEBUG) shows the id it gives its window.
#
#   corvella_wayland.sh <Corvella binary> <repository root>
#
# Everything it starts (weston, Corvella) it stops by pid on every way out; every
# wait is a bounded poll.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <Corvella binary> <repository root>" >&2; exit 2; }
[ -x "$1" ] || { echo "not an executable: $1" >&2; exit 2; }
binary=$(readlink -f "$1")
repo=$(cd "$2" && pwd)
command -v weston >/dev/null || { echo "missing weston (scripts/install-deps.sh installs it)" >&2; exit 2; }
compgen -G '/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so' >/dev/null \
  || { echo "missing Qt's Wayland plugin, qt6-wayland (scripts/install-deps.sh installs it)" >&2; exit 2; }
source "$repo/scripts/lib/processes.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# The compositor's socket and lock live in a runtime folder of this test's own.
work=$(mktemp -d /tmp/corvella-wayland.XXXXXX)
chmod 700 "$work"
weston_pid=
program_pid=
cleanup() {
  local status=$?
  set +e
  if [ -n "$program_pid" ]; then stop_pid "$program_pid"; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$weston_pid" ]; then stop_pid "$weston_pid"; wait "$weston_pid" 2>/dev/null; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

step "a private headless weston"
# kiosk-shell and no configuration: no helper clients of weston's own to stop.
XDG_RUNTIME_DIR=$work weston --backend=headless-backend.so --shell=kiosk-shell.so --no-config \
  --socket=wayland-corvella >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$work/wayland-corvella" ] && break
  running "$weston_pid" || fail "weston ended: $(cat "$work/weston.log")"
  sleep 0.1
done
[ -S "$work/wayland-corvella" ] || fail "weston made no socket within 10 s"

step "the program's window carries the desktop entry's name as its application id"
entry=$(basename "$repo/packaging/corvella.desktop" .desktop)
env -u DISPLAY XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-corvella QT_QPA_PLATFORM=wayland \
  WAYLAND_DEBUG=client "$binary" >"$work/program.log" 2>&1 &
program_pid=$!
# -> xdg_toplevel@15.set_app_id("corvella")
app_id=
for _ in $(seq 150); do
  app_id=$(sed -n 's/.*-> xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$work/program.log" | head -n1)
  [ -n "$app_id" ] && break
  running "$program_pid" || fail "Corvella ended without a window: $(grep -v '^\[' "$work/program.log")"
  sleep 0.1
done
[ -n "$app_id" ] || fail "Corvella gave no window an application id within 15 s"
[ "$app_id" = "$entry" ] || fail "the window's application id is \"$app_id\", not the desktop entry's \"$entry\""
grep -q -- '-> xdg_toplevel@[0-9]*\.set_title("Error")' "$work/program.log" \
  || fail "the window with that id is not the \"Error\" report"
echo "application id: $app_id"
