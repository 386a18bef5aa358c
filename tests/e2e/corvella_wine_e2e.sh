#!/usr/bin/env bash
# End-to-end test of the real Corvella.exe under wine on a private Xvfb, from the
# folder that ships: each case starts it with an exact command line (as a host's
# CreateProcess would), reads the error report it shows through the clipboard
# (Ctrl+C copies a Windows message box), closes the report with Return and checks
# the exit status. No Windows Firebird client exists here, so only the starts that
# fail before or at loading fbclient.dll can be run.
#
#   corvella_wine_e2e.sh <Corvella folder> <raw_launch.exe> <command_line_of.exe>
#
# Needs WINEPREFIX. Everything it starts (Xvfb, wine and its wineserver) it stops by
# pid on every way out; every wait is a bounded poll.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 <Corvella folder> <raw_launch.exe> <command_line_of.exe>" >&2; exit 2; }
dist=$(readlink -f "$1")
raw_launch=$(readlink -f "$2")
command_line_of=$(readlink -f "$3")
[ -f "$dist/Corvella.exe" ] || { echo "no Corvella.exe in $dist" >&2; exit 2; }
for tool in Xvfb xdotool xclip timeout; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/windows/build.sh installs it)" >&2; exit 2; }
done

# Only the prefix is shared with the other wine tests: no DLL folder is added, so
# the program must find everything it loads in its own folder; no Qt setting of the
# caller's either (it runs on its own windows platform).
unset CORVELLA_WINE_DLL_DIRS CORVELLA_WINE_QT_PLUGINS
for name in $(compgen -e); do
  if [[ $name == QT_* ]]; then unset "$name"; fi
done
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/windows/wine-session.sh"

work=$(mktemp -d /tmp/corvella-wine-e2e.XXXXXX)
launcher_pid=
launcher_status=
box=

cleanup() {
  local status=$?
  set +e
  if [ -n "$launcher_pid" ]; then
    stop_pid "$launcher_pid"
    wait "$launcher_pid" 2>/dev/null
  fi
  wine_session_stop
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }
xdo() { timeout 10 xdotool "$@" || fail "xdotool $* failed"; }

# Starts Corvella.exe with exactly the command line $1 (its program name is put first).
launch() {
  printf '"%s" %s' "$(wine_path "$dist/Corvella.exe")" "$1" >"$work/command-line"
  rm -f "$work/pid"
  "$WINELOADER" "$raw_launch" "$(wine_path "$work/command-line")" "$(wine_path "$work/pid")" \
    >"$work/launch.log" 2>&1 &
  launcher_pid=$!
}

visible_windows() {
  xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# Sets box to the only visible window titled exactly "Error", polling up to 60 s
# (wine starts a Qt program in a few seconds, more on a loaded machine).
wait_for_report() {
  local ids
  for _ in $(seq 600); do
    ids=$(visible_windows Error)
    if [ -n "$ids" ]; then
      [ "$(wc -l <<<"$ids")" -eq 1 ] || fail "more than one report shows: $ids"
      box=$ids
      return 0
    fi
    running "$launcher_pid" || fail "Corvella ended without a report: $(cat "$work/launch.log")"
    sleep 0.1
  done
  fail "no window titled Error within 60 s"
}

# The report's text as Ctrl+C copies it: title, text, buttons between dashed lines.
copied_report() {
  xdo windowfocus --sync "$box"
  local text=
  for _ in $(seq 100); do
    xdo key ctrl+c
    text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | sed 's/[[:space:]]*$//' || true)
    [ -z "$text" ] || break
    sleep 0.2
  done
  printf '%s' "$text"
}

expected_report() {
  local rule=---------------------------
  printf '%s\n%s\n%s\n%s\n%s\n%s\n%s' "$rule" Error "$rule" "Impossibile inizializzare Corvella:" "$1" "$rule" OK
  printf '\n%s' "$rule"
}

# Waits up to 30 s for Corvella (and so its launcher) to end; sets launcher_status.
wait_for_exit() {
  for _ in $(seq 300); do
    running "$launcher_pid" || break
    sleep 0.1
  done
  running "$launcher_pid" && fail "Corvella is still running 30 s after its report closed"
  launcher_status=0
  wait "$launcher_pid" || launcher_status=$?
  launcher_pid=
}

# One start that fails: the report's message, then Return closes it, status 1.
#   check_start <what> <arguments after the program name> <expected message>
check_start() {
  step "$1"
  launch "$2"
  wait_for_report
  [ -z "$(visible_windows Corvella)" ] || fail "the dialog shows after a failed start"
  local expected found
  expected=$(expected_report "$3")
  found=$(copied_report)
  if [ "$found" != "$expected" ]; then
    echo "--- the report: expected (-) and found (+)" >&2
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$found") >&2 || true
    fail "the report differs"
  fi
  if [ -n "${4:-}" ]; then "$4"; fi
  xdo windowfocus --sync "$box"
  xdo key Return
  wait_for_exit
  [ "$launcher_status" -eq 1 ] || fail "Corvella ended with status $launcher_status, expected 1"
  echo "report as expected, exit status 1"
}

password=S3cret-Pw
full_argument="\"Codice_utente 1 DBServer 127.0.0.1 DBalias C:\\dati\\tabx.fdb DBuser SYSDBA DBpassword $password\""

# While the report shows, the password has left the command line that other
# processes read; the rest of it is as the host gave it.
check_concealed() {
  local pid shown expected
  pid=$(cat "$work/pid")
  shown=$("$WINELOADER" "$command_line_of" "$pid") || fail "cannot read the command line of process $pid"
  expected=$(cat "$work/command-line")
  expected=${expected/$password/${password//?/x}}
  [ "$shown" = "$expected" ] || fail "the command line other processes read is: $shown"
  echo "other processes read: $shown"
  # For the record: what the Unix process list shows of the wine process.
  local unix_pid
  unix_pid=$(xdotool getwindowpid "$box" 2>/dev/null || true)
  if [ -n "$unix_pid" ] && [ -r "/proc/$unix_pid/cmdline" ]; then
    echo "the Unix process list shows: $(tr '\0' ' ' <"/proc/$unix_pid/cmdline")"
  fi
}

step "starting Xvfb and wine"
wine_session_start

usage='Parametri mancanti.
Utilizzo:
  Corvella.exe "Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>"'
tab=$'\t'

check_start "no argument: the usage report, status 1" "" "$usage"
check_start "only an empty quoted argument: the usage report, status 1" '"" ' "$usage"
check_start "a full argument and no fbclient.dll: the missing-library report, status 1" "$full_argument" \
  "InterBase library fbclient.dll not found in the path. Please install InterBase to use this functionality" \
  check_concealed
# Split by the host's rule the first argument is
#   codice_utente 1 dbserver srv dbalias<TAB>dati dbuser u\
# (the doubled quote vanishes, the tab inside quotes is a token character, the
# backslash escapes nothing, the tab after the closing quote ends the argument).
check_start "inner double quotes and tabs reach the parser by the host's rule" \
  "\"codice_utente 1 db\"\"server srv dbalias${tab}dati dbuser u\\\"${tab}dbpassword p" \
  "Parametri mancanti: dbalias, dbpassword"

step "all cases passed"
