#!/usr/bin/env bash
# Accessibility test: the real Corvella on a private Xvfb, with a private session bus
# and the AT-SPI bus that a screen reader listens on (at-spi-bus-launcher, its
# registry), against a private Firebird server. A listener registered as a screen
# reader's is (pyatspi, accessibility_events.py) records every event the program
# sends; accessibility_tree.py asks every object what a screen reader would ask.
#
#   corvella_accessibility.sh <Corvella binary> <repository root>
#
# Checks: the start's progress window is a dialog described by what it waits for, its
# bar named by it and busy; the application password is in no event and no property,
# at load, while typing and after select-all + delete; the main window is a dialog
# and its tab pages carry their captions; every control is labelled by its label; the
# printer mode list is described by its value; "Interrompi" is described by the save
# in progress and the bar beside it is named by it and busy.
#
# The start goes through a relay that holds the connection until the program shows on
# the accessibility bus: Qt's bridge joins the bus while the program runs, and only
# from then on sends events, so the load is heard whole.
#
# Everything it starts (Xvfb, the two buses, the registry, the listener, the relay,
# the Firebird server, Corvella) it stops by pid on every way out; every wait is a
# bounded poll.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <Corvella binary> <repository root>" >&2; exit 2; }
[ -x "$1" ] || { echo "not an executable: $1" >&2; exit 2; }
binary=$(readlink -f "$1")
repo=$(cd "$2" && pwd)

launcher=/usr/libexec/at-spi-bus-launcher
registryd=/usr/libexec/at-spi2-registryd
# Said up front, rather than as a puzzling failure halfway (scripts/install-deps.sh).
for tool in Xvfb xdotool xdpyinfo dbus-daemon dbus-send timeout "$launcher" "$registryd"; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
  || { echo "missing python3-pyatspi (scripts/install-deps.sh installs it)" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_sh="$repo/scripts/firebird-server.sh"
# Under /tmp, not $TMPDIR: the database path travels in the space-separated argument.
work=$(mktemp -d /tmp/corvella-a11y.XXXXXX)
server="$work/server"
runtime="$work/runtime"
mkdir -m 700 "$runtime"
events="$work/events.tsv"
program_log=
program_runs=0
window=
session_bus_pid=
launcher_pid=
a11y_bus_pid=
registry_pid=
listener_pid=
relay_pid=
gate="$work/gate"

source "$repo/scripts/lib/processes.sh"
source "$here/steps.sh"

cleanup() {
  local status=$?
  set +e
  local pid
  for pid in "$program_pid" "$relay_pid" "$listener_pid" "$registry_pid" "$a11y_bus_pid" "$launcher_pid" \
    "$session_bus_pid"; do
    if [ -n "$pid" ]; then stop_pid "$pid"; wait "$pid" 2>/dev/null; fi
  done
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

# --- the accessibility stack -----------------------------------------------------

# Fails unless command $2... succeeds within 10 s; $1 says what is waited for.
poll() {
  local what=$1
  shift
  for _ in $(seq 100); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "$what: not within 10 s"
}

# A session bus of its own, the accessibility bus's launcher on it (as a desktop
# session starts them, with a screen reader running), and the registry on that bus.
start_accessibility_bus() {
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/session-bus" \
    --print-address=3 3>"$work/session-bus.address" 2>"$work/session-bus.log" &
  session_bus_pid=$!
  poll "the session bus's address" test -s "$work/session-bus.address"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/session-bus.address")
  export DBUS_SESSION_BUS_ADDRESS
  # Its socket in our runtime folder; settings from memory, not from a dconf service.
  XDG_RUNTIME_DIR="$runtime" GSETTINGS_BACKEND=memory \
    "$launcher" --launch-immediately --a11y=1 --screen-reader=1 >"$work/launcher.log" 2>&1 &
  launcher_pid=$!
  poll "the accessibility bus" dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress
  local address
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    | tr -d '[:space:]')
  # The launcher runs the bus itself; its one child.
  a11y_bus_pid=$(ps -o pid= --ppid "$launcher_pid" | tr -d '[:space:]')
  [ -n "$a11y_bus_pid" ] || fail "the accessibility bus runs under no process of the launcher"
  # Started here rather than by the bus on demand, so its pid is known.
  AT_SPI_BUS_ADDRESS="$address" "$registryd" >"$work/registry.log" 2>&1 &
  registry_pid=$!
  poll "the registry on the accessibility bus" has_registry "$address"
}

has_registry() {
  dbus-send --bus="$1" --print-reply=literal --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry | grep -q true
}

# Registers the listener, which from then on writes every event to $events.
start_listener() {
  /usr/bin/python3 "$here/accessibility_events.py" "$events" "$work/listener.ready" 2>"$work/listener.log" &
  listener_pid=$!
  poll "the listener's registration" test -s "$work/listener.ready"
}

# Starts the relay to the Firebird server, holding connections until $gate exists;
# sets relay_port.
start_relay() {
  /usr/bin/python3 "$here/gated_relay.py" "$FB_PORT" "$work/relay.port" "$gate" &
  relay_pid=$!
  poll "the relay's port" test -s "$work/relay.port"
  relay_port=$(head -n 1 "$work/relay.port")
}

# Waits up to 60 s for an event that the awk condition $2 picks; $1 says which. The
# fields: 1 type, 2 role, 3 name, 4 description of the source, 5 and 6 the details,
# 7 the data.
wait_event() {
  for _ in $(seq 600); do
    if awk -F'\t' "$2 { found = 1 } END { exit !found }" "$events"; then return 0; fi
    running "$listener_pid" || fail "the listener ended: $(cat "$work/listener.log")"
    running "$program_pid" || fail "Corvella ended while waiting for $1"
    sleep 0.1
  done
  echo "--- the events so far:" >&2
  cat "$events" >&2
  fail "no event: $1, within 60 s"
}

# The events that the awk condition $1 picks.
events_where() { awk -F'\t' "$1" "$events"; }

# Sets tree to every object of the program, one a line: 1 depth, 2 role, 3 name,
# 4 description, 5 states, 6 interfaces, 7 labelled by, 8 text.
read_tree() {
  tree=$(/usr/bin/python3 "$here/accessibility_tree.py" "$program_pid") || fail "the program's objects could not be read"
}

# As read_tree, but false while the program is not (or not wholly) on the bus.
try_read_tree() {
  tree=$(/usr/bin/python3 "$here/accessibility_tree.py" "$program_pid" 2>/dev/null) || { tree= && false; }
}

# The objects of tree that the awk condition $1 picks.
tree_where() { awk -F'\t' "$1" <<<"$tree"; }

# Reads the tree until the awk condition $2 picks an object, for up to 60 s; $1 says
# which.
wait_tree() {
  for _ in $(seq 120); do
    if try_read_tree && [ -n "$(tree_where "$2")" ]; then return 0; fi
    running "$program_pid" || fail "Corvella ended while waiting for $1"
    sleep 0.5
  done
  echo "--- the program's objects:" >&2
  printf '%s\n' "$tree" >&2
  fail "no object: $1, within 60 s"
}

# Fails if any event, any property of the program or its output holds the text $1.
expect_nowhere() {
  if grep -qF -- "$1" "$events"; then fail "an accessibility event carries \"$1\": $(grep -F -- "$1" "$events")"; fi
  read_tree
  if grep -qF -- "$1" <<<"$tree"; then fail "an object of the program shows \"$1\": $(grep -F -- "$1" <<<"$tree")"; fi
  if grep -qF -- "$1" "$program_log"; then fail "the program wrote out \"$1\""; fi
}

# --- the program -------------------------------------------------------------

# The host's one argument for database $1 on server $2.
argument() {
  printf 'Codice_utente 1 DBServer %s DBalias %s DBuser SYSDBA DBpassword %s' "$2" "$1" "$FB_PASSWORD"
}

# Every control with the caption of its label, and its role, tab by tab:
# <tab>|<role>|<caption>
CONTROLS=(
  '1|text|Magazzino predefinito:'
  '1|combo box|Modo scelta stampante predefinito:'
  '1|text|Driver stampante predefinito:'
  '1|text|IP stampante predefinito:'
  '1|text|Porta per socket predefinita:'
  '3|text|ID apertura:'
  '3|text|Magazzino:'
  '3|text|Sito URL:'
  '3|text|Sito utente:'
  '3|password text|Sito password applicazione:'
  '3|text|Sito pagina ID ITA:'
  '3|text|Sito pagina ID EN:'
)

# Every control of tab $1 is labelled by its label; an edit is named by it too (a
# combo box is named by its value: Qt's way on Linux, where a screen reader takes
# the label from the relation).
expect_labelled_controls() {
  local row tab role caption found
  read_tree
  for row in "${CONTROLS[@]}"; do
    IFS='|' read -r tab role caption <<<"$row"
    [ "$tab" = "$1" ] || continue
    found=$(role=$role caption=$caption tree_where '$2 == ENVIRON["role"] && $7 == ENVIRON["caption"]')
    if [ -z "$found" ] || [ "$(wc -l <<<"$found")" -ne 1 ]; then fail "no single $role labelled \"$caption\""; fi
    if [ "$role" != "combo box" ]; then
      [ "$(cut -f3 <<<"$found")" = "$caption" ] || fail "the $role labelled \"$caption\" is named \"$(cut -f3 <<<"$found")\""
    fi
  done
}

# The password field: announced as one, with no text to read.
expect_silent_password_field() {
  local field
  read_tree
  field=$(tree_where '$2 == "password text"')
  [ -n "$field" ] || fail "no password field among the objects"
  [ "$(cut -f3 <<<"$field")" = "Sito password applicazione:" ] || fail "the password field is named \"$(cut -f3 <<<"$field")\""
  [[ ,$(cut -f5 <<<"$field"), == *,editable,* ]] || fail "the password field is not editable: $(cut -f5 <<<"$field")"
  [[ ,$(cut -f6 <<<"$field"), != *,Text,* ]] || fail "the password field offers its text: $(cut -f6 <<<"$field")"
  [[ ,$(cut -f6 <<<"$field"), != *,EditableText,* ]] || fail "the password field offers its text: $(cut -f6 <<<"$field")"
}

# --- the cases -----------------------------------------------------------------

stored_password=Segreto-42
typed_password=Nuova7x
# Texts with double quotes reach the awk conditions as ENVIRON["..."].
export busy_text='Salvataggio di "Porta per socket predefinita" in corso…'

step "starting Xvfb, a session bus, the accessibility bus, its listener and a private Firebird server"
start_xvfb
start_accessibility_bus
start_listener
# FB_WATCH_PID: should this shell be killed outright, the server stops by itself.
FB_WATCH_PID=$$ bash "$server_sh" start "$server" >/dev/null
# shellcheck disable=SC1091
. "$server/server.env"
start_relay
db=$(new_db accessible)
# The password, and a text for the setting loaded after it.
printf "%s\n" "UPDATE TABX SET TESTO = '$stored_password' WHERE NOME = 'AggOutletBrenzalSitoPasswordApplicazione';" \
  "INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (30, 'AggOutletBrenzalSitoPaginaIdIta', '101', NULL);" \
  "COMMIT;" | bash "$server_sh" sql "$server" "$db" >/dev/null || fail "storing the password failed"
# Held from the start: the save will wait at it, with the busy line showing.
hold_row "$db" StampaUbicPortaSocketPredefinita

step "a slow start: the progress window is a dialog described by what it waits for, its bar busy"
start_app "$(argument "$db" "127.0.0.1/$relay_port")"
export connecting="Connessione a 127.0.0.1/$relay_port:$db in corso…"
wait_tree "the progress window described by the connection" '$1 == 1 && $2 == "dialog" && $4 == ENVIRON["connecting"]'
bar=$(tree_where '$2 == "progress bar"')
expect_same "$connecting" "$(cut -f3 <<<"$bar")" "the progress window's bar's name"
[[ ,$(cut -f5 <<<"$bar"), == *,busy,* ]] || fail "the progress window's bar is not busy: $(cut -f5 <<<"$bar")"

step "at load: the texts go out, the password does not; the window is a dialog, its pages named"
: >"$gate"
# The progress window gone, the dialog on the bus: then it alone shows.
wait_tree "the dialog, without the progress window" \
  '$1 == 1 && $4 != "" { progress = 1 } $2 == "page tab list" { dialog = 1 } END { if (dialog && !progress) print }'
wait_window Corvella
main=$window
# Texts loaded into the edits before and after the password reach the listener: what
# it does not hear of the password was not sent.
wait_event "the stored warehouse loaded" '$1 == "object:text-changed:insert" && $3 == "Magazzino predefinito:" && $7 == "MAG01"'
wait_event "the page ID loaded after the password" \
  '$1 == "object:text-changed:insert" && $3 == "Sito pagina ID ITA:" && $7 == "101"'
expect_nowhere "$stored_password"
read_tree
expect_same 'dialog|Corvella' "$(tree_where '$1 == 1 { print $2 "|" $3 }')" "the program's window"
expect_same 'Stampa ubicazioni
Altre impostazioni
AggOutletBrenzal' "$(tree_where '$2 == "filler" && $3 != "" { print $3 }')" "the tab pages' names"
expect_same 'Stampa ubicazioni' "$(tree_where '$2 == "layered pane" { print $3 }')" "the pages' container's name"
expect_labelled_controls 1
expect_same 'socket' "$(tree_where '$2 == "combo box" { print $4 }')" "the printer mode list's description"

step "the printer mode list, changed from the keyboard, is described by its new value"
focus "$main"
# The focus starts on the row of tabs; the list comes next.
xdo key Tab
wait_event "the focus on the list" '$1 == "focus:" && $2 == "combo box"'
xdo key Up
wait_event "the list's new description" \
  '$1 == "object:property-change:accessible-description" && $2 == "combo box" && $4 == "driver"'
read_tree
expect_same 'driver' "$(tree_where '$2 == "combo box" { print $4 }')" "the printer mode list's description"

step "typing a password and deleting it all: no text event from the field, its text nowhere"
# Back to the row of tabs, over to the third tab, down to the fifth edit.
xdo key --delay 30 shift+Tab Right Right Tab Tab Tab Tab Tab
wait_event "the focus on the password field" '$1 == "focus:" && $2 == "password text"'
expect_labelled_controls 3
expect_same 'AggOutletBrenzal' "$(tree_where '$2 == "layered pane" { print $3 }')" "the pages' container's name"
expect_silent_password_field
xdo type --delay 30 "$typed_password"
xdo key --delay 30 ctrl+a Delete
# Then into the next edit: once its typing is heard, so would have been the field's.
xdo key Tab
xdo type --delay 30 fine
wait_event "the typing after the field" '$1 == "object:text-changed:insert" && $3 == "Sito pagina ID ITA:" && $7 == "e"'
expect_same '' "$(events_where '$2 == "password text" && $1 ~ /^object:text-(changed|caret-moved)/')" \
  "text events from the password field"
expect_nowhere "$stored_password"
expect_nowhere "$typed_password"
expect_silent_password_field

step "a save that waits: \"Interrompi\" is described by it, the bar is named by it and busy"
xdo key Escape
wait_event "the focus on \"Interrompi\"" '$1 == "focus:" && $2 == "push button" && $3 == "Interrompi"'
wait_tree "\"Interrompi\" described by the save in progress" \
  '$2 == "push button" && $3 == "Interrompi" && $4 == ENVIRON["busy_text"]'
wait_event "the description's change heard" \
  '$1 == "object:property-change:accessible-description" && $3 == "Interrompi" && $4 == ENVIRON["busy_text"]'
bar=$(tree_where '$2 == "progress bar"')
expect_same "$busy_text" "$(cut -f3 <<<"$bar")" "the busy line's bar's name"
[[ ,$(cut -f5 <<<"$bar"), == *,busy,* ]] || fail "the busy line's bar is not busy: $(cut -f5 <<<"$bar")"
release_row # the save goes on, ends and closes the dialog
expect_exit 0
# What was typed reached the controls: the list's new value, the password deleted.
expect_same '2|StampaUbicModoSceltaStampante|"driver"|NULL
8|AggOutletBrenzalSitoPasswordApplicazione|""|NULL' \
  "$(dump_tabx "$db" | grep -E '^[0-9]+\|(StampaUbicModoSceltaStampante|AggOutletBrenzalSitoPasswordApplicazione)\|.*\|NULL$')" \
  "the saved list and password"

step "all cases passed"
