#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the program's own sources, in parallel, against the
# compile commands of a build folder (default: build/, the test preset's). Fails on
# any finding.
#
#   tidy.sh [build folder]
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$repo/build}
[ -f "$build/compile_commands.json" ] \
  || { echo "no $build/compile_commands.json: configure with a preset first (cmake --preset test)" >&2; exit 1; }
# The files of the program's layers, not the tests, benchmark, fuzzers or Qt's
# generated code.
sources="^$(printf '%s' "$repo" | sed 's/[][\.*^$+?(){}|]/\\&/g')/(app|commandline|common|dialog|ibx|storage)/[^/]+\.cpp\$"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$sources" \
  >"$build/clang-tidy.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" \
    | grep -v -e '^[0-9]* warnings generated\.$' -e '^clang-tidy-[0-9]* ' >&2
  echo "clang-tidy found the above (the whole output: $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: no finding in $(grep -c '^clang-tidy' "$build/clang-tidy.log") files of the program"
