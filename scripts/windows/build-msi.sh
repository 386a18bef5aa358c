#!/usr/bin/env bash
# Builds the Windows Installer package of Corvella with wixl (Debian's msitools) from
# packaging/windows/Corvella.wxs and the files of a laid-out Corvella folder:
#   build-msi.sh <Corvella folder> <version> <publisher> <output.msi>
# Every file of the folder goes in: the list is harvested from the folder itself with
# wixl-heat, so a file added to the folder needs no change here. The ProductCode is
# derived from the UpgradeCode and the version (a name-based UUID, version 5), so a
# given version always has the same one and a new version a new one. The entry's icon
# in "Programs and Features" is taken out of Corvella.exe itself (wrestool).
# scripts/windows/build.sh calls it; the wine test calls it again for a higher version.
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 <Corvella folder> <version> <publisher> <output.msi>" >&2; exit 2; }
dist=$(readlink -f "$1")
version=$2
publisher=$3
output=$(readlink -f "$(dirname "$4")")/$(basename "$4")
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source_wxs="$repo/packaging/windows/Corvella.wxs"

[ -f "$dist/Corvella.exe" ] || { echo "no Corvella.exe in $dist" >&2; exit 2; }
# Windows Installer reads major.minor.build, at most 255.255.65535.
if ! [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -gt 255 ] \
   || [ "${BASH_REMATCH[2]}" -gt 255 ] || [ "${BASH_REMATCH[3]}" -gt 65535 ]; then
  echo "not a Windows Installer version (major.minor.build, at most 255.255.65535): $version" >&2
  exit 2
fi
for tool in wixl wixl-heat msiinfo sha1sum wrestool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/windows/build.sh installs it)" >&2; exit 2; }
done

upgrade_code=$(sed -n 's/.*UpgradeCode="\([0-9A-F-]*\)".*/\1/p' "$source_wxs")
[[ $upgrade_code =~ ^[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}$ ]] \
  || { echo "no UpgradeCode found in $source_wxs" >&2; exit 1; }

# RFC 4122 version 5: SHA-1 of the namespace's 16 bytes (the UpgradeCode) and the
# name (the version), cut to 16 bytes, with the version and variant bits set.
name_based_uuid() {
  local namespace=${1//-/} bytes='' hex index
  for ((index = 0; index < 32; index += 2)); do bytes+="\\x${namespace:index:2}"; done
  hex=$( { printf '%b' "$bytes"; printf '%s' "$2"; } | sha1sum | cut -c1-32)
  hex=${hex:0:12}5${hex:13:3}$(printf '%x' $(((0x${hex:16:1} & 0x3) | 0x8)))${hex:17:15}
  printf '%s-%s-%s-%s-%s' "${hex:0:8}" "${hex:8:4}" "${hex:12:4}" "${hex:16:4}" "${hex:20:12}" | tr a-f A-F
}
product_code=$(name_based_uuid "$upgrade_code" "$version")

work=$(mktemp -d /tmp/corvella-msi.XXXXXX)
trap 'rm -rf "$work"' EXIT

# One component per file, each file its component's key path; folders as in dist.
(cd "$dist" && find . -type f -printf '%P\n' | LC_ALL=C sort) >"$work/files"
sed 's|^|Corvella/|' "$work/files" \
  | wixl-heat --prefix Corvella/ --directory-ref INSTALLDIR --component-group CorvellaFiles \
      --var var.SourceDir --win64 >"$work/Files.wxs"

# The program's icon group (resource type 14) as an .ico file.
wrestool --extract --type=14 "$dist/Corvella.exe" >"$work/corvella.ico"
[ -s "$work/corvella.ico" ] || { echo "Corvella.exe in $dist holds no icon" >&2; exit 1; }

# wixl looks for the files relative to the folder it runs in.
ln -s "$dist" "$work/Corvella"
rm -f "$output"
(cd "$work" && wixl --arch x64 -D Version="$version" -D ProductCode="$product_code" -D Publisher="$publisher" \
  -D SourceDir=Corvella -D IconFile=corvella.ico -D Win64=yes -o "$output" "$source_wxs" Files.wxs)

# Nothing missed: the package's File table names as many files as the folder holds.
packaged=$(msiinfo export "$output" File | tail -n +4 | grep -c .)
expected=$(grep -c . "$work/files")
[ "$packaged" -eq "$expected" ] \
  || { echo "the package holds $packaged files, the folder $expected" >&2; exit 1; }
echo "$output: Corvella $version, ProductCode {$product_code}, UpgradeCode {$upgrade_code}, $packaged files"
