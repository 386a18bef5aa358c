# What the end-to-end scripts share: failing, comparing, driving X, waiting for the
# program to end, and TABX on the private server. Sourced, not run. The caller sets
# work (its scratch folder), repo, here, server_sh and server, and keeps the pids it
# starts in program_pid and clipboard_pid, which its cleanup stops.

program_pid=
program_status=
clipboard_pid=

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
  for _ in $(seq 50); do
    [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the clipboard does not take the text $1"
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

# Creates database <name>.fdb from the recommended schema and the sample rows, in the
# server's folder (the one a Firebird 4.0 server in its chroot sees too); prints its path.
new_db() {
  local db="$server/$1.fdb"
  bash "$server_sh" create-db "$server" "$db" "$repo/sql/tabx.sql" >/dev/null 2>&1 || fail "creating $db failed"
  bash "$server_sh" sql "$server" "$db" "$here/sample-rows.sql" >/dev/null || fail "sample rows for $db failed"
  printf '%s' "$db"
}

# All of TABX, one row a line: CODICE|NOME|"TESTO"|UTENTE, NULL unquoted.
dump_tabx() {
  printf '%s\n' "set heading off;" \
    "select codice || '|' || nome || '|' || coalesce('\"' || testo || '\"', 'NULL') || '|'
            || coalesce(cast(utente as varchar(11)), 'NULL') from tabx order by codice;" \
    | bash "$server_sh" sql "$server" "$1" | sed -e 's/[[:space:]]*$//' -e '/^$/d'
}
