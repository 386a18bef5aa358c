#!/usr/bin/env bash
# The Firebird 3 client for 64-bit Windows that ships beside Corvella.exe: leaves
#   <folder>/fbclient/fbclient.dll, IPLicense.txt, IDPLicense.txt
# (the DLL's two licences; whoever ships the DLL ships them beside it). It takes
# firebird3.0.11-fbclient-mingw64.tar.xz from the cache folder (../shared/windows
# beside the repository) when the archive is there and matches its SHA256SUMS entry;
# otherwise it builds the DLL from Debian's firebird3.0 and libtommath sources with
# Debian's mingw-w64 (scripts/windows/fbclient.mk; about 5 minutes on two cores),
# in <folder>/fbclient-source. scripts/windows/build.sh calls it.
#
#   build-fbclient.sh [--from-source] [--cache <folder>] [--jobs <n>] <folder>
#     --from-source   build from source even when the cached archive matches
#     --cache         where the archive and SHA256SUMS are looked for
#     --jobs          parallel compilations (default: the number of processors)
# Run as root when packages are missing (it installs them).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here="$repo/scripts/windows"
cache="$repo/../shared/windows"
from_source=
jobs=$(nproc)
usage="usage: $0 [--from-source] [--cache <folder>] [--jobs <n>] <folder>"
while [ $# -gt 0 ]; do
  case "$1" in
    --from-source) from_source=1; shift ;;
    --cache) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; cache=$2; shift 2 ;;
    --jobs) [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }; jobs=$2; shift 2 ;;
    -*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
mkdir -p "$1"
folder=$(cd "$1" && pwd)
client="$folder/fbclient"

firebird_version=3.0.11.33637.ds4-2+deb12u1
tommath_version=1.2.0-6+deb12u1
archive=firebird3.0.11-fbclient-mingw64.tar.xz
shipped=(fbclient.dll IPLicense.txt IDPLicense.txt)
source "$repo/scripts/lib/debian.sh"
source "$repo/scripts/lib/processes.sh"

cached_archive_matches() {
  [ -f "$cache/$archive" ] && [ -f "$cache/SHA256SUMS" ] \
    && (cd "$cache" && grep " $archive\$" SHA256SUMS | sha256sum --check --status)
}

complete() {
  local file
  for file in "${shipped[@]}"; do [ -f "$client/$file" ] || return 1; done
}

if [ -z "$from_source" ] && complete; then
  echo "Firebird client: $client (already there)"
  exit 0
fi
rm -rf "$client"

if [ -z "$from_source" ] && cached_archive_matches; then
  echo "Firebird client: unpacking the cached $archive"
  rm -rf "$client.partial" && mkdir -p "$client.partial"
  tar -xJf "$cache/$archive" -C "$client.partial"
  mv "$client.partial/fbclient-3.0.11-mingw64" "$client" && rmdir "$client.partial"
  complete || { echo "$archive lacks one of ${shipped[*]}" >&2; exit 1; }
  exit 0
fi

if [ -n "$from_source" ]; then
  echo "Firebird client: building firebird3.0 $firebird_version from source (asked for)"
else
  echo "Firebird client: no matching $archive in $cache; building firebird3.0 $firebird_version from source"
fi

# --- packages ---------------------------------------------------------------------
packages=(
  # the cross compilers (posix threads) and binutils, mingw's headers and zlib.h
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  # gpre_boot.exe, which turns yvalve's .epp files into C++, runs under wine
  wine64
  # ICU's header-only unicode/utf8.h (no ICU library is linked)
  libicu-dev
  # cloop and btyacc, built natively; apt-get source and dpkg-source -x
  gcc g++ make dpkg-dev xz-utils
)
install_packages "${packages[@]}"

# --- the sources, through a private apt state: the machine's own lists stay as they are
work="$folder/fbclient-source"
mkdir -p "$work"
firebird="$work/firebird"
tommath="$work/libtommath"
if [ ! -d "$firebird" ] || [ ! -d "$tommath" ]; then
  rm -rf "$firebird" "$tommath"
  private_apt "$work" update -qq
  (cd "$work" && private_apt "$work" source --download-only -qq \
     "firebird3.0=$firebird_version" "libtommath=$tommath_version")
  # dpkg-source applies Debian's patches, as Debian's own build does.
  dpkg-source -x "$work/firebird3.0_$firebird_version.dsc" "$firebird" >"$work/dpkg-source.log" 2>&1
  dpkg-source -x "$work/libtommath_$tommath_version.dsc" "$tommath" >>"$work/dpkg-source.log" 2>&1

  # The one source change: Debian's startup patch makes the server's listener signal
  # its parent with the POSIX-only kill(..., SIGUSR1), in a file the client shares.
  inet="$firebird/src/remote/inet.cpp"
  perl -0pi -e 's{(\tchar \*parent_pid;\n\tif \(parent_pid = getenv\("FB_SIGNAL_PROCESS"\)\)\n\t\{\n\t\tkill\(atoi\(parent_pid\), SIGUSR1\);\n\t\}\n)}{#ifndef WIN_NT\n$1#endif\n}' "$inet"
  grep -q -B1 $'^\tchar \\*parent_pid;' "$inet" && grep -B1 $'^\tchar \\*parent_pid;' "$inet" | grep -q '^#ifndef WIN_NT$' \
    || { echo "the change to src/remote/inet.cpp did not apply" >&2; exit 1; }
fi

# --- the build: gpre_boot.exe runs under wine, in a prefix and wineserver of our own
build="$work/build"
mkdir -p "$build"
export WINEPREFIX="$work/wine-prefix"
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver_pid=
stop_wine() {
  if [ -n "$wineserver_pid" ]; then
    "$WINESERVER" -k >/dev/null 2>&1 || true
    stop_pid "$wineserver_pid" || true
    wait "$wineserver_pid" 2>/dev/null || true
    wineserver_pid=
  fi
}
trap stop_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
mkdir -p "$WINEPREFIX"
"$WINESERVER" --foreground --persistent >"$work/wineserver.log" 2>&1 &
wineserver_pid=$!

make -f "$here/fbclient.mk" -j "$jobs" FB="$firebird" TOMMATH="$tommath" OUT="$build" \
  WINELOADER="$WINELOADER" >"$work/build.log" 2>&1 \
  || { tail -n 40 "$work/build.log" >&2; echo "the build failed; the whole log is $work/build.log" >&2; exit 1; }
stop_wine

rm -rf "$client.partial" && mkdir -p "$client.partial"
x86_64-w64-mingw32-strip --strip-unneeded -o "$client.partial/fbclient.dll" "$build/fbclient.dll"
cp "$firebird/builds/install/misc/IPLicense.txt" "$firebird/builds/install/misc/IDPLicense.txt" "$client.partial/"
mv "$client.partial" "$client"
echo "Firebird client: built $client/fbclient.dll"
