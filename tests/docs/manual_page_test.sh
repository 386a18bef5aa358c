#!/usr/bin/env bash
# The manual page as man shows it on an 80-column terminal, in the C locale (ASCII)
# and in a UTF-8 one: groff gives no warning, no line is wider than 80 columns, and
# the program's texts keep their ellipsis (three full stops where ASCII has none).
#
#   manual_page_test.sh <manual page>
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <manual page>" >&2; exit 2; }
page=$(readlink -f "$1")
for tool in man groff; do
  command -v "$tool" >/dev/null || { echo "missing $tool (man-db, groff-base)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# locale | groff's device for it | how the ellipsis of "in corso…" shows
for case in 'C|ascii|in corso...' 'C.UTF-8|utf8|in corso…'; do
  IFS='|' read -r locale device ellipsis <<<"$case"
  LC_ALL=$locale MANWIDTH=80 man --warnings=w -l "$page" >"$work/page" 2>"$work/warnings" \
    || fail "$locale: man failed: $(cat "$work/warnings")"
  [ ! -s "$work/warnings" ] || fail "$locale: man warns: $(cat "$work/warnings")"
  LC_ALL=$locale groff -ww -mandoc -T"$device" -z "$page" 2>"$work/warnings" \
    || fail "$locale: groff -T$device failed"
  [ ! -s "$work/warnings" ] || fail "$locale: groff -T$device warns: $(cat "$work/warnings")"
  # Columns, not bytes: a UTF-8 quotation mark takes one.
  wide=$(LC_ALL=C.UTF-8 python3 -c '
import sys
for number, line in enumerate(open(sys.argv[1], encoding="utf-8"), 1):
    if len(line.rstrip("\n")) > 80:
        print(f"line {number}, {len(line.rstrip())} columns: {line.rstrip()}")
' "$work/page")
  [ -z "$wide" ] || fail "$locale: wider than 80 columns:"$'\n'"$wide"
  # The two quoted texts that end in an ellipsis; a line break may fall inside them.
  count=$(tr '\n' ' ' <"$work/page" | tr -s ' ' | { grep -oF "$ellipsis (" || true; } | wc -l)
  [ "$count" -eq 2 ] || fail "$locale: \"$ellipsis\" shows $count times, not 2"
done

[ "$failures" -eq 0 ] || exit 1
echo "the manual page renders cleanly within 80 columns in the C and UTF-8 locales"
