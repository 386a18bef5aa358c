#!/usr/bin/env bash
# End-to-end test of the real Corvella.exe under wine on a private Xvfb, from the
# folder that ships (with its Firebird client), against a private Firebird server on
# this machine holding a sample TABX (Firebird 3.0, and for one case 4.0). Each case
# starts the program with an exact command line (as a host's CreateProcess would) in a
# chosen locale, which gives wine its ANSI code page; drives it with xdotool; reads
# what it shows through the clipboard (Ctrl+C copies a Windows message box and an edit
# box's text); checks the exit status and reads TABX back with isql; a second private
# server knows only the old login, without wire encryption.
#
#   corvella_wine_e2e.sh <Corvella folder> <raw_launch.exe> <command_line_of.exe> <test clients>
#                        [--screenshots <folder>]
#
# <test clients> holds the stand-in client libraries of tests/wine.cmake, each
# <kind>/gds32.dll, which the loader's cases put in the current folder or on PATH.
#
# With --screenshots it first saves a picture of the dialog's first tab as
# <folder>/screenshot-windows.png (docs/ keeps it).
#
# Needs WINEPREFIX. Everything it starts (Xvfb, wine and its wineserver, the Firebird
# server, the silent server, xclip) it stops by pid on every way out; every wait is a
# bounded poll.
set -euo pipefail

usage() {
  echo "usage: $0 <Corvella folder> <raw_launch.exe> <command_line_of.exe> <test clients>" \
       "[--screenshots <folder>]" >&2
  exit 2
}
[ $# -eq 4 ] || [ $# -eq 6 ] || usage
dist=$(readlink -f "$1")
raw_launch=$(readlink -f "$2")
command_line_of=$(readlink -f "$3")
test_clients=$(readlink -f "$4")
shots=
if [ $# -eq 6 ]; then
  [ "$5" = --screenshots ] || usage
  mkdir -p "$6"
  shots=$(cd "$6" && pwd)
fi
for kind in complete interbase without-cancel; do
  [ -f "$test_clients/$kind/gds32.dll" ] || { echo "no $kind/gds32.dll in $test_clients" >&2; exit 2; }
done
[ -f "$dist/Corvella.exe" ] || { echo "no Corvella.exe in $dist" >&2; exit 2; }
[ -f "$dist/fbclient.dll" ] || { echo "no fbclient.dll in $dist (scripts/windows/build.sh puts it there)" >&2; exit 2; }
for tool in Xvfb xdotool xclip timeout; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/windows/build.sh installs it)" >&2; exit 2; }
done
# The private Firebird server, the close box and the screenshot: what the Linux suite
# uses too.
for tool in /usr/sbin/firebird isql-fb import; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null \
  || { echo "missing python3-xlib (scripts/install-deps.sh installs it)" >&2; exit 2; }

# Only the prefix is shared with the other wine tests: no DLL folder is added, so
# the program must find everything it loads in its own folder; no Qt setting of the
# caller's either (it runs on its own windows platform).
unset CORVELLA_WINE_DLL_DIRS CORVELLA_WINE_QT_PLUGINS
for name in $(compgen -e); do
  if [[ $name == QT_* ]]; then unset "$name"; fi
done
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
server_sh="$repo/scripts/firebird-server.sh"
source "$repo/scripts/windows/wine-session.sh"
source "$here/steps.sh"

# Under /tmp: the database path travels in the space-separated argument.
work=$(mktemp -d /tmp/corvella-wine-e2e.XXXXXX)
server="$work/server"
old_login_server="$work/old-login-server"
# The server of the case against Firebird 4.0; the cases before it use the first.
server4="$work/server4"
window=
silent_pid=
silent_port=

cleanup() {
  local status=$?
  set +e
  if [ -n "$program_pid" ]; then stop_pid "$program_pid"; wait "$program_pid" 2>/dev/null; fi
  if [ -n "$clipboard_pid" ]; then stop_pid "$clipboard_pid"; wait "$clipboard_pid" 2>/dev/null; fi
  if [ -n "$silent_pid" ]; then stop_pid "$silent_pid"; wait "$silent_pid" 2>/dev/null; fi
  wine_session_stop
  local folder
  for folder in "$work/server" "$old_login_server" "$server4"; do
    if [ -f "$folder/server.env" ]; then bash "$server_sh" stop "$folder" >/dev/null 2>&1; fi
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP



# --- the program under wine ------------------------------------------------------

# Starts <folder>/Corvella.exe with exactly the command line "<program>" $3, in the
# Unix locale $2, from which wine takes the ANSI code page (without generated
# locales wine 8 reads the name from LC_ALL only). The current folder is start_in
# when set; WINEPATH adds folders to PATH.
launch() {
  local folder=$1 locale=$2
  printf '"%s" %s' "$(wine_path "$folder/Corvella.exe")" "$3" >"$work/command-line"
  rm -f "$work/pid"
  (
    cd "${start_in:-$work}"
    exec env LC_ALL="$locale" LANG="$locale" "$WINELOADER" "$raw_launch" "$(wine_path "$work/command-line")" \
      "$(wine_path "$work/pid")"
  ) >"$work/launch.log" 2>&1 &
  program_pid=$!
}

visible_windows() {
  xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true
}

# Sets window to the only visible window titled exactly $1, polling up to 60 s
# (wine starts a Qt program in a few seconds, more on a loaded machine).
wait_window() {
  local ids
  for _ in $(seq 600); do
    ids=$(visible_windows "$1")
    if [ -n "$ids" ]; then
      [ "$(wc -l <<<"$ids")" -eq 1 ] || fail "more than one window titled '$1': $ids"
      window=$ids
      return 0
    fi
    running "$program_pid" || fail "Corvella ended before showing a window titled '$1': $(cat "$work/launch.log")"
    sleep 0.1
  done
  fail "no window titled '$1' within 60 s"
}





# A report's text as Ctrl+C copies it: title, text, buttons between dashed lines.
expected_report() {
  local rule=---------------------------
  printf '%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s' "$rule" Error "$rule" "$1" "$2" "$rule" OK "$rule"
}

# The report titled "Error" shows prefix $1 and message $2; Return closes it.
expect_report() {
  wait_window Error
  local box=$window
  focus "$box"
  copy_text
  expect_same "$(expected_report "$1" "$2")" "$copied" "the report"
  xdo windowfocus --sync "$box"
  xdo key Return
}

# --- the database ----------------------------------------------------------------


# All of TABX, one row a line: CODICE|NOME|TESTO's bytes in hex|UTENTE, NULL unquoted.
# Bytes, not text: the connection has character set NONE, so the bytes are what the
# program stored, whatever code page it stored them in.
dump_tabx_bytes() {
  # isql shows an OCTETS value in hex; "set list on" gives one "NAME value" line each.
  printf '%s\n' "set list on;" \
    "select codice, nome, cast(testo as varchar(255) character set octets) as bytes, utente
       from tabx order by codice;" \
    | bash "$server_sh" sql "$server" "$1" \
    | awk 'function value(line) { sub(/^[A-Z]+ */, "", line); sub(/ +$/, "", line)
                                  return line == "<null>" ? "NULL" : line }
           /^CODICE / { code = value($0) } /^NOME / { name = value($0) } /^BYTES/ { bytes = value($0) }
           /^UTENTE / { print code "|" name "|" bytes "|" value($0) }'
}

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr '[:lower:]' '[:upper:]'; }

# TABX as the sample rows leave it, with the texts given: "<code> <text>" lines.
sample_tabx_with() {
  local sample
  sample=$(cat <<'ROWS'
1|StampaUbicMagazzinoPredefinito|MAG01|NULL
2|StampaUbicModoSceltaStampante|socket|NULL
3|StampaUbicDriverStampantePredefinito|Zebra ZD420|NULL
4|StampaUbicIpStampantePredefinito|192.168.10.40|NULL
5|StampaUbicPortaSocketPredefinita|9100|NULL
6|AggOutletBrenzalSitoUrl|https://outlet.example.com/aggiorna|NULL
7|AggOutletBrenzalSitoUtente|brenzal|NULL
8|AggOutletBrenzalSitoPasswordApplicazione|s3greta|NULL
9|StampaUbicMagazzinoPredefinito|MAG07|42
20|AltroProgrammaImpostazione|non toccare|NULL
ROWS
  )
  local code text line
  while read -r code text; do
    [ -n "$code" ] || continue
    sample=$(sed "s/^$code|\([^|]*\)|[^|]*|/$code|\1|$text|/" <<<"$sample")
  done <<<"${1:-}"
  # TESTO as hex bytes: all the sample texts are ASCII.
  while IFS='|' read -r code name text user; do
    printf '%s|%s|%s|%s\n' "$code" "$name" "$( [ "$text" = NULL ] && echo NULL || hex "$text")" "$user"
  done <<<"$sample"
}

# --- the arguments ------------------------------------------------------------------

password=
database=
argument=

# Sets argument to the host's argument of kind $1, and database (a new one for the
# case, from the sample rows) and password to those it names.
argument_of() {
  database=$(new_db "case$case_number")
  password=$FB_PASSWORD
  local host=$FB_SERVER user=SYSDBA
  case $1 in
    stored) ;;
    accented)
      # A login and a file name of the installation's own letters, made on a UTF8
      # connection; the program reaches them through the code page.
      database=$(new_db "perché-$case_number")
      user=$accented_user
      password=$accented_password
      printf 'create or alter user "%s" password '"'%s'"' using plugin Srp;\ncommit;\n' "$user" "$password" \
        | bash "$server_sh" sql "$server" "$server/security3.fdb" >/dev/null || fail "creating $user failed"
      printf 'grant all on tabx to "%s";\ncommit;\n' "$user" \
        | bash "$server_sh" sql "$server" "$database" >/dev/null || fail "granting TABX to $user failed"
      ;;
    missing-accented) database="$server/$missing_name" ;;
    refused) password="not-$FB_PASSWORD" ;;
    polish)
      # The driver's text as another program of a Polish installation stored it.
      printf "UPDATE TABX SET TESTO = x'%s' WHERE CODICE = 3;\nCOMMIT;\n" "$lodz_1250" \
        | bash "$server_sh" sql "$server" "$database" >/dev/null || fail "the 1250 row failed"
      ;;
    japanese)
      # The driver's text as bytes that code page 932 has no character for: a lead
      # byte with nothing after it.
      printf "UPDATE TABX SET TESTO = x'%s' WHERE CODICE = 3;\nCOMMIT;\n" "$invalid_932" \
        | bash "$server_sh" sql "$server" "$database" >/dev/null || fail "the 932 row failed"
      ;;
    line-breaks)
      # The driver's text in two lines, as another program may have stored it.
      printf "UPDATE TABX SET TESTO = x'%s' WHERE CODICE = 3;\nCOMMIT;\n" "$two_lines" \
        | bash "$server_sh" sql "$server" "$database" >/dev/null || fail "the row of two lines failed"
      ;;
    silent) host="127.0.0.1/$silent_port" ;;
    none) argument=; return ;;
    empty) argument='"" '; return ;;
    # Split by the host's rule the first argument is
    #   codice_utente 1 dbserver srv dbalias<TAB>dati dbuser u\
    # (the doubled quote vanishes, the tab inside quotes is a token character, the
    # backslash escapes nothing, the tab after the closing quote ends the argument).
    quotes-and-tabs) argument=$'"codice_utente 1 db""server srv dbalias\tdati dbuser u\\"\tdbpassword p'; return ;;
    *) fail "no argument kind $1" ;;
  esac
  argument="\"Codice_utente 1 DBServer $host DBalias $database DBuser $user DBpassword $password\""
}

# Letters of both code pages 1252 and 1250.
accented_user=MÜLLER
accented_password='pÇé Üß 8#Kq1'
# The file name of a database that does not exist, as the server's message quotes it.
missing_name=

# "ab" and a lead byte of code page 932 that ends the text.
invalid_932=616282

# "Zebra", CR LF, "ZD420".
two_lines=5A656272610D0A5A44343230

# Polish letters and the euro sign, and their bytes in code page 1250.
lodz='Łódź €'
lodz_1250=A3F3649F2080

# --- what the operator does ---------------------------------------------------------------

usage_text='Parametri mancanti.
Utilizzo:
  Corvella.exe "Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>"'
start_failure='Impossibile inizializzare Corvella:'
save_failure='Errore durante il salvataggio automatico:'

# The dialog's first tab shows the texts $1 to $4 in the edit boxes driver, IP,
# warehouse and socket port; read in keyboard order from the row of tabs, where the
# focus starts and ends: the mode list, then those four.
expect_first_tab_shows() {
  local expected
  xdo key --delay 30 Tab
  for expected in "$@"; do
    xdo key --delay 30 Tab ctrl+a
    copy_text
    expect_same "$expected" "$copied" "the text the dialog shows"
  done
  xdo key --delay 30 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
}

# Once the dialog shows, no process reads the password in its command line (Task
# Manager and WMI read it from the process's memory); the rest is as the host gave it.
expect_password_concealed() {
  local pid shown expected
  pid=$(cat "$work/pid")
  shown=$("$WINELOADER" "$command_line_of" "$pid") || fail "cannot read the command line of process $pid"
  expected=$(cat "$work/command-line")
  expected=${expected/$password/${password//?/x}}
  expect_same "$expected" "$shown" "the command line other processes read"
  [[ $shown != *"$password"* ]] || fail "the command line still shows the password"
}

# The first tab: the mode list one step up (socket -> driver), "MAG99" over the
# warehouse, "9101" over the socket port; the focus stays on the port.
edit_first_tab() {
  xdo key --delay 30 Tab Up Tab Tab Tab ctrl+a
  xdo type --delay 30 MAG99
  xdo key --delay 30 Tab ctrl+a
  xdo type --delay 30 9101
}

# "Annulla e Chiudi": x 330, width 120 on the bottom panel at y 404-41, 7 down, 27 high.
click_annulla() { click_at "$window" 390 383; }

# The start's progress window: its "Annulla" sits 16 pixels from the right edge and
# 12 from the bottom, 120 x 27.
click_progress_annulla() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$window")"
  click_at "$window" $((WIDTH - 16 - 60)) $((HEIGHT - 12 - 13))
}

# The operator of each case; the dialog's window is in $window where one shows.
shows_stored_then_esc() {
  wait_window Corvella
  expect_password_concealed
  focus "$window"
  expect_first_tab_shows 'Zebra ZD420' 192.168.10.40 MAG01 9100
  edit_first_tab
  xdo key Escape
}
edits_then_annulla() { wait_window Corvella; focus "$window"; edit_first_tab; click_annulla; }
edits_then_close_box() {
  wait_window Corvella
  focus "$window"
  edit_first_tab
  /usr/bin/python3 "$here/close_window.py" "$window" || fail "could not press the close box"
}
sees_refused_login() {
  expect_report "$start_failure" "Your user name and password are not defined. Ask your database administrator to set up a Firebird login."
}
sees_letters_then_pastes_them() {
  wait_window Corvella
  focus "$window"
  expect_first_tab_shows "$lodz" 192.168.10.40 MAG01 9100
  put_on_clipboard "$lodz"
  xdo key --delay 30 Tab Tab Tab Tab ctrl+a ctrl+v
  xdo key Escape
}
pastes_what_1250_lacks() {
  wait_window Corvella
  local main=$window
  focus "$main"
  # ã: a best-fit conversion would store "a".
  put_on_clipboard 'São Łódź'
  xdo key --delay 30 Tab Tab Tab Tab ctrl+a ctrl+v
  xdo key Escape
  expect_report "$save_failure" "Salvataggio di \"Magazzino predefinito\" non riuscito: nessuna impostazione è stata \
salvata, le successive non sono state tentate.
Il testo dell'impostazione \"Magazzino predefinito\" contiene caratteri non rappresentabili: ã"
  window=$main
  focus "$main"
  click_annulla
}
# A spreadsheet's cell ending in CR LF pasted over the IP, two lines over the
# warehouse: each goes in up to its first line break.
pastes_line_breaks() {
  wait_window Corvella
  focus "$window"
  put_on_clipboard $'192.168.1.5\r\n'
  xdo key --delay 30 Tab Tab Tab ctrl+a ctrl+v
  put_on_clipboard $'AB\nCD'
  xdo key --delay 30 Tab ctrl+a ctrl+v
  xdo key Escape
}
# Qt's own texts are Italian: in the warehouse box's context menu (the Menu key) "i"
# is the mnemonic of "Incolla", which the English menu lacks; what it pastes shows.
pastes_from_the_italian_menu() {
  wait_window Corvella
  focus "$window"
  put_on_clipboard MAG42
  xdo key --delay 30 Tab Tab Tab Tab ctrl+a Menu
  sleep 0.5
  xdo key --delay 30 i
  sleep 0.5
  xdo key --delay 30 ctrl+a
  copy_text
  expect_same MAG42 "$copied" "the warehouse after the menu's \"Incolla\""
  click_annulla
}
# The file names of the DLLs the dialog's wine process has mapped, one a line.
mapped_dlls() {
  local unix_pid
  unix_pid=$(xdotool getwindowpid "$window") || fail "the dialog's window names no process"
  grep -o '[^/]*\.dll$' "/proc/$unix_pid/maps" | sort -u
}

saves_without_edits() { wait_window Corvella; focus "$window"; xdo key Escape; }
# With both names beside the program, the client is the one named gds32.dll: the
# wine process maps that file and not fbclient.dll.
loads_gds32_first() {
  wait_window Corvella
  local mapped
  mapped=$(mapped_dlls)
  grep -qx gds32.dll <<<"$mapped" || fail "gds32.dll is not loaded: $(tr '\n' ' ' <<<"$mapped")"
  ! grep -qx fbclient.dll <<<"$mapped" || fail "fbclient.dll is loaded as well"
  focus "$window"
  click_annulla
}
# The stand-in gds32.dll's marks (its DllMain's) are $1 ("attached", "freed" or
# nothing) and, with the dialog showing, the process maps gds32.dll ($2 yes or no).
expect_client_marks() {
  local marks mapped
  marks=$(cd "$work/marks" && ls | tr '\n' ' ')
  expect_same "$1" "${marks% }" "the marks the stand-in gds32.dll left"
  mapped=$(mapped_dlls)
  grep -qx fbclient.dll <<<"$mapped" || fail "fbclient.dll is not loaded: $(tr '\n' ' ' <<<"$mapped")"
  if grep -qx gds32.dll <<<"$mapped"; then
    [ "$2" = yes ] || fail "gds32.dll is still loaded"
  else
    [ "$2" = no ] || fail "gds32.dll is not loaded"
  fi
}
# A gds32.dll in the current folder never runs: no mark; the shipped client serves.
never_runs_the_planted_library() { wait_window Corvella; expect_client_marks "" no; shows_stored_then_esc; }
# A gds32.dll on PATH lacking fb_* functions is loaded, freed, and gives way.
passes_over_the_interbase_library() {
  wait_window Corvella
  expect_client_marks "attached freed" no
  shows_stored_then_esc
}
# A gds32.dll on PATH lacking only fb_cancel_operation serves.
uses_the_library_without_cancel() { wait_window Corvella; expect_client_marks attached yes; shows_stored_then_esc; }
# Of the gds32.dll files along PATH only the one in the fully qualified folder runs,
# and serves; each mark line names the file that left it.
runs_only_the_fully_qualified_folders_library() {
  wait_window Corvella
  expect_same "$(wine_path "$qualified")\\gds32.dll" "$(tr -d '\r' <"$work/marks/attached")" "the gds32.dll files that ran"
  expect_client_marks attached yes
  shows_stored_then_esc
}
sees_missing_library() {
  expect_report "$start_failure" \
    "InterBase library gds32.dll not found in the path. Please install InterBase to use this functionality"
}
abandons_the_silent_start() {
  wait_window Corvella
  [ -z "$(visible_windows Error)" ] || fail "a report shows while the start waits"
  focus "$window"
  click_progress_annulla
}
sees_usage() { expect_report "$start_failure" "$usage_text"; }
sees_missing_parameters() { expect_report "$start_failure" "Parametri mancanti: dbalias, dbpassword"; }
# The server's message comes as UTF-8: the path reads as the host wrote it.
sees_the_missing_path() {
  expect_report "$start_failure" "I/O error during \"open\" operation for file \"$database\"
Error while trying to open file
No such file or directory"
}

# --- TABX after each case ------------------------------------------------------------

# The edited values in place, the missing four inserted with the next codes in load
# order, the user's row and the other program's setting untouched.
twelve_written() {
  local expected
  expected="$(sample_tabx_with "1 MAG99
2 driver
5 9101")
21|AggOutletBrenzalIDApertura||NULL
22|AggOutletBrenzalMagazzino||NULL
23|AggOutletBrenzalSitoPaginaIdIta||NULL
24|AggOutletBrenzalSitoPaginaIdEn||NULL"
  expect_same "$expected" "$(dump_tabx_bytes "$database")" "TABX"
}
written_as_1250() {
  local expected
  expected="$(sample_tabx_with | sed -e "s/^1|\([^|]*\)|[^|]*|/1|\1|$lodz_1250|/" \
                                     -e "s/^3|\([^|]*\)|[^|]*|/3|\1|$lodz_1250|/")
21|AggOutletBrenzalIDApertura||NULL
22|AggOutletBrenzalMagazzino||NULL
23|AggOutletBrenzalSitoPaginaIdIta||NULL
24|AggOutletBrenzalSitoPaginaIdEn||NULL"
  expect_same "$expected" "$(dump_tabx_bytes "$database")" "TABX"
}
# The twelve written, the setting nobody touched as the very bytes that were read.
twelve_written_as_read() {
  local expected
  expected="$(sample_tabx_with | sed "s/^3|\([^|]*\)|[^|]*|/3|\1|$invalid_932|/")
21|AggOutletBrenzalIDApertura||NULL
22|AggOutletBrenzalMagazzino||NULL
23|AggOutletBrenzalSitoPaginaIdIta||NULL
24|AggOutletBrenzalSitoPaginaIdEn||NULL"
  expect_same "$expected" "$(dump_tabx_bytes "$database")" "TABX"
}
# The pastes stored up to their line breaks, the stored two lines as they were.
pasted_up_to_the_line_breaks() {
  local expected
  expected="$(sample_tabx_with "1 AB
4 192.168.1.5" | sed "s/^3|\([^|]*\)|[^|]*|/3|\1|$two_lines|/")
21|AggOutletBrenzalIDApertura||NULL
22|AggOutletBrenzalMagazzino||NULL
23|AggOutletBrenzalSitoPaginaIdIta||NULL
24|AggOutletBrenzalSitoPaginaIdEn||NULL"
  expect_same "$expected" "$(dump_tabx_bytes "$database")" "TABX"
}
unchanged() { expect_same "$(sample_tabx_with)" "$(dump_tabx_bytes "$database")" "TABX"; }
unchanged_1250() {
  expect_same "$(sample_tabx_with | sed "s/^3|\([^|]*\)|[^|]*|/3|\1|$lodz_1250|/")" "$(dump_tabx_bytes "$database")" "TABX"
}
no_database() { :; }

# --- the cases ---------------------------------------------------------------------

case_number=0
# run_case <what> <locale> <client folder> <argument kind> <operator> <status> <TABX afterwards>
run_case() {
  local what=$1 locale=$2 folder=$3 kind=$4 operator=$5 status=$6 afterwards=$7
  case_number=$((case_number + 1))
  step "$what"
  rm -rf "$work/marks"
  mkdir "$work/marks"
  argument_of "$kind"
  launch "$folder" "$locale" "$argument"
  "$operator"
  expect_exit "$status"
  "$afterwards"
  echo "status $status, TABX as expected ($afterwards)"
}

take_screenshot() {
  step "a screenshot of the dialog's first tab"
  database=$(new_db screenshot)
  bash "$server_sh" sql "$server" "$database" "$here/screenshot-rows.sql" >/dev/null || fail "screenshot rows failed"
  password=$FB_PASSWORD
  launch "$dist" it_IT.UTF-8 "$(printf '"Codice_utente 1 DBServer %s DBalias %s DBuser SYSDBA DBpassword %s"' \
    "$FB_SERVER" "$database" "$password")"
  wait_window Corvella
  focus "$window"
  # Two captures in a row identical: the picture never shows the dialog half-painted.
  local previous="$work/capture-a.ppm" current="$work/capture-b.ppm" saved=
  for _ in $(seq 50); do
    import -window "$window" "ppm:$current" || fail "import could not capture the dialog"
    if [ -f "$previous" ] && cmp -s "$previous" "$current"; then
      import -window "$window" -strip "png:$shots/screenshot-windows.png" || fail "import could not capture the dialog"
      saved=1
      break
    fi
    mv "$current" "$previous"
    sleep 0.2
  done
  [ -n "$saved" ] || fail "the dialog kept changing; no stable picture"
  click_annulla
  expect_exit
  echo "saved $shots/screenshot-windows.png"
}

step "starting Xvfb, wine, a private Firebird server and a silent one"
wine_session_start
# FB_WATCH_PID: should this shell be killed outright, the server stops by itself.
FB_WATCH_PID=$$ bash "$server_sh" start "$server" >/dev/null
# shellcheck disable=SC1091
. "$server/server.env"
/usr/bin/python3 "$here/silent_server.py" "$work/silent.port" &
silent_pid=$!
for _ in $(seq 100); do
  silent_port=$(head -n 1 "$work/silent.port" 2>/dev/null || true)
  [ -z "$silent_port" ] || break
  sleep 0.1
done
[ -n "$silent_port" ] || fail "the silent server named no port within 10 s"
# The same program without any client library beside it (wine has none of its own),
# and with the client under both names.
no_client="$work/no-client"
cp -r "$dist" "$no_client"
rm "$no_client/fbclient.dll"
both_names="$work/both-names"
cp -r "$dist" "$both_names"
cp "$dist/fbclient.dll" "$both_names/gds32.dll"

# The stand-in clients mark their loading here, a folder emptied for each case.
CORVELLA_CLIENT_MARKS=$(wine_path "$work/marks")
export CORVELLA_CLIENT_MARKS
# A folder holding nothing but a working gds32.dll, from which a host might start the
# program; and PATH folders of older clients.
planted="$work/planted"
mkdir "$planted"
cp "$test_clients/complete/gds32.dll" "$planted/"
on_path() { WINEPATH=$(wine_path "$test_clients/$1") "${@:2}"; }
# A PATH naming folders by the current one in every way that is not fully qualified,
# the current folder and the one below it on the current drive (Z:. and Z:sub), a
# folder from the current drive's root (\tmp\...: the Unix root is Z:\), and "."; each
# holds a gds32.dll that would run and give way (the InterBase kind, so that every one
# of them would be tried in turn). Last a fully qualified folder with a working one.
# WINEPATH puts the entries before the prefix's own PATH.
from_current="$work/from-current"
root_relative="$work/root-relative"
qualified="$work/fully-qualified"
mkdir -p "$from_current/sub" "$root_relative" "$qualified"
for folder in "$from_current" "$from_current/sub" "$root_relative"; do
  cp "$test_clients/interbase/gds32.dll" "$folder/"
done
cp "$test_clients/complete/gds32.dll" "$qualified/"
root_relative_entry=$(wine_path "$root_relative")
qualified_path="Z:.;Z:sub;${root_relative_entry#Z:};.;$(wine_path "$qualified")"

# The server that knows only the old login: the cases run against it with on_old_login.
FB_WATCH_PID=$$ FB_LOGIN=legacy bash "$server_sh" start "$old_login_server" >/dev/null
old_login_env=$(. "$old_login_server/server.env" && printf '%s %s' "$FB_SERVER" "$FB_PASSWORD")
on_old_login() {
  server=$old_login_server FB_SERVER=${old_login_env% *} FB_PASSWORD=${old_login_env#* } "$@"
}

if [ -n "$shots" ]; then take_screenshot; fi

# it_IT gives ANSI code page 1252, pl_PL 1250, ja_JP 932.
#        what                                                           locale       client folder  argument        the operator                    status TABX afterwards
run_case "stored settings show; Esc writes the twelve; no password in the command line" \
                                                                        it_IT.UTF-8  "$dist"        stored          shows_stored_then_esc           0      twelve_written
run_case "\"Annulla e Chiudi\" writes nothing"                          it_IT.UTF-8  "$dist"        stored          edits_then_annulla              0      unchanged
run_case "the close box writes nothing"                                 it_IT.UTF-8  "$dist"        stored          edits_then_close_box            0      unchanged
run_case "a refused login shows the client's text"                      it_IT.UTF-8  "$dist"        refused         sees_refused_login              1      unchanged
run_case "Qt's own texts in Italian: the edit box's menu has \"Incolla\"" \
                                                                        it_IT.UTF-8  "$dist"        stored          pastes_from_the_italian_menu    0      unchanged
run_case "code page 1250: stored bytes show as Łódź €, pasted Łódź € stored as A3 F3 64 9F 20 80" \
                                                                        pl_PL.UTF-8  "$dist"        polish          sees_letters_then_pastes_them   0      written_as_1250
run_case "code page 1250: a letter it lacks (ã) is refused with the report" \
                                                                        pl_PL.UTF-8  "$dist"        polish          pastes_what_1250_lacks          0      unchanged_1250
run_case "code page 932: stored bytes 61 62 82, invalid in it, saved back unchanged" \
                                                                        ja_JP.UTF-8  "$dist"        japanese        saves_without_edits             0      twelve_written_as_read
run_case "code page 1252: user MÜLLER, an accented password and database perché-….fdb log in; Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        accented        shows_stored_then_esc           0      twelve_written
run_case "code page 1250: the same login and path log in; Esc writes the twelve" \
                                                                        pl_PL.UTF-8  "$dist"        accented        shows_stored_then_esc           0      twelve_written
missing_name=perché.fdb \
run_case "code page 1252: the server's message quotes perché.fdb as it is"  \
                                                                        it_IT.UTF-8  "$dist"        missing-accented sees_the_missing_path          1      no_database
missing_name=Łódź.fdb \
run_case "code page 1250: the server's message quotes Łódź.fdb as it is" \
                                                                        pl_PL.UTF-8  "$dist"        missing-accented sees_the_missing_path          1      no_database
run_case "pastes stop at their first line break (CR LF, LF); a stored CR LF stays" \
                                                                        it_IT.UTF-8  "$dist"        line-breaks     pastes_line_breaks              0      pasted_up_to_the_line_breaks
run_case "gds32.dll and fbclient.dll in the folder: gds32.dll is loaded" it_IT.UTF-8  "$both_names"  stored          loads_gds32_first               0      unchanged
run_case "no client library in the folder: the gds32.dll report"        it_IT.UTF-8  "$no_client"   stored          sees_missing_library            1      unchanged
start_in=$planted \
run_case "a gds32.dll in the current folder never runs; Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        stored          never_runs_the_planted_library  0      twelve_written
on_path interbase \
run_case "a gds32.dll on PATH without fb_* functions gives way; Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        stored          passes_over_the_interbase_library 0    twelve_written
on_path without-cancel \
run_case "a gds32.dll on PATH without fb_cancel_operation serves; Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        stored          uses_the_library_without_cancel 0      twelve_written
start_in=$from_current WINEPATH=$qualified_path \
run_case "PATH with Z:., Z:sub, \\tmp\\..., . and a fully qualified folder: only the last one's gds32.dll runs" \
                                                                        it_IT.UTF-8  "$dist"        stored          runs_only_the_fully_qualified_folders_library 0 twelve_written
on_old_login \
run_case "a server with only the old login, unencrypted: Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        stored          shows_stored_then_esc           0      twelve_written
run_case "a silent server: the progress window's \"Annulla\""          it_IT.UTF-8  "$dist"        silent          abandons_the_silent_start       1      no_database
run_case "no argument: the usage report"                                it_IT.UTF-8  "$dist"        none            sees_usage                      1      no_database
run_case "only an empty quoted argument: the usage report"              it_IT.UTF-8  "$dist"        empty           sees_usage                      1      no_database
run_case "inner double quotes and tabs reach the parser by the host's rule" \
                                                                        it_IT.UTF-8  "$dist"        quotes-and-tabs sees_missing_parameters         1      no_database

# The shipped client against Firebird 4.0 as packaged: Srp256 logins, wire encryption required.
step "starting a private Firebird 4.0 server"
FB_SERVER_VERSION=4.0 FB_WATCH_PID=$$ bash "$server_sh" start "$server4" >/dev/null
server=$server4
# shellcheck disable=SC1091
. "$server/server.env"
run_case "Firebird 4.0: stored settings show; Esc writes the twelve" \
                                                                        it_IT.UTF-8  "$dist"        stored          shows_stored_then_esc           0      twelve_written

step "all cases passed"
