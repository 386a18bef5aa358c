#!/usr/bin/env bash
# cmake --install --strip and its removal (cmake --build <build> --target uninstall):
#   - into a prefix that does not exist yet, installed twice: the program stripped, and
#     after the removal nothing is left, the prefix itself included;
#   - into a prefix with folders of its own (bin/, a hicolor folder holding another
#     icon): the removal leaves exactly what was there before, names each folder it
#     leaves, and keeps a folder the installation made once something else is in it.
# The build folder's own record of its last installation is put back afterwards.
#
#   install_removal_test.sh <build folder>
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <build folder>" >&2; exit 2; }
build=$(cd "$1" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d /tmp/corvella-install.XXXXXX)
mkdir "$work/saved"
for record in install_manifest.txt install_folders.txt; do
  [ ! -e "$build/$record" ] || cp -p "$build/$record" "$work/saved/"
done
cleanup() {
  rm -f "$build/install_manifest.txt" "$build/install_folders.txt"
  cp -pr "$work/saved/." "$build/"
  rm -rf "$work"
}
trap cleanup EXIT

install() { cmake --install "$build" --prefix "$1" --strip >"$work/install.log" || fail "cmake --install: $(cat "$work/install.log")"; }
remove() { cmake --build "$build" --target uninstall >"$work/removal.log" || fail "the removal: $(cat "$work/removal.log")"; }
tree() { (cd "$1" && find . | LC_ALL=C sort); }

step "a prefix that does not exist yet, installed twice, then removed"
fresh="$work/fresh/corvella"
install "$fresh"
install "$fresh"
[ -x "$fresh/bin/Corvella" ] || fail "no bin/Corvella"
readelf -S --wide "$fresh/bin/Corvella" | grep -q '\.debug_info' && fail "bin/Corvella is not stripped"
for file in share/man/man1/Corvella.1.gz share/corvella/tabx.sql share/doc/corvella/copyright \
            share/icons/hicolor/48x48/apps/corvella.png share/icons/hicolor/scalable/apps/corvella.svg; do
  [ -s "$fresh/$file" ] || fail "no $file"
done
remove
[ ! -e "$fresh" ] && [ ! -e "$work/fresh" ] || fail "left behind: $(find "$work/fresh")"
grep -q 'Left:' "$work/removal.log" && fail "it says it left: $(grep 'Left:' "$work/removal.log")"

step "a prefix with folders of its own"
shared="$work/shared"
mkdir -p "$shared/bin" "$shared/share/icons/hicolor/48x48/apps"
echo other >"$shared/share/icons/hicolor/48x48/apps/other.png"
tree "$shared" >"$work/before"
install "$shared"
echo other >"$shared/share/doc/other-notes"
remove
(cat "$work/before" && printf '%s\n' ./share/doc ./share/doc/other-notes) | LC_ALL=C sort >"$work/expected"
tree "$shared" >"$work/after"
diff "$work/expected" "$work/after" >/dev/null \
  || fail "not what was there before, and the other notes: $(diff "$work/expected" "$work/after")"
for line in "Left: $shared/bin (it was there before the installation)" \
            "Left: $shared/share/icons/hicolor/48x48/apps (it was there before the installation)" \
            "Left: $shared/share/doc (made by the installation, but it holds: other-notes)"; do
  grep -qxF -- "-- $line" "$work/removal.log" || fail "it does not say: $line ($(cat "$work/removal.log"))"
done
[ ! -e "$build/install_manifest.txt" ] || fail "the removal kept the manifest"
grep 'Left:' "$work/removal.log"
