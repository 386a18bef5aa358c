#!/usr/bin/env bash
# Builds Corvella for 64-bit Windows on Debian 12: the cross Qt (from the cache
# beside the repository when its checksum matches, otherwise from Debian's qt6-base
# source), then Corvella.exe and the test programs that run under wine, then
#   build-windows/dist/Corvella/             Corvella.exe with every DLL it loads, the
#                                            Firebird client (build-fbclient.sh), and the
#                                            licences and notices of all of them
#   build-windows/Corvella-windows-x86_64.zip
#   build-windows/Corvella-<version>-x64.msi  the same folder as a Windows Installer package
# The programs and DLLs of the folder, and the package, are signed when a certificate
# is named in the environment (scripts/windows/sign.sh says how).
# Run as root (it installs its packages); a few minutes with the cache, half an
# hour more without it.
#   build.sh --cross-qt-at-hand   only says (by its status) whether the cross Qt is
#                                 there or in the cache, so no half-hour build looms
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
here="$repo/scripts/windows"
out="$repo/build-windows"
qt="$out/qt6-mingw"
build="$out/build"
dist="$out/dist/Corvella"
zip="$out/Corvella-windows-x86_64.zip"
toolchain="$repo/cmake/mingw-w64-x86_64.cmake"

qt_version=6.4.2
qt_source_version=6.4.2+dfsg-10
cache="$repo/../shared/windows"
archive=qt$qt_version-mingw64-qtbase.tar.xz

# The cache when it is there and its checksum matches; otherwise Debian's source.
cached_archive_matches() {
  [ -f "$cache/$archive" ] && [ -f "$cache/SHA256SUMS" ] \
    && (cd "$cache" && grep " $archive\$" SHA256SUMS | sha256sum --check --status)
}

if [ "${1:-}" = --cross-qt-at-hand ]; then
  [ -x "$qt/bin/qt-cmake" ] || cached_archive_matches
  exit
fi
[ $# -eq 0 ] || { echo "usage: $0 [--cross-qt-at-hand]" >&2; exit 2; }

# --- packages ---------------------------------------------------------------------
packages=(
  # the cross compiler (posix threads: Qt needs them) and the tools to inspect DLLs
  g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64
  # the host Qt: moc, rcc and uic of the same version as the cross Qt; and Qt's Italian
  # texts, which are the same file on every platform
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  # ibase.h, which the Windows build shares with Linux
  firebird-dev
  cmake ninja-build xz-utils zip
  # the cross Qt from source: apt-get source and dpkg-source -x
  dpkg-dev
  # the tests under wine: 64-bit wine on a private Xvfb, driven with xdotool, the
  # reports read through the clipboard
  wine wine64 xvfb xdotool xclip
  # the MSI package: wixl and wixl-heat build it, msiinfo reads it back
  wixl msitools
  # the icon: rsvg-convert renders the drawing, icotool makes the .ico, wrestool takes
  # it back out of Corvella.exe for the MSI package
  librsvg2-bin icoutils
  # signing when a certificate is given (sign.sh); the test makes a throwaway one
  osslsigncode openssl
)
source "$repo/scripts/lib/debian.sh"
install_packages "${packages[@]}"
host_qt=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case "$host_qt" in
  "$qt_version"+*) ;;
  *) echo "the host Qt tools are $host_qt; the cross Qt is $qt_version and both must be equal" >&2; exit 1 ;;
esac

# --- the cross Qt ---------------------------------------------------------------
if [ -x "$qt/bin/qt-cmake" ]; then
  echo "cross Qt: $qt (already there)"
elif cached_archive_matches; then
  echo "cross Qt: unpacking the cached $archive"
  mkdir -p "$out"
  rm -rf "$qt.partial" && mkdir -p "$qt.partial"
  tar -xJf "$cache/$archive" -C "$qt.partial"
  mv "$qt.partial/qt6-mingw" "$qt" && rmdir "$qt.partial"
else
  echo "cross Qt: no matching cache in $cache; building qt6-base $qt_source_version from source"
  bash "$here/build-qt.sh" "$qt_source_version" "$toolchain" "$out/qt-source" "$qt"
fi

# --- Corvella.exe and the test programs ------------------------------------------
# The windows preset names these folders and the toolchain: the cross Qt's (what
# qt-cmake would pass), chained to the mingw-w64 one.
(cd "$repo" && cmake --preset windows >/dev/null && cmake --build --preset windows -j "$(nproc)")

# --- dist/Corvella and the zip -----------------------------------------------------
# There is no windeployqt: the DLLs are those the program imports, and those they
# import in turn, found in Qt's and the mingw runtime's folders; Windows' own DLLs
# are not shipped.
gcc_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
pthread_runtime=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")
search=("$qt/bin" "$gcc_runtime" "$pthread_runtime")

imports_of() {
  x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'
}

rm -rf "$dist" "$zip"
mkdir -p "$dist/platforms" "$dist/styles"
cp "$build/app/Corvella.exe" "$dist/"
cp "$qt/plugins/platforms/qwindows.dll" "$dist/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dist/styles/"
pending=("$dist/Corvella.exe" "$dist/platforms/qwindows.dll" "$dist/styles/qwindowsvistastyle.dll")
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -e "$dist/$dll" ] && continue
    for folder in "${search[@]}"; do
      if [ -f "$folder/$dll" ]; then
        cp "$folder/$dll" "$dist/"
        pending+=("$dist/$dll")
        break
      fi
    done
  done < <(imports_of "$file")
done
# Qt's own texts in Italian, beside the program, which loads them from there
# (app/QtTranslationWindows.cpp); qtbase_it.qm loads no other catalogue.
cp /usr/share/qt6/translations/qtbase_it.qm "$dist/"
# The runtime's DLLs come unstripped; Qt's were stripped when it was built.
for dll in "$dist"/lib*.dll; do
  x86_64-w64-mingw32-strip --strip-unneeded "$dll"
done
# The Firebird client beside the program, with its two licences: the zip runs on a
# machine without a Firebird installation.
bash "$here/build-fbclient.sh" "$out"
cp "$out/fbclient/fbclient.dll" "$out/fbclient/IPLicense.txt" "$out/fbclient/IDPLicense.txt" "$dist/"
# Corvella's licence and the notices of what ships beside it, with the licence texts
# they name: the GPL and LGPL from Debian's common licences, and the copyright files
# of the Debian packages whose sources the DLLs were built from (the host's Qt is the
# same qt6-base source as the cross Qt; the runtime DLLs are those packages' own).
cp "$repo/LICENSE" "$dist/LICENSE.txt"
cp "$repo/THIRD-PARTY-NOTICES" "$dist/THIRD-PARTY-NOTICES.txt"
mkdir -p "$dist/licenses"
while read -r name source; do
  [ -f "$source" ] || { echo "missing $source, the licence text of $name" >&2; exit 1; }
  cp "$source" "$dist/licenses/$name"
done <<LICENCES
GPL-3.0.txt /usr/share/common-licenses/GPL-3
LGPL-3.0.txt /usr/share/common-licenses/LGPL-3
Qt-copyright.txt /usr/share/doc/libqt6core6/copyright
Qt-translations-copyright.txt /usr/share/doc/qt6-translations-l10n/copyright
GCC-runtime-copyright.txt /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright
mingw-w64-copyright.txt /usr/share/doc/mingw-w64-x86-64-dev/copyright
LICENCES

# Every program and DLL of the folder, before the zip and the package take them in.
bash "$here/sign.sh" "$dist"
(cd "$out/dist" && zip -q -r -X "$zip" Corvella)

echo "built $zip ($(du -k "$zip" | cut -f1) KiB):"
(cd "$out/dist" && find Corvella -type f | sort)

# --- the MSI package ---------------------------------------------------------------
# Every file of dist/Corvella/, installed per machine into Program Files\Corvella\
# (packaging/windows/Corvella.wxs); the version and publisher as CMake has them.
{ read -r version; read -r publisher; read -r msi_name; } <"$build/windows-package.txt"
msi="$out/$msi_name"
rm -f "$out"/Corvella-*-x64.msi
bash "$here/build-msi.sh" "$dist" "$version" "$publisher" "$msi"
bash "$here/sign.sh" "$msi"
echo "built $msi ($(du -k "$msi" | cut -f1) KiB)"
