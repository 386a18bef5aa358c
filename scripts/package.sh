#!/usr/bin/env bash
# Builds the Debian package in build-package/ and prints its path. The program is
# compiled with Debian's hardening flags (dpkg-buildflags) and stripped.
#
#   package.sh [build folder]      default: <repository>/build-package
#
# The Maintainer field: CORVELLA_PACKAGE_CONTACT="Name <address>" in the environment,
# kept in the build folder's cache; until given, a placeholder.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build-package}

# What the build and CPack need: the compiler and Qt (whose CMake files ask
# pkg-config), ibase.h, rsvg-convert for the icon's sizes, gzip for the manual page
# and changelog, dpkg-buildflags and dpkg-shlibdeps (dpkg-dev), and file for CPack's
# shared-library scan. tests/package/package_tools_test.sh checks that nothing else
# is used.
source "$repo/scripts/lib/debian.sh"
install_packages cmake make g++ qt6-base-dev pkgconf firebird-dev librsvg2-bin gzip dpkg-dev file >&2

# Debian's flags carry the preprocessor's own (_FORTIFY_SOURCE) separately; +all adds
# immediate binding (bindnow) to the default hardening.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake --preset package -S "$repo" -B "$build" \
  ${CORVELLA_PACKAGE_CONTACT:+"-DCORVELLA_PACKAGE_CONTACT=$CORVELLA_PACKAGE_CONTACT"} \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
# Progress and errors to the error output: the standard output is only the path.
cmake --build "$build" -j "$(nproc)" >&2
rm -f "$build"/corvella_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$build"/corvella_*.deb
