#!/usr/bin/env bash
# The MSI package under wine, as an administrator deploys it: a quiet install into a
# chosen folder whose name has blanks, the installed program (its usage report, then
# against a private Firebird server on Linux), a repair, quiet upgrades to packages of
# higher versions (one that stays in the remembered folder, one that a new INSTALLDIR
# moves), a quiet uninstall that leaves nothing, and an install into the default
# folder; and the version resource of the installed Corvella.exe.
#
#   corvella_msi_test.sh <package.msi> <Corvella folder> <version> <publisher> <copyright> <raw_launch.exe>
#
# <Corvella folder> is the folder the package was built from (every file of it must be
# installed); the packages of the higher versions are built from it here with
# scripts/windows/build-msi.sh, the same files under another version number (under a
# second each). Needs WINEPREFIX: a prefix of this test alone, made
# afresh (so no earlier install is in it) and removed when the test passes.
# Everything it starts (Xvfb, wine and its wineserver, the Firebird server) it stops
# by pid on every way out; every wait is a bounded poll.
set -euo pipefail

usage() {
  echo "usage: $0 <package.msi> <Corvella folder> <version> <publisher> <copyright> <raw_launch.exe>" >&2
  exit 2
}
[ $# -eq 6 ] || usage
[ -f "$1" ] || { echo "no package $1 (scripts/windows/build.sh builds it)" >&2; exit 2; }
package=$(readlink -f "$1")
dist=$(readlink -f "$2")
version=$3
publisher=$4
copyright=$5
raw_launch=$(readlink -f "$6")
[ -f "$dist/Corvella.exe" ] || { echo "no Corvella.exe in $dist" >&2; exit 2; }
for tool in Xvfb xdotool xclip timeout msiinfo isql-fb /usr/bin/python3; do
  command -v "$tool" >/dev/null \
    || { echo "missing $tool (scripts/install-deps.sh and scripts/windows/build.sh install it)" >&2; exit 2; }
done
: "${WINEPREFIX:?a wine prefix of this test alone}"
case $WINEPREFIX in
  /*/*) ;;
  *) echo "WINEPREFIX must be an absolute path below a folder: $WINEPREFIX" >&2; exit 2 ;;
esac

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
server_sh="$repo/scripts/firebird-server.sh"

# Nothing of the caller's Qt or DLL folders: the installed program finds what it
# loads in its own folder or not at all.
unset CORVELLA_WINE_DLL_DIRS CORVELLA_WINE_QT_PLUGINS
for name in $(compgen -e); do
  if [[ $name == QT_* ]]; then unset "$name"; fi
done
# A fresh prefix: an install left in it by an earlier run would change every case.
rm -rf "$WINEPREFIX"
source "$repo/scripts/windows/wine-session.sh"
source "$here/steps.sh"

# Under /tmp, not $TMPDIR: the database path travels in the space-separated argument.
work=$(mktemp -d /tmp/corvella-msi-test.XXXXXX)
server="$work/server"
child_pid=
window=
passed=

cleanup() {
  local status=$?
  set +e
  local pid
  for pid in "$program_pid" "$child_pid" "$clipboard_pid"; do
    if [ -n "$pid" ]; then
      stop_pid "$pid"
      wait "$pid" 2>/dev/null
    fi
  done
  wine_session_stop
  if [ -f "$server/server.env" ]; then bash "$server_sh" stop "$server" >/dev/null 2>&1; fi
  rm -rf "$work"
  # Kept after a failure, to look into; 700 MB, so not after a pass.
  if [ -n "$passed" ]; then rm -rf "$WINEPREFIX"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP


# Runs a command as a child whose pid cleanup knows, so that a signal to the test
# stops it too; returns its status.
child() {
  "$@" &
  child_pid=$!
  local status=0
  wait "$child_pid" || status=$?
  child_pid=
  return "$status"
}


# --- the packages --------------------------------------------------------------

# A property of an MSI package's Property table.
msi_property() {
  msiinfo export "$1" Property | tr -d '\r' | awk -F '\t' -v name="$2" '$1 == name { print $2 }'
}

# The next versions: the build number one and two up (1.0.0 -> 1.0.1, 1.0.2).
higher_version=${version%.*}.$((${version##*.} + 1))
highest_version=${version%.*}.$((${version##*.} + 2))

# The folder the package installs into unless told otherwise, and the one an
# administrator chooses with INSTALLDIR, blanks in its name; both on the prefix's C:.
default_location="C:\\Program Files\\Corvella\\"
chosen_location="C:\\My Apps\\Corvella\\"
# The folder above it, which the install has to make.
chosen_parent="C:\\My Apps\\"
# The Unix path of a folder on the prefix's C: given by its Windows name.
prefix_folder() {
  local rest=${1:3}
  rest=${rest%\\}
  printf '%s/drive_c/%s' "$WINEPREFIX" "${rest//\\//}"
}
# Where the cases below expect the program: sets installed_location (its Windows
# name, as Windows Installer gives it, with the trailing backslash), install_folder
# (its Unix path) and installed_program.
expect_location() {
  installed_location=$1
  install_folder=$(prefix_folder "$1")
  installed_program="${installed_location}Corvella.exe"
}
expect_location "$chosen_location"

# msiexec with the arguments given, quiet; sets msiexec_status.
msiexec() {
  msiexec_status=0
  child timeout 300 "$WINELOADER" msiexec "$@" /qn >"$work/msiexec.log" 2>&1 || msiexec_status=$?
}

# Sets entries to every entry of the Uninstall keys (64- and 32-bit view) whose
# DisplayName is Corvella, one a line: <key name> <DisplayVersion> <Publisher>
# <InstallLocation>, tab-separated.
read_entries() {
  local key
  : >"$work/registry"
  for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
             'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
    child timeout 60 "$WINELOADER" reg query "$key" /s >>"$work/registry" 2>/dev/null || true
  done
  entries=$(tr -d '\r' <"$work/registry" | awk -F '    ' '
    function flush() { if (name == "Corvella") print key "\t" display_version "\t" publisher_name "\t" location }
    /^HKEY_/ { flush(); key = $0; sub(/.*\\/, "", key); name = display_version = publisher_name = location = ""; next }
    $2 == "DisplayName" && $3 == "REG_SZ" { name = $4 }
    $2 == "DisplayVersion" && $3 == "REG_SZ" { display_version = $4 }
    $2 == "Publisher" && $3 == "REG_SZ" { publisher_name = $4 }
    $2 == "InstallLocation" && $3 == "REG_SZ" { location = $4 }
    END { flush() }')
}

# Sets installed_icon to the ProductIcon that Windows Installer registered for the
# installed Corvella (under
# HKLM\Software\Classes\Installer\Products\<packed ProductCode>; the product info
# "Programs and Features" takes the entry's icon from), as a path in the prefix
# (C:\ is its drive_c). Not in a subshell: the cleanup must know the reg process.
product_icon() {
  local icon
  child timeout 60 "$WINELOADER" reg query 'HKLM\Software\Classes\Installer\Products' /s \
    >"$work/products" 2>/dev/null || true
  icon=$(tr -d '\r' <"$work/products" | awk -F '    ' '
    function flush() { if (name == "Corvella") print icon }
    /^HKEY_/ { flush(); name = icon = ""; next }
    $2 == "ProductName" && $3 == "REG_SZ" { name = $4 }
    $2 == "ProductIcon" && $3 == "REG_SZ" { icon = $4 }
    END { flush() }')
  [[ $icon =~ ^[Cc]:\\ ]] || fail "the installed Corvella's ProductIcon is no path on C: '$icon'"
  icon=${icon:3}
  installed_icon="$WINEPREFIX/drive_c/${icon//\\//}"
}

# Sets remembered to the folder the package keeps in the registry for the packages
# that come after it (HKLM\SOFTWARE\Corvella, InstallDir), and remembered_key to yes
# or no: whether that key is there at all.
read_remembered_folder() {
  remembered=
  remembered_key=no
  if child timeout 60 "$WINELOADER" reg query 'HKLM\SOFTWARE\Corvella' >"$work/remembered" 2>/dev/null; then
    remembered_key=yes
    remembered=$(tr -d '\r' <"$work/remembered" | awk -F '    ' '$2 == "InstallDir" && $3 == "REG_SZ" { print $4 }')
  fi
}

# Every file of the Corvella folder is installed where expected, and nothing else;
# nothing of it in the other folder; the registry remembers that folder.
expect_installed_folder() {
  local other
  [ -d "$install_folder" ] || fail "no folder $install_folder"
  diff -r "$dist" "$install_folder" >"$work/folder.diff" \
    || fail "the installed folder differs from $dist: $(cat "$work/folder.diff")"
  for other in "$default_location" "$chosen_location"; do
    [ "$other" = "$installed_location" ] && continue
    other=$(prefix_folder "$other")
    [ ! -e "$other" ] || fail "$other is there as well: $(find "$other" | head -n 5)"
  done
  read_remembered_folder
  expect_same "$installed_location" "$remembered" "the folder remembered in HKLM\\SOFTWARE\\Corvella"
}

# Nothing of Corvella is left in the prefix: neither folder, and nothing in C:\My Apps
# (which the install made for the chosen folder: wine leaves it, empty, since the
# package names no such folder); no remembered folder (not even its key), no entry
# under the Uninstall keys, no product that Windows Installer knows, and its own
# folder as it was before the first install (the cached package and the icon gone).
expect_nothing_installed() {
  local location products parent
  for location in "$default_location" "$chosen_location"; do
    location=$(prefix_folder "$location")
    [ ! -e "$location" ] || fail "$location is still there: $(find "$location" | head -n 5)"
  done
  parent=$(prefix_folder "$chosen_parent")
  [ ! -d "$parent" ] || [ -z "$(ls -A "$parent")" ] || fail "$parent is not empty: $(ls -A "$parent")"
  read_remembered_folder
  [ "$remembered_key" = no ] || fail "HKLM\\SOFTWARE\\Corvella is still there: $(tr -d '\r' <"$work/remembered")"
  read_entries
  [ -z "$entries" ] || fail "a Corvella entry is still under the Uninstall key: $entries"
  child timeout 60 "$WINELOADER" reg query 'HKLM\Software\Classes\Installer\Products' /s \
    >"$work/products" 2>/dev/null || true
  products=$(tr -d '\r' <"$work/products" | awk -F '    ' '$2 == "ProductName" && $4 == "Corvella"')
  [ -z "$products" ] || fail "Windows Installer still knows a Corvella product"
  expect_same "$installer_files_before" "$(installer_files)" "the files of Windows Installer's own folder"
}

# The files of Windows Installer's own folder (C:\windows\Installer), one a line.
installer_files() {
  (cd "$WINEPREFIX/drive_c/windows/Installer" 2>/dev/null && find . -mindepth 1 | LC_ALL=C sort) || true
}

# --- the installed program -----------------------------------------------------

# Starts the installed Corvella.exe with exactly the command line $1 after its name.
launch() {
  printf '"%s" %s' "$installed_program" "$1" >"$work/command-line"
  "$WINELOADER" "$raw_launch" "$(wine_path "$work/command-line")" "$(wine_path "$work/pid")" \
    >"$work/launch.log" 2>&1 &
  program_pid=$!
}

# Sets window to the only visible window titled exactly $1 whose width is at least
# $2, polling up to 60 s (wine starts a Qt program in a few seconds, more on a loaded
# machine). The start's progress window is titled Corvella too, but is narrower.
wait_for_window() {
  local ids id width matches
  for _ in $(seq 600); do
    ids=$(xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null || true)
    matches=()
    for id in $ids; do
      width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
      if [ -n "$width" ] && [ "$width" -ge "$2" ]; then matches+=("$id"); fi
    done
    if [ ${#matches[@]} -gt 0 ]; then
      [ ${#matches[@]} -eq 1 ] || fail "more than one window titled '$1': ${matches[*]}"
      window=${matches[0]}
      return 0
    fi
    running "$program_pid" || fail "Corvella ended without a window titled '$1': $(cat "$work/launch.log")"
    sleep 0.1
  done
  fail "no window titled '$1' within 60 s"
}




# --- the cases -------------------------------------------------------------------

step "the package: name, version, publisher, per machine, 64-bit"
product_code=$(msi_property "$package" ProductCode)
upgrade_code=$(msi_property "$package" UpgradeCode)
expect_same "Corvella|$version|$publisher|1" \
  "$(msi_property "$package" ProductName)|$(msi_property "$package" ProductVersion)|$(msi_property "$package" Manufacturer)|$(msi_property "$package" ALLUSERS)" \
  "ProductName|ProductVersion|Manufacturer|ALLUSERS"
msiinfo suminfo "$package" | grep -qx 'Template: x64;1033' || fail "the package is not an x64 one: $(msiinfo suminfo "$package")"
echo "ProductCode $product_code, UpgradeCode $upgrade_code, $(du -k "$package" | cut -f1) KiB"

step "the package's icon for Programs and Features: the program's own pictures"
icon_name=$(msi_property "$package" ARPPRODUCTICON)
[ -n "$icon_name" ] || fail "the package sets no ARPPRODUCTICON"
msiinfo extract "$package" "Icon.$icon_name" >"$work/package.ico" 2>"$work/extract.log" \
  || fail "ARPPRODUCTICON names $icon_name, which the Icon table lacks: $(cat "$work/extract.log")"
program_icon=$(/usr/bin/python3 "$repo/tests/wine/icon_resource.py" icon "$dist/Corvella.exe")
expect_same "$program_icon" "$(/usr/bin/python3 "$repo/tests/wine/icon_resource.py" icon "$work/package.ico")" \
  "the package's icon"
echo "$icon_name: $(wc -l <<<"$program_icon") pictures, as in Corvella.exe"

step "starting Xvfb, wine in a fresh prefix and a private Firebird server"
wine_session_start
# FB_WATCH_PID: should this shell be killed outright, the server stops by itself.
FB_WATCH_PID=$$ bash "$server_sh" start "$server" >/dev/null
# shellcheck disable=SC1091
. "$server/server.env"
read_entries
[ -z "$entries" ] || fail "the fresh prefix already has a Corvella entry"

step "msiexec /i, quiet, INSTALLDIR=\"C:\\My Apps\\Corvella\": every file there, one entry in the Uninstall key"
read_remembered_folder
[ "$remembered_key" = no ] || fail "the fresh prefix already has HKLM\\SOFTWARE\\Corvella"
# Before the install: what Windows Installer keeps of a product, to find it gone after.
installer_files_before=$(installer_files)
msiexec /i "$(wine_path "$package")" "INSTALLDIR=${chosen_location%\\}"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /i ended with status $msiexec_status: $(cat "$work/msiexec.log")"
for file in Corvella.exe fbclient.dll platforms/qwindows.dll LICENSE.txt THIRD-PARTY-NOTICES.txt IPLicense.txt \
            IDPLicense.txt licenses/LGPL-3.0.txt licenses/GPL-3.0.txt licenses/Qt-copyright.txt; do
  [ -f "$install_folder/$file" ] || fail "no $file in $install_folder"
done
expect_installed_folder
read_entries
expect_same "$product_code	$version	$publisher	$installed_location" "$entries" "the Corvella entries under the Uninstall key"
echo "installed $(find "$install_folder" -type f | wc -l) files; entry $product_code, version $version"
# Windows Installer keeps the package's icon for the entry, in its own folder.
product_icon
[ -f "$installed_icon" ] || fail "the ProductIcon names no file: $installed_icon"
expect_same "$program_icon" "$(/usr/bin/python3 "$repo/tests/wine/icon_resource.py" icon "$installed_icon")" \
  "the icon the entry shows"

step "the version resource of the installed Corvella.exe"
expect_same "FixedFileVersion=$version.0
FixedProductVersion=$version.0
000004B0:CompanyName=$publisher
000004B0:FileDescription=Corvella settings editor
000004B0:FileVersion=$version
000004B0:InternalName=Corvella
000004B0:LegalCopyright=$copyright
000004B0:OriginalFilename=Corvella.exe
000004B0:ProductName=Corvella
000004B0:ProductVersion=$version" \
  "$(/usr/bin/python3 "$repo/tests/wine/version_resource.py" "$install_folder/Corvella.exe")" \
  "the version resource"

step "the installed program without an argument: the usage report, status 1"
launch ""
wait_for_window Error 1
rule=---------------------------
focus "$window"
copy_text
expect_same "$rule
Error
$rule
Impossibile inizializzare Corvella:
Parametri mancanti.
Utilizzo:
  Corvella.exe \"Codice_utente 1 DBServer <ip> DBalias <alias> DBuser <utente> DBpassword <pwd>\"
$rule
OK
$rule" "$copied" "the report"
xdo windowfocus --sync "$window"
xdo key Return
expect_exit 1

step "the installed program against the private server: Esc writes the twelve settings, status 0"
db=$(new_db installed)
launch "\"Codice_utente 1 DBServer $FB_SERVER DBalias $db DBuser SYSDBA DBpassword $FB_PASSWORD\""
# The dialog is 600 pixels wide; the start's progress window is narrower.
wait_for_window Corvella 600
xdo windowfocus --sync "$window"
# From the row of tabs: mode list, driver, IP, warehouse; a new warehouse, then Esc.
xdo key --delay 100 Tab Up Tab Tab Tab ctrl+a
xdo type --delay 100 MSI01
xdo key Escape
expect_exit 0
# The warehouse and mode as edited, the missing four inserted with the next codes,
# the user's row and the other program's setting untouched.
expect_same '1|StampaUbicMagazzinoPredefinito|"MSI01"|NULL
2|StampaUbicModoSceltaStampante|"driver"|NULL
3|StampaUbicDriverStampantePredefinito|"Zebra ZD420"|NULL
4|StampaUbicIpStampantePredefinito|"192.168.10.40"|NULL
5|StampaUbicPortaSocketPredefinita|"9100"|NULL
6|AggOutletBrenzalSitoUrl|"https://outlet.example.com/aggiorna"|NULL
7|AggOutletBrenzalSitoUtente|"brenzal"|NULL
8|AggOutletBrenzalSitoPasswordApplicazione|"s3greta"|NULL
9|StampaUbicMagazzinoPredefinito|"MAG07"|42
20|AltroProgrammaImpostazione|"non toccare"|NULL
21|AggOutletBrenzalIDApertura|""|NULL
22|AggOutletBrenzalMagazzino|""|NULL
23|AggOutletBrenzalSitoPaginaIdIta|""|NULL
24|AggOutletBrenzalSitoPaginaIdEn|""|NULL' "$(dump_tabx "$db")" "TABX after Esc"

step "a repair puts back removed files in the remembered folder"
rm "$install_folder/Corvella.exe" "$install_folder/licenses/GPL-3.0.txt"
# What "msiexec /fa" and the Repair of "Programs and Features" do; wine's msiexec
# implements /f for neither a product code nor a package, so through the properties.
msiexec /i "$(wine_path "$package")" REINSTALL=ALL REINSTALLMODE=amus
[ "$msiexec_status" -eq 0 ] || fail "the repair ended with status $msiexec_status: $(cat "$work/msiexec.log")"
expect_installed_folder
echo "Corvella.exe and licenses\\GPL-3.0.txt back in $installed_location"

step "a package of version $higher_version installs over it, in the remembered folder: one entry, the new version"
newer="$work/Corvella-$higher_version-x64.msi"
bash "$repo/scripts/windows/build-msi.sh" "$dist" "$higher_version" "$publisher" "$newer" >"$work/build-msi.log" 2>&1 \
  || fail "building the package of version $higher_version failed: $(cat "$work/build-msi.log")"
newer_product_code=$(msi_property "$newer" ProductCode)
[ "$(msi_property "$newer" UpgradeCode)" = "$upgrade_code" ] || fail "the newer package has another UpgradeCode"
[ "$newer_product_code" != "$product_code" ] || fail "the newer package has the same ProductCode"
msiexec /i "$(wine_path "$newer")"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /i of the newer package ended with status $msiexec_status: $(cat "$work/msiexec.log")"
read_entries
expect_same "$newer_product_code	$higher_version	$publisher	$installed_location" "$entries" \
  "the Corvella entries under the Uninstall key after the upgrade"
expect_installed_folder
echo "entry $newer_product_code, version $higher_version, in $installed_location"

step "the older package again: refused (a newer version is installed), nothing changes"
msiexec /i "$(wine_path "$package")"
# 1603, "fatal error during installation", of which a Unix status keeps the low byte.
[ "$msiexec_status" -eq $((1603 % 256)) ] \
  || fail "msiexec /i of the older package over the newer one ended with status $msiexec_status, expected 1603 % 256"
echo "msiexec /i refused it: status 1603"
read_entries
expect_same "$newer_product_code	$higher_version	$publisher	$installed_location" "$entries" \
  "the Corvella entries under the Uninstall key after the refused downgrade"
expect_installed_folder

step "msiexec /x of the installed product, quiet: nothing left"
msiexec /x "$newer_product_code"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /x ended with status $msiexec_status: $(cat "$work/msiexec.log")"
expect_nothing_installed

step "the newer package again without INSTALLDIR: the default folder, the removed one not found again"
expect_location "$default_location"
msiexec /i "$(wine_path "$newer")"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /i ended with status $msiexec_status: $(cat "$work/msiexec.log")"
read_entries
expect_same "$newer_product_code	$higher_version	$publisher	$installed_location" "$entries" \
  "the Corvella entries under the Uninstall key"
expect_installed_folder
echo "entry $newer_product_code, version $higher_version, in $installed_location"

step "a package of version $highest_version with INSTALLDIR=\"C:\\My Apps\\Corvella\": the program moves there"
newest="$work/Corvella-$highest_version-x64.msi"
bash "$repo/scripts/windows/build-msi.sh" "$dist" "$highest_version" "$publisher" "$newest" >"$work/build-msi.log" 2>&1 \
  || fail "building the package of version $highest_version failed: $(cat "$work/build-msi.log")"
newest_product_code=$(msi_property "$newest" ProductCode)
msiexec /i "$(wine_path "$newest")" "INSTALLDIR=${chosen_location%\\}"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /i of the newest package ended with status $msiexec_status: $(cat "$work/msiexec.log")"
expect_location "$chosen_location"
read_entries
expect_same "$newest_product_code	$highest_version	$publisher	$installed_location" "$entries" \
  "the Corvella entries under the Uninstall key after the move"
# The older version went from the folder it had remembered.
expect_installed_folder
echo "entry $newest_product_code, version $highest_version, in $installed_location"

step "msiexec /x of the package, quiet: nothing left"
msiexec /x "$(wine_path "$newest")"
[ "$msiexec_status" -eq 0 ] || fail "msiexec /x ended with status $msiexec_status: $(cat "$work/msiexec.log")"
expect_nothing_installed

passed=yes
step "all cases passed"
