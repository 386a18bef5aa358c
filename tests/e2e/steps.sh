# What the end-to-end scripts share: failing, comparing, a private X server and
# driving it, waiting for the program's windows and end, TABX on the private server,
# a row held by another program and a server that never answers. Sourced, not run.
# The caller sets work (its scratch folder), repo, here, server_sh and server, and
# keeps the pids it starts in program_pid, clipboard_pid, xvfb_pid, holder_pid and
# silent_pid, which its cleanup stops.

program_pid=
program_status=
clipboard_pid=
xvfb_pid=
holder_pid=
silent_pid=
silent_port=

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${program_log:-}" ] && [ -s "$program_log" ]; then
    echo "--- Corvella's output:" >&2
    cat "$program_log" >&2
  fi
  exit 1
}

step() { echo "== $*"; }

# Fails unless $2 (found) equals $1 (expected); $3 says what is compared.
expect_same() {
  if [ "$1" != "$2" ]; then
    echo "--- $3: expected (-) and found (+)" >&2
    diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") >&2 || true
    fail "$3 differs"
  fi
}

# --- X, without a window manager ------------------------------------------------

# Starts a private Xvfb (xvfb_pid) and exports DISPLAY for it.
start_xvfb() {
  # -displayfd: Xvfb takes a free display itself and writes its number once it
  # accepts clients, so parallel runs never race for one.
  # -noreset: between two programs the server would otherwise reset and refuse the
  # next client for a moment.
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local number=
  for _ in $(seq 100); do
    number=$(head -n 1 "$work/display" 2>/dev/null || true)
    [ -z "$number" ] || break
    running "$xvfb_pid" || fail "Xvfb ended: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [ -n "$number" ] || fail "Xvfb named no display within 10 s"
  export DISPLAY=":$number"
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY takes no clients"
}

# Sets window to the id of the program's only visible window titled exactly $1,
# polling for up to 60 s: a bound against hanging, not a measure, since a sanitizer
# build on a busy machine is slow.
wait_window() {
  local ids
  for _ in $(seq 600); do
    ids=$(xdotool search --all --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null || true)
    if [ -n "$ids" ]; then
      [ "$(wc -l <<<"$ids")" -eq 1 ] || fail "more than one window titled '$1': $ids"
      window=$ids
      return 0
    fi
    running "$program_pid" || fail "Corvella ended before showing a window titled '$1'"
    sleep 0.1
  done
  fail "no window titled '$1' within 60 s"
}


xdo() { timeout 10 xdotool "$@" || fail "xdotool $* failed"; }
# Gives window $1 the keyboard, as a click on it would.
focus() { xdo windowfocus --sync "$1"; }
click_at() { xdo mousemove --window "$1" "$2" "$3" click 1; }

# Sets copied to what Ctrl+C copies from the focused window (a Windows message box
# copies its title, text and buttons): the clipboard first holds a text of our own,
# so that what is read is the new copy. Bounded: 100 tries. Not in a subshell: the
# xclip that holds our text must stay known to the cleanup.
copy_text() {
  local sentinel="not yet copied $RANDOM"
  put_on_clipboard "$sentinel"
  copied=
  for _ in $(seq 100); do
    xdo key ctrl+c
    copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' | sed 's/[[:space:]]*$//' || true)
    [ -z "$copied" ] || [ "$copied" = "$sentinel" ] || break
    sleep 0.2
  done
}

# Puts the text $1 on the clipboard, owned by an xclip of our own until another
# program takes the clipboard or put_on_clipboard is called again.
put_on_clipboard() {
  if [ -n "$clipboard_pid" ]; then stop_pid "$clipboard_pid"; wait "$clipboard_pid" 2>/dev/null || true; fi
  printf '%s' "$1" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  clipboard_pid=$!
  # The mark after it keeps the line breaks a text may end in, which $( ) would drop.
  for _ in $(seq 50); do
    [ "$( (timeout 5 xclip -o -selection clipboard 2>/dev/null || true) && printf .)" = "$1." ] && return 0
    sleep 0.1
  done
  fail "the clipboard does not take the text $1"
}

# --- the program -----------------------------------------------------------------

# Starts the Linux program ($binary) on the private X server with the given arguments,
# its output in a log of its own (program_log); the caller counts program_runs from 0.
start_app() {
  program_runs=$((program_runs + 1))
  program_log="$work/corvella-$program_runs.log"
  # xcb even if the caller's environment picks another platform (ctest's other tests
  # run offscreen); a private runtime folder keeps Qt quiet about a missing one.
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    "$binary" "$@" >"$program_log" 2>&1 </dev/null &
  program_pid=$!
}

# --- the program's end ------------------------------------------------------------

# Waits up to 30 s for the program (program_pid) to end; fails unless its status is
# $1. Without an argument it only sets program_status.
expect_exit() {
  for _ in $(seq 300); do
    running "$program_pid" || break
    sleep 0.1
  done
  running "$program_pid" && fail "Corvella is still running 30 s after it was told to end"
  program_status=0
  wait "$program_pid" || program_status=$?
  program_pid=
  [ $# -eq 0 ] || [ "$program_status" -eq "$1" ] || fail "Corvella ended with status $program_status, expected $1"
}

# --- TABX -------------------------------------------------------------------------

# Creates database <name>.fdb from the recommended schema, the demo rows and another
# program's row, in the server's folder (the one a Firebird 4.0 server in its chroot
# sees too); prints its path.
new_db() {
  local db="$server/$1.fdb"
  bash "$server_sh" create-db "$server" "$db" "$repo/sql/tabx.sql" >/dev/null 2>&1 || fail "creating $db failed"
  bash "$server_sh" sql "$server" "$db" "$repo/sql/demo-data.sql" >/dev/null || fail "demo rows for $db failed"
  bash "$server_sh" sql "$server" "$db" "$here/other-program-row.sql" >/dev/null || fail "another program's row for $db failed"
  printf '%s' "$db"
}

# All of TABX, one row a line: CODICE|NOME|"TESTO"|UTENTE, NULL unquoted.
dump_tabx() {
  printf '%s\n' "set heading off;" \
    "select codice || '|' || nome || '|' || coalesce('\"' || testo || '\"', 'NULL') || '|'
            || coalesce(cast(utente as varchar(11)), 'NULL') from tabx order by codice;" \
    | bash "$server_sh" sql "$server" "$1" | sed -e 's/[[:space:]]*$//' -e '/^$/d'
}

# Another program updates setting $2 of database $1 and keeps its transaction open,
# in an isql fed through a pipe, until release_row. Returns once the row is held: a
# NO WAIT update of it from a third connection is refused. The isql's own connection
# may take a while (Firebird 4.0's login, a loaded machine), and a program started
# before the row is held would save without waiting at it.
hold_row() {
  rm -f "$work/holder"
  mkfifo "$work/holder"
  bash "$server_sh" sql "$server" "$1" <"$work/holder" >"$work/holder.log" 2>&1 &
  holder_pid=$!
  exec 4>"$work/holder"
  printf "UPDATE TABX SET TESTO = 'altro programma' WHERE NOME = '%s';\n" "$2" >&4
  local probe
  for _ in $(seq 300); do
    probe=$(printf "SET TRANSACTION NO WAIT;\nUPDATE TABX SET TESTO = TESTO WHERE NOME = '%s';\nROLLBACK;\n" "$2" \
      | bash "$server_sh" sql "$server" "$1" 2>&1) || true
    if grep -qiE 'deadlock|conflict' <<<"$probe"; then return 0; fi
    running "$holder_pid" || fail "the isql holding a row ended: $(cat "$work/holder.log")"
    sleep 0.1
  done
  fail "the row of $2 was not held within 30 s: $probe"
}

# Rolls the held update back and waits for its isql to end.
release_row() {
  printf 'ROLLBACK;\n' >&4
  exec 4>&-
  wait "$holder_pid" || fail "the isql holding a row failed: $(cat "$work/holder.log")"
  holder_pid=
}

# --- a server that never answers ---------------------------------------------------

# Starts a server that accepts connections and never answers, unless one runs
# already; sets silent_port.
start_silent_server() {
  [ -z "$silent_pid" ] || return 0
  /usr/bin/python3 "$here/silent_server.py" "$work/silent.port" &
  silent_pid=$!
  for _ in $(seq 100); do
    silent_port=$(head -n 1 "$work/silent.port" 2>/dev/null || true)
    [ -z "$silent_port" ] || return 0
    running "$silent_pid" || fail "the silent server ended"
    sleep 0.1
  done
  fail "the silent server named no port within 10 s"
}
