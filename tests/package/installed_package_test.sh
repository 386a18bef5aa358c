#!/usr/bin/env bash
# Package test: checks what the Debian package declares and holds, runs lintian on
# it, installs it on this machine with apt-get, then drives the installed
# /usr/bin/Corvella through the end-to-end cases (private Firebird server, Xvfb).
# The package is removed again at the end unless it was installed before.
#
#   installed_package_test.sh <corvella_*.deb> <repository root>
#
# Needs root (or sudo) for apt-get, like scripts/install-deps.sh.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <corvella_*.deb> <repository root>" >&2; exit 2; }
deb=$(readlink -f "$1")
repo=$(cd "$2" && pwd)
[ -f "$deb" ] || { echo "no package at $1" >&2; exit 2; }
for tool in dpkg-deb lintian apt-get desktop-file-validate cmake; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d /tmp/corvella-package.XXXXXX)

installed_before=0
[ "$(dpkg-query -W -f '${Status}' corvella 2>/dev/null || true)" = "install ok installed" ] && installed_before=1
cleanup() {
  local status=$?
  set +e
  rm -rf "$work"
  if [ "$installed_before" = 0 ] && dpkg-query -W corvella >/dev/null 2>&1; then
    $SUDO apt-get remove -y -qq -o DPkg::Lock::Timeout=300 corvella >/dev/null
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Fails unless the comma-separated field $2 of the package names package $3.
field_names() {
  local value
  value=$(dpkg-deb -f "$deb" "$1")
  tr ',' '\n' <<<"$value" | sed 's/^ *//; s/ .*//' | grep -qx "$2" \
    || fail "$1 does not name $2: $value"
}

step "control fields"
dpkg-deb -f "$deb" Package Version Architecture Maintainer Section Priority Depends Recommends
[ "$(dpkg-deb -f "$deb" Package)" = corvella ] || fail "the package is not named corvella"
# The client library is opened at run time and Qt's X11 plugin and Italian texts are
# loaded the same way: only an explicit declaration brings them. The Qt libraries
# come from the scan.
for needed in libfbclient2 qt6-qpa-plugins qt6-translations-l10n libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
  field_names Depends "$needed"
done
field_names Recommends fonts-cantarell

step "contents"
contents=$(dpkg-deb -c "$deb" | awk '{print $1, $NF}')
for entry in "-rwxr-xr-x ./usr/bin/Corvella" "-rw-r--r-- ./usr/share/man/man1/Corvella.1.gz" \
             "-rw-r--r-- ./usr/share/corvella/tabx.sql" "-rw-r--r-- ./usr/share/doc/corvella/copyright" \
             "-rw-r--r-- ./usr/share/doc/corvella/THIRD-PARTY-NOTICES" \
             "-rw-r--r-- ./usr/share/doc/corvella/changelog.gz" \
             "-rw-r--r-- ./usr/share/applications/corvella.desktop"; do
  grep -qxF -- "$entry" <<<"$contents" || fail "the package lacks $entry"
done
# The icon in the hicolor theme: every fixed size a desktop asks for, and the drawing.
for size in 16 22 24 32 48 64 128 256; do
  entry="-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/corvella.png"
  grep -qxF -- "$entry" <<<"$contents" || fail "the package lacks $entry"
done
grep -qxF -- "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/corvella.svg" <<<"$contents" \
  || fail "the package lacks the scalable icon"

step "lintian, pedantic"
# Every tag down to the pedantic ones fails the test, unless the package overrides it
# in its overrides file; there each override follows a comment that gives its reason.
lintian --pedantic --display-info --fail-on error,warning,info,pedantic "$deb" \
  || fail "lintian reports the tags above"
dpkg-deb -x "$deb" "$work/contents"
overrides="$work/contents/usr/share/lintian/overrides/corvella"
if [ -f "$overrides" ]; then
  unexplained=$(awk '/^[[:space:]]*#/ { reason = 1; next }
                     /^[[:space:]]*$/ { reason = 0; next }
                     !reason { print "line " NR ": " $0 }
                     { reason = 0 }' "$overrides")
  [ -z "$unexplained" ] || fail "lintian overrides without a comment giving the reason: $unexplained"
fi

step "the Maintainer field: CORVELLA_PACKAGE_CONTACT, a placeholder by default"
# contact given to the configure | the Maintainer it must give the package and changelog
for case in '|Corvella maintainers <corvella@example.org>' \
            'Ufficio IT <it@example.com>|Ufficio IT <it@example.com>'; do
  IFS='|' read -r given expected <<<"$case"
  rm -rf "$work/contact"
  cmake -S "$repo" -B "$work/contact" -DBUILD_TESTING=OFF ${given:+"-DCORVELLA_PACKAGE_CONTACT=$given"} \
    >"$work/configure.log" 2>&1 || fail "configuring with the contact '$given' failed: $(cat "$work/configure.log")"
  grep -qxF "set(CPACK_PACKAGE_CONTACT \"$expected\")" "$work/contact/CPackConfig.cmake" \
    || fail "configured with '$given', the package's Maintainer is not $expected"
  grep -q "^ -- $expected  " "$work/contact/changelog" \
    || fail "configured with '$given', the changelog's entries are not signed by $expected"
done

step "apt-get install"
# Waits for the package database should another apt run hold it.
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$deb" >/dev/null
[ -x /usr/bin/Corvella ] || fail "no /usr/bin/Corvella after the install"
cmp -s /usr/share/corvella/tabx.sql "$repo/sql/tabx.sql" || fail "the installed schema differs from sql/tabx.sql"
cmp -s /usr/share/icons/hicolor/scalable/apps/corvella.svg "$repo/packaging/icons/corvella.svg" \
  || fail "the installed scalable icon differs from packaging/icons/corvella.svg"
desktop-file-validate /usr/share/applications/corvella.desktop \
  || fail "desktop-file-validate rejects the installed desktop entry"
cmp -s /usr/share/applications/corvella.desktop "$repo/packaging/corvella.desktop" \
  || fail "the installed desktop entry differs from packaging/corvella.desktop"
for size in 16 256; do
  [ "$(file -b /usr/share/icons/hicolor/${size}x${size}/apps/corvella.png | cut -d, -f2)" = " $size x $size" ] \
    || fail "the installed ${size}x${size} icon is $(file -b /usr/share/icons/hicolor/${size}x${size}/apps/corvella.png)"
done
gzip -dc /usr/share/man/man1/Corvella.1.gz | cmp -s - "$repo/docs/Corvella.1" \
  || fail "the installed manual page differs from docs/Corvella.1"
cmp -s /usr/share/doc/corvella/THIRD-PARTY-NOTICES "$repo/THIRD-PARTY-NOTICES" \
  || fail "the installed notices differ from THIRD-PARTY-NOTICES"
# The changelog, made from CHANGELOG.md: its newest entry is the package's version
# (lintian above checks its form and dates).
newest=$(gzip -dc /usr/share/doc/corvella/changelog.gz | head -n1)
[ "$newest" = "corvella ($(dpkg-deb -f "$deb" Version)) unstable; urgency=medium" ] \
  || fail "the changelog's newest entry is not the package's version: $newest"

step "the installed program: dialog, Esc saves twelve settings, no argument reports and ends with 1"
bash "$repo/tests/e2e/corvella_e2e.sh" /usr/bin/Corvella "$repo"

step "package test passed"
