#!/usr/bin/env bash
# Builds qtbase for 64-bit Windows from Debian's own source package with Debian's
# mingw-w64, and installs it into <prefix> (scripts/windows/build.sh calls it when no
# cached archive matches). About 30 minutes on two cores.
#   build-qt.sh <source version> <toolchain file> <work folder> <prefix>
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 <source version> <toolchain file> <work folder> <prefix>" >&2; exit 2; }
version=$1
toolchain=$(readlink -f "$2")
work=$3
prefix=$4

mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../lib/debian.sh"

# --- the source, through a private apt state: the machine's own lists stay as they are
source="$work/qtbase"
if [ ! -d "$source" ]; then
  private_apt "$work" update -qq
  (cd "$work" && private_apt "$work" source --download-only "qt6-base=$version")
  # dpkg-source applies Debian's patches, as Debian's own build does.
  dpkg-source -x "$work/qt6-base_$version.dsc" "$source"

  # The +dfsg source lacks src/3rdparty/wintab: build the windows platform plugin's
  # WinTab part only when that header is there. QTabletEvent and WM_POINTER pen input
  # stay; only the old WinTab driver interface goes.
  windows_plugin="$source/src/plugins/platforms/windows"
  perl -0pi -e 's{CONDITION QT_FEATURE_tabletevent\n(\s*SOURCES\n\s*qwindowstabletsupport\.cpp qwindowstabletsupport\.h\n\s*INCLUDE_DIRECTORIES\n\s*\$\{QtBase_SOURCE_DIR\}/src/3rdparty/wintab\n)}{CONDITION QT_FEATURE_tabletevent AND EXISTS "\${QtBase_SOURCE_DIR}/src/3rdparty/wintab/wintab.h"\n$1    DEFINES\n        QT_WINDOWS_WINTAB\n}' \
    "$windows_plugin/CMakeLists.txt"
  sed -i 's/^#if QT_CONFIG(tabletevent)$/#if QT_CONFIG(tabletevent) \&\& defined(QT_WINDOWS_WINTAB)/' \
    "$windows_plugin/qwindowscontext.cpp"
  perl -0pi -e 's{#if QT_CONFIG\(tabletevent\)\n(#  include "qwindowstabletsupport\.h")}{#if QT_CONFIG(tabletevent) && defined(QT_WINDOWS_WINTAB)\n$1}' \
    "$windows_plugin/qwindowspointerhandler.cpp"
  for patched in CMakeLists.txt qwindowscontext.cpp qwindowspointerhandler.cpp; do
    grep -q QT_WINDOWS_WINTAB "$windows_plugin/$patched" \
      || { echo "the WinTab change did not apply to $patched" >&2; exit 1; }
  done
fi

# --- configure, build, install -------------------------------------------------------
# -no-feature-direct2d would break the plugin's link (QWindowsDirectWriteFontDatabase):
# only direct2d1_1 goes. Debian's cross.patch turns androiddeployqt on in cross builds.
qt_build="$work/build"
mkdir -p "$qt_build"
(cd "$qt_build" && "$source/configure" -prefix "$(readlink -m "$prefix")" \
  -release -shared -xplatform win32-g++ -qt-host-path /usr \
  -nomake examples -nomake tests \
  -no-opengl -no-dbus -no-icu -no-zstd -no-pkg-config -no-glib \
  -qt-zlib -qt-pcre -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-doubleconversion \
  -no-feature-sql -no-feature-printsupport -no-feature-concurrent -no-feature-xml \
  -no-feature-androiddeployqt -no-feature-direct2d1_1 -no-feature-vulkan \
  -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
cmake --build "$qt_build" -j "$(nproc)"
cmake --install "$qt_build"
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
