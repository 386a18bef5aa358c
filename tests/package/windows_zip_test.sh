#!/usr/bin/env bash
# The Windows zip as a user unpacks it: it holds exactly the laid-out Corvella folder,
# with Corvella's licence, the third-party notices and the licence texts they name;
# Qt's Italian texts beside the program; and the notices name every DLL and
# translation that ships, so one added to the folder without its notice fails here.
#
#   windows_zip_test.sh <Corvella-windows-x86_64.zip> <Corvella folder>
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <zip> <Corvella folder>" >&2; exit 2; }
zip=$(readlink -f "$1")
dist=$(readlink -f "$2")
[ -f "$zip" ] || { echo "no zip at $1" >&2; exit 2; }
[ -d "$dist" ] || { echo "no folder at $2" >&2; exit 2; }

fail() { echo "FAIL: $*" >&2; exit 1; }

# The zip's files (not its folders), as paths inside the Corvella folder.
zipped=$(python3 -c 'import sys, zipfile
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if not name.endswith("/"): print(name)' "$zip" | sed -n 's|^Corvella/||p' | LC_ALL=C sort)
laid_out=$(cd "$dist" && find . -type f -printf '%P\n' | LC_ALL=C sort)
[ "$zipped" = "$laid_out" ] || fail "the zip and $dist differ: $(diff <(echo "$zipped") <(echo "$laid_out"))"

for notice in LICENSE.txt THIRD-PARTY-NOTICES.txt IPLicense.txt IDPLicense.txt licenses/GPL-3.0.txt \
              licenses/LGPL-3.0.txt licenses/Qt-copyright.txt licenses/Qt-translations-copyright.txt \
              licenses/GCC-runtime-copyright.txt licenses/mingw-w64-copyright.txt; do
  grep -qxF "$notice" <<<"$zipped" || fail "the zip lacks Corvella/$notice"
  [ -s "$dist/$notice" ] || fail "Corvella/$notice is empty"
done
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$dist/licenses/LGPL-3.0.txt" || fail "licenses/LGPL-3.0.txt is not the LGPL"
grep -q 'GCC RUNTIME LIBRARY EXCEPTION' "$dist/licenses/GCC-runtime-copyright.txt" \
  || fail "licenses/GCC-runtime-copyright.txt lacks the GCC Runtime Library Exception"
grep -q 'MIT License' "$dist/LICENSE.txt" || fail "LICENSE.txt is not Corvella's MIT licence"

# Qt's Italian texts, which the program loads from its own folder.
grep -qxF qtbase_it.qm <<<"$zipped" || fail "the zip lacks Corvella/qtbase_it.qm"
while read -r shipped; do
  grep -qF "$(basename "$shipped")" "$dist/THIRD-PARTY-NOTICES.txt" \
    || fail "THIRD-PARTY-NOTICES.txt does not name $shipped"
done < <(grep -i '\.\(dll\|qm\)$' <<<"$zipped")
echo "the zip holds the $(grep -c . <<<"$zipped") files of $dist, the notices name its" \
  "$(grep -ci '\.dll$' <<<"$zipped") DLLs and $(grep -ci '\.qm$' <<<"$zipped") translation"
