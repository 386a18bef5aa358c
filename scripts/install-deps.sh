#!/usr/bin/env bash
# Installs every Debian/Ubuntu package Corvella needs to build, test and run
# its demo/benchmarks. Idempotent: apt-get skips what is already installed.
#
#   install-deps.sh [package...]   only those packages, in the same way (default: all below)
set -euo pipefail

PACKAGES=(
  # build
  cmake make g++ clang libclang-rt-14-dev
  # the formatting check of the test command; man and groff for the manual page's
  clang-format man-db groff-base
  qt6-base-dev
  # Qt's own texts (the edit boxes' menu, standard buttons) in Italian: qtbase_it.qm,
  # which the program loads, the Debian package depends on and the Windows build ships
  qt6-translations-l10n
  # rsvg-convert renders the icon's drawing into the sizes the build needs
  librsvg2-bin
  # the test command's clang-tidy run over the program's sources (run-clang-tidy)
  clang-tidy
  # Firebird 3: client library + headers, server + isql-fb for the private
  # test server (scripts/firebird-server.sh)
  libfbclient2 firebird-dev firebird3.0-server firebird3.0-utils
  # used by scripts/firebird-server.sh: ss (iproute2), ps (procps)
  iproute2 procps
  # GUI tests / screenshots under a virtual X server
  xvfb xdotool x11-utils imagemagick
  # the end-to-end test puts a text on the clipboard and reads an edit box's back
  xclip
  # the end-to-end test presses the close box (a WM_DELETE_WINDOW message, as a
  # window manager sends it) with python3-xlib; a font so text renders
  python3-xlib fonts-dejavu-core
  # the window's application id under Wayland: a headless weston, Qt's Wayland plugin
  weston qt6-wayland
  # the accessibility test listens as a screen reader does: a private session bus
  # (dbus-daemon, dbus-send), the AT-SPI bus launcher and registry, pyatspi
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  # the dialog asks for "Segoe UI"; once this is installed, fontconfig maps that name
  # to Cantarell, whose widths are within about 1 % of it on the dialog's texts
  fonts-cantarell
  # the Debian package: dpkg-shlibdeps and file for CPack's shared-library scan,
  # lintian to check the result (scripts/package.sh, tests/package/); strace to see
  # that package.sh installs every program it runs
  dpkg-dev file lintian strace
  # desktop-file-validate checks the desktop entry the package installs
  desktop-file-utils
)
[ $# -eq 0 ] || PACKAGES=("$@")

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

# firebird3.0-server's postinst would start the system service on port 3050 and
# enable it at boot. We never use it (tests run private servers on free loopback
# ports), so service starts are forbidden during the install with a policy-rc.d
# (exit 101 = "action forbidden"), unless the machine already has one (Docker images
# do), and a server package installed here is left disabled afterwards. One that was
# installed before is the machine's own and is left as it is: nothing here stops,
# starts or reconfigures it.
source "$(dirname "${BASH_SOURCE[0]}")/lib/services.sh"
# The server packages among those installed, with their services.
declare -A SERVICES=([firebird3.0-server]=firebird3.0)
installing=()
for package in "${PACKAGES[@]}"; do
  if [ -z "${SERVICES[$package]:-}" ] || [ -n "$(packages_not_installed "$package")" ]; then
    installing+=("$package")
  fi
done
POLICY=/usr/sbin/policy-rc.d
own_policy=0
if [ ! -e "$POLICY" ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$POLICY" >/dev/null
  $SUDO chmod 755 "$POLICY"
  own_policy=1
fi
cleanup() { if [ "$own_policy" = 1 ]; then $SUDO rm -f "$POLICY"; fi; }
trap cleanup EXIT

# Another apt run (an unattended upgrade, a second build) may hold the lock for a
# while: wait for it rather than fail.
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${installing[@]}" >/dev/null
for package in "${installing[@]}"; do
  if [ -n "${SERVICES[$package]:-}" ]; then leave_disabled "${SERVICES[$package]}"; fi
done
