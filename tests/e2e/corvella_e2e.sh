#!/usr/bin/env bash
# End-to-end test: drives the real Corvella binary from outside, as an operator
# would, on a private Xvfb with xdotool, against a private Firebird server holding a
# sample TABX; then reads TABX back with isql.
#
#   corvella_e2e.sh <Corvella binary> <repository root> [--screenshots <folder>]
#
# The server is the machine's Firebird 3.0, or with FB_SERVER_VERSION=4.0 Debian's 4.0
# with its own defaults (scripts/firebird-server.sh).
#
# With --screenshots it first saves pictures of the dialog's first and third tab as
# <folder>/screenshot.png and <folder>/screenshot-aggoutlet.png, of the start's
# progress window against a silent server as <folder>/screenshot-progress.png and of
# the dialog whose save waits at a held row as <folder>/screenshot-busy.png, each of
# the two after twelve seconds of waiting (docs/ keeps them).
#
# Everything it starts (Xvfb, the Firebird server, Corvella) it stops by pid on every
# way out; every wait is a bounded poll.
set -euo pipefail

usage() {
  echo "usage: $0 <Corvella binary> <repository root> [--screenshots <folder>]" >&2
  exit 2
}
[ $# -eq 2 ] || [ $# -eq 4 ] || usage
[ -x "$1" ] || { echo "not an executable: $1" >&2; exit 2; }
binary=$(readlink -f "$1")
repo=$(cd "$2" && pwd)
shots=
if [ $# -eq 4 ]; then
  [ "$3" = --screenshots ] || usage
  mkdir -p "$4"
  shots=$(cd "$4" && pwd)
fi

# Said up front, rather than as a puzzling failure halfway (scripts/install-deps.sh).
for tool in Xvfb xdotool xdpyinfo xprop import xclip timeout; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null \
  || { echo "missing python3-xlib (scripts/install-deps.sh installs it)" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_sh="$repo/scripts/firebird-server.sh"
# Under /tmp, not $TMPDIR: the database path travels in the space-separated argument.
work=$(mktemp -d /tmp/corvella-e2e.XXXXXX)
server="$work/server"
program_log=
program_runs=0
window=

# --- processes ---------------------------------------------------------------

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/processes.sh"
source "$here/steps.sh"

cleanup() {
  local status=$?
  set +e
  if [ -n "$program_pid" ]; then stop_pid "$program_pid"; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$silent_pid" ]; then stop_pid "$silent_pid"; wait "$silent_pid" 2>/dev/null; fi
  if [ -n "$clipboard_pid" ]; then stop_pid "$clipboard_pid"; wait "$clipboard_pid" 2>/dev/null; fi
  if [ -n "$holder_pid" ]; then exec 4>&-; wait "$holder_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then stop_pid "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; fi
  if [ -f "$server/server.env" ]; then bash "$server_sh" stop "$server" >/dev/null 2>&1; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
# Make a signal run the EXIT trap too.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# --- X server and input --------------------------------------------------------

# Window $1 carries Corvella's icon in every size it is drawn at, as the window
# manager and the taskbar read it (_NET_WM_ICON; -len: the 256 px picture alone is
# 64 Ki values).
expect_window_icon() {
  local sizes
  sizes=$(xprop -len 1000000 -id "$1" _NET_WM_ICON | sed -n 's/.*Icon (\([0-9]*\) x \([0-9]*\)).*/\1x\2/p' \
    | sort -n | tr '\n' ' ')
  expect_same "16x16 20x20 24x24 32x32 40x40 48x48 64x64 256x256 " "$sizes" "the sizes of the window's icon"
}

# Window $1 carries the class that the desktop entry's StartupWMClass names, by which
# an X11 desktop pairs it with the entry and so with its icon.
expect_window_class() {
  local class entry_class
  # WM_CLASS(STRING) = "<instance>", "<class>"
  class=$(xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
  entry_class=$(sed -n 's/^StartupWMClass=//p' "$repo/packaging/corvella.desktop")
  [ -n "$entry_class" ] || fail "packaging/corvella.desktop names no StartupWMClass"
  expect_same "$entry_class" "$class" "the window's class (WM_CLASS)"
}

# True if the program shows a window titled exactly $1.
shows_window() {
  [ -n "$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null || true)" ]
}

# "Annulla e Chiudi": x 330, width 120 on the bottom panel at y 404-41, 7 down, 27 high.
click_annulla() { click_at "$1" 390 383; }
# The close box, as a window manager presses it: WM_DELETE_WINDOW.
press_close_box() { /usr/bin/python3 "$here/close_window.py" "$1" || fail "could not press the close box"; }

# Saves window $1 as PNG file $2 once two captures in a row are identical, so the
# picture never shows the program half-painted. Bounded: 50 tries.
capture() {
  local previous="$work/capture-a.ppm" current="$work/capture-b.ppm"
  rm -f "$previous"
  for _ in $(seq 50); do
    import -window "$1" "ppm:$current" || fail "import could not capture window $1"
    if [ -f "$previous" ] && cmp -s "$previous" "$current"; then
      # -strip: no capture time in the file, so an unchanged dialog gives an unchanged file.
      import -window "$1" -strip "png:$2" || fail "import could not capture window $1"
      return 0
    fi
    mv "$current" "$previous"
    sleep 0.2
  done
  fail "window $1 kept changing; no stable picture for $2"
}

# Saves window $1 as PNG file $2 at the moment $4 ms after $3 (date +%s%N), in
# one capture: a window that waits never stops moving (its bar, its seconds), so
# capture's two identical pictures never come. It has shown for seconds by then:
# the picture is whole.
capture_after() {
  local due=$(($3 + $4 * 1000000)) now
  now=$(date +%s%N)
  [ "$now" -lt "$due" ] || fail "$4 ms had passed before $2 could be taken"
  sleep "$(printf '%d.%09d' $(((due - now) / 1000000000)) $(((due - now) % 1000000000)))"
  running "$program_pid" || fail "Corvella ended before $2 was taken"
  import -window "$1" -strip "png:$2" || fail "import could not capture window $1"
}

# --- the program -------------------------------------------------------------

# The host's one argument for database $1 with password $2.
argument() {
  printf 'Codice_utente 1 DBServer %s DBalias %s DBuser SYSDBA DBpassword %s' "$FB_SERVER" "$1" "$2"
}

# The start's progress window, $1: its "Annulla" button sits at the bottom right,
# 16 pixels from the right edge and 12 from the bottom, 120 x 27.
click_progress_annulla() {
  local width height
  eval "$(xdotool getwindowgeometry --shell "$1")"
  width=$WIDTH
  height=$HEIGHT
  click_at "$1" $((width - 16 - 60)) $((height - 12 - 13))
}

# --- the database ------------------------------------------------------------

# Waits up to 20 s until database $1 holds row 1 with text $2 and row 2 with "driver",
# and a write of the program runs, which is then that of a later row.
wait_write_waits() {
  local waiting
  for _ in $(seq 200); do
    waiting=$(printf '%s\n' "set heading off;" \
      "select 'N=' || count(*) from mon\$statements s join mon\$attachments a
         on a.mon\$attachment_id = s.mon\$attachment_id
        where a.mon\$remote_pid = $program_pid and s.mon\$state = 1
          and s.mon\$sql_text starting with 'UPDATE TABX'
          and exists (select 1 from tabx where codice = 1 and testo = '$2')
          and exists (select 1 from tabx where codice = 2 and testo = 'driver');" \
      | bash "$server_sh" sql "$server" "$1" | tr -d '[:space:]')
    [ "$waiting" != N=1 ] || return 0
    running "$program_pid" || fail "Corvella ended during its save"
    sleep 0.1
  done
  fail "no write of Corvella waited at the held row within 20 s"
}

SETTINGS=(
  StampaUbicMagazzinoPredefinito StampaUbicModoSceltaStampante StampaUbicDriverStampantePredefinito
  StampaUbicIpStampantePredefinito StampaUbicPortaSocketPredefinita AggOutletBrenzalIDApertura
  AggOutletBrenzalMagazzino AggOutletBrenzalSitoUrl AggOutletBrenzalSitoUtente
  AggOutletBrenzalSitoPasswordApplicazione AggOutletBrenzalSitoPaginaIdIta AggOutletBrenzalSitoPaginaIdEn
)

# The first tab's keyboard order from the row of tabs, where the focus starts:
# mode list, driver, IP, warehouse, socket port. Changes the mode (socket -> driver)
# and types $1 over the warehouse; leaves the focus there.
edit_first_tab() {
  xdo key --delay 30 Tab Up Tab Tab Tab ctrl+a
  xdo type --delay 30 "$1"
}

# The server runs the version asked for, and the program's attachment to database $1
# logged in and encrypts the wire as that server's defaults make a client do: 3.0 as
# configured here (Srp), 4.0 as packaged (Srp256, encryption required; the plugin
# shows only in 4.0's monitoring tables).
expect_server_and_login() {
  local version=${FB_SERVER_VERSION:-3.0} expected seen
  case $version in
    3.0) expected="$version|Srp" ;;
    4.0) expected="$version|Srp256|Arc4" ;;
    *) fail "no expected login for Firebird $version" ;;
  esac
  seen=$(printf '%s\n' "set heading off;" \
    "select substring(rdb\$get_context('SYSTEM', 'ENGINE_VERSION') from 1 for 3) || '|' || trim(mon\$auth_method)
            $([ "$version" = 3.0 ] || printf '%s' "|| '|' || trim(mon\$wire_crypt_plugin)")
       from mon\$attachments where mon\$remote_pid = $program_pid;" \
    | bash "$server_sh" sql "$server" "$1" | tr -d '[:space:]')
  expect_same "$expected" "$seen" "the server's version and the program's login"
}

# --- screenshots ---------------------------------------------------------------

take_screenshots() {
  step "screenshots of the first and third tab"
  local db
  db=$(new_db screenshots)
  bash "$server_sh" sql "$server" "$db" "$here/screenshot-rows.sql" >/dev/null || fail "screenshot rows failed"
  start_app "$(argument "$db" "$FB_PASSWORD")"
  wait_window Corvella
  local main=$window
  focus "$main"
  capture "$main" "$shots/screenshot.png"
  # The focus is on the row of tabs: two steps right is the third tab.
  xdo key --delay 30 Right Right
  capture "$main" "$shots/screenshot-aggoutlet.png"
  click_annulla "$main"
  expect_exit 0
  echo "saved $shots/screenshot.png and $shots/screenshot-aggoutlet.png"

  step "screenshots of the start's progress window and of the save's busy line, 12 s into the wait"
  local began
  start_silent_server
  began=$(date +%s%N)
  # A server that says nothing: the alias need not exist.
  start_app "Codice_utente 1 DBServer 127.0.0.1/$silent_port DBalias magazzino DBuser SYSDBA DBpassword x"
  wait_window Corvella
  capture_after "$window" "$shots/screenshot-progress.png" "$began" 12400
  kill -TERM "$program_pid"
  expect_exit 143

  hold_row "$db" StampaUbicPortaSocketPredefinita
  start_app "$(argument "$db" "$FB_PASSWORD")"
  wait_window Corvella
  main=$window
  focus "$main"
  began=$(date +%s%N)
  xdo key Escape
  capture_after "$main" "$shots/screenshot-busy.png" "$began" 12400
  release_row # the save goes on, ends and closes the dialog
  expect_exit 0
  echo "saved $shots/screenshot-progress.png and $shots/screenshot-busy.png"
}

# --- the cases -----------------------------------------------------------------

step "starting Xvfb and a private Firebird ${FB_SERVER_VERSION:-3.0} server"
start_xvfb
# No session bus here: left unset, libdbus in Qt's X11 integration would fork
# dbus-launch from its own thread, and in a sanitizer build that child can hang
# before exec (with SIGTERM blocked, as the program blocks it) while the window
# thread waits on the bus. An address that cannot connect fails at once instead.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
# FB_WATCH_PID: should this shell be killed outright, the server stops by itself.
FB_WATCH_PID=$$ bash "$server_sh" start "$server" >/dev/null
# shellcheck disable=SC1091
. "$server/server.env"

if [ -n "$shots" ]; then take_screenshots; fi

step "Esc saves all twelve settings and ends with status 0"
db=$(new_db saved)
start_app "$(argument "$db" "$FB_PASSWORD")"
wait_window Corvella
main=$window
expect_window_icon "$main"
expect_window_class "$main"
# Once read, the password is gone from the program's argument memory (the process list).
cmdline=$(tr '\0' ' ' <"/proc/$program_pid/cmdline")
if [[ $cmdline == *"$FB_PASSWORD"* ]]; then fail "the process list still shows the password: $cmdline"; fi
if [[ $cmdline != *"DBpassword"* ]]; then fail "the argument is not the one given: $cmdline"; fi
focus "$main"
edit_first_tab MAG99
xdo key --delay 30 Tab ctrl+a
xdo type --delay 30 9101
xdo key Escape
expect_exit 0
# The edited values in place, the missing four inserted with the next codes in load
# order, the user's row and the other program's setting untouched.
expect_same '1|StampaUbicMagazzinoPredefinito|"MAG99"|NULL
2|StampaUbicModoSceltaStampante|"driver"|NULL
3|StampaUbicDriverStampantePredefinito|"Zebra ZD420"|NULL
4|StampaUbicIpStampantePredefinito|"192.168.10.40"|NULL
5|StampaUbicPortaSocketPredefinita|"9101"|NULL
6|AggOutletBrenzalSitoUrl|"https://outlet.example.com/aggiorna"|NULL
7|AggOutletBrenzalSitoUtente|"brenzal"|NULL
8|AggOutletBrenzalSitoPasswordApplicazione|"s3greta"|NULL
9|StampaUbicMagazzinoPredefinito|"MAG07"|42
20|AltroProgrammaImpostazione|"non toccare"|NULL
21|AggOutletBrenzalIDApertura|""|NULL
22|AggOutletBrenzalMagazzino|""|NULL
23|AggOutletBrenzalSitoPaginaIdIta|""|NULL
24|AggOutletBrenzalSitoPaginaIdEn|""|NULL' "$(dump_tabx "$db")" "TABX after Esc"
after=$(dump_tabx "$db")
for name in "${SETTINGS[@]}"; do
  [ "$(grep -c "^[0-9]*|$name|.*|NULL\$" <<<"$after")" -eq 1 ] || fail "not exactly one global row for $name"
done

step "pastes from the X clipboard stop at their first line break; a stored CR LF stays"
db=$(new_db pasted)
printf "UPDATE TABX SET TESTO = 'Zebra' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'ZD420' WHERE CODICE = 3;\n" \
  | bash "$server_sh" sql "$server" "$db" >/dev/null || fail "the row of two lines failed"
before=$(dump_tabx "$db")
start_app "$(argument "$db" "$FB_PASSWORD")"
wait_window Corvella
main=$window
focus "$main"
# A spreadsheet's cell ending in CR LF over the IP, two lines over the warehouse.
put_on_clipboard $'192.168.1.5\r\n'
xdo key --delay 30 Tab Tab Tab ctrl+a ctrl+v
put_on_clipboard $'AB\nCD'
xdo key --delay 30 Tab ctrl+a ctrl+v
xdo key Escape
expect_exit 0
expect_same "$(sed -e 's/^1|\(.*\)|"MAG01"|NULL$/1|\1|"AB"|NULL/' \
                  -e 's/^4|\(.*\)|"192.168.10.40"|NULL$/4|\1|"192.168.1.5"|NULL/' <<<"$before")" \
  "$(dump_tabx "$db" | sed '/^2[1-4]|/d')" "TABX after the pastes"
# isql shows an OCTETS value in hex.
expect_same 5A656272610D0A5A44343230 \
  "$(printf 'set heading off;\nselect cast(testo as varchar(100) character set octets) from tabx where codice = 3;\n' \
       | bash "$server_sh" sql "$server" "$db" | tr -d '[:space:]')" "the stored two lines' bytes"

# Closing without saving, each way: <what>|<closing step>|<text typed first>
closings=('"Annulla e Chiudi"|click_annulla|MAG55' 'the close box|press_close_box|MAG66')
for closing_case in "${closings[@]}"; do
  IFS='|' read -r what closing typed <<<"$closing_case"
  step "$what writes nothing and ends with status 0"
  db=$(new_db "$typed")
  before=$(dump_tabx "$db")
  start_app "$(argument "$db" "$FB_PASSWORD")"
  wait_window Corvella
  main=$window
  focus "$main"
  edit_first_tab "$typed"
  "$closing" "$main"
  expect_exit 0
  expect_same "$before" "$(dump_tabx "$db")" "TABX after $what"
done

# In the warehouse box's context menu (the Menu key) "i" is the mnemonic of Qt's
# Italian "Incolla", which the English menu lacks; what it pastes shows in the box.
step "Qt's own texts in Italian: the edit box's menu has \"Incolla\""
db=$(new_db menu)
before=$(dump_tabx "$db")
start_app "$(argument "$db" "$FB_PASSWORD")"
wait_window Corvella
main=$window
focus "$main"
put_on_clipboard MAG42
xdo key --delay 30 Tab Tab Tab Tab ctrl+a Menu
sleep 0.5
xdo key --delay 30 i
sleep 0.5
xdo key --delay 30 ctrl+a
copy_text
expect_same MAG42 "$copied" "the warehouse after the menu's \"Incolla\""
click_annulla "$main"
expect_exit 0
expect_same "$before" "$(dump_tabx "$db")" "TABX after \"Annulla e Chiudi\""

step "a refused login shows \"Error\", then ends with status 1 and writes nothing"
db=$(new_db refused)
before=$(dump_tabx "$db")
start_app "$(argument "$db" "not-$FB_PASSWORD")"
wait_window Error
box=$window
running "$program_pid" || fail "Corvella ended while its error report shows"
# The start's reports carry the icon too: it is the application's.
expect_window_icon "$box"
if shows_window Corvella; then fail "the dialog shows after a failed start"; fi
focus "$box"
xdo key Return
expect_exit 1
expect_same "$before" "$(dump_tabx "$db")" "TABX after a refused login"

step "SIGTERM ends the program, also while the report of a refused login shows"
start_app "$(argument "$db" "not-$FB_PASSWORD")"
wait_window Error
kill -TERM "$program_pid"
expect_exit 143

step "a silent server: the progress window's \"Annulla\", Esc and close box each end with status 1"
start_silent_server
db=$(new_db silent)
before=$(dump_tabx "$db")
silent_argument=$(printf 'Codice_utente 1 DBServer 127.0.0.1/%s DBalias %s DBuser SYSDBA DBpassword %s' \
  "$silent_port" "$db" "$FB_PASSWORD")
for how in Annulla Esc close-box; do
  start_app "$silent_argument"
  wait_window Corvella
  progress=$window
  focus "$progress"
  case $how in
    Annulla) click_progress_annulla "$progress" ;;
    Esc) xdo key Escape ;;
    close-box) press_close_box "$progress" ;;
  esac
  expect_exit 1
  if grep -q "$FB_PASSWORD" "$program_log"; then fail "the password was written out"; fi
done
expect_same "$before" "$(dump_tabx "$db")" "TABX after abandoned starts"

step "SIGTERM and SIGINT end the program while it waits on the silent server"
for signal in TERM INT; do
  start_app "$silent_argument"
  wait_window Corvella
  kill -"$signal" "$program_pid"
  expect_exit $((128 + $(kill -l "$signal")))
done

step "SIGTERM ends the program while its save waits at a row another program holds"
db=$(new_db held)
before=$(dump_tabx "$db")
hold_row "$db" StampaUbicPortaSocketPredefinita
start_app "$(argument "$db" "$FB_PASSWORD")"
wait_window Corvella
main=$window
focus "$main"
edit_first_tab MAG88
xdo key Escape
# Once the first two are saved, a running write is that of a row that the save
# rewrites with its own text, or that of the held one.
wait_write_waits "$db" MAG88
expect_server_and_login "$db"
kill -TERM "$program_pid"
expect_exit 143
release_row
# The settings before the held one were committed (the first two changed, the next two
# rewritten as they were); the held one and those after it were not: the server rolled
# the cut write back.
expect_same "$(sed -e 's/^1|\(.*\)|"MAG01"|NULL$/1|\1|"MAG88"|NULL/' \
                  -e 's/^2|\(.*\)|"socket"|NULL$/2|\1|"driver"|NULL/' <<<"$before")" \
  "$(dump_tabx "$db")" "TABX after SIGTERM during a held save"

step "no argument shows \"Error\", then ends with status 1"
start_app
wait_window Error
box=$window
running "$program_pid" || fail "Corvella ended while its error report shows"
if shows_window Corvella; then fail "the dialog shows after a failed start"; fi
focus "$box"
xdo key Return
expect_exit 1

step "all cases passed"
