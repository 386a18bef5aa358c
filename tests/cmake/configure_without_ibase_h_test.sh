#!/usr/bin/env bash
# Without ibase.h the configure stops at once and names the Debian package that brings
# it, rather than failing later in the compiler. The header is hidden from CMake's
# search by ignoring the folders it could be found in.
#
#   configure_without_ibase_h_test.sh <repository root> <folder of ibase.h>
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 <repository root> <folder of ibase.h>" >&2; exit 2; }
repo=$1
work=$(mktemp -d /tmp/corvella-no-ibase.XXXXXX)
trap 'rm -rf "$work"' EXIT

status=0
cmake -S "$repo" -B "$work/build" -DCMAKE_IGNORE_PREFIX_PATH='/;/usr;/usr/local' \
  -DCMAKE_IGNORE_PATH="$2;/usr/include;/usr/include/firebird;/usr/local/include" >"$work/log" 2>&1 || status=$?
[ "$status" -ne 0 ] || { echo "FAIL: the configure went through without ibase.h" >&2; exit 1; }
# The first error is the one about ibase.h, and it names the package.
error=$(sed -n '/^CMake Error/,/^$/{p;/^$/q}' "$work/log" | sed -n '2,$p' | tr -s ' \n' ' ')
case $error in
  *"ibase.h, the Firebird client's C header, was not found."*"apt-get install firebird-dev"*) ;;
  *) echo "FAIL: the configure's first error does not name firebird-dev:" >&2; cat "$work/log" >&2; exit 1 ;;
esac
echo "the configure stops with:$error"
