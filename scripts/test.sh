#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the whole test suite against
# private Firebird servers that the tests start and stop themselves.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/install-deps.sh"

cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j "$(nproc)"
ctest --test-dir "$repo/build" --output-on-failure

# --- Sanitizers: the whole suite again, built with ASan and UBSan -------------------
sanitize="$repo/build-sanitize"
cmake -S "$repo" -B "$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_SANITIZE=ON >/dev/null
cmake --build "$sanitize" -j "$(nproc)"
# Every library, the program and every test must be compiled instrumented, not only
# linked with the runtime.
for flags in "$sanitize"/{ibx,dialog,app,tests}/CMakeFiles/*.dir/flags.make; do
  grep -q -- '-fsanitize=address,undefined' "$flags" \
    || { echo "built without the sanitizers: $flags" >&2; exit 1; }
done
# A sanitizer's report ends the process with 86, never with the program's own 1.
ASAN_OPTIONS="exitcode=86:detect_leaks=1" \
UBSAN_OPTIONS="exitcode=86:halt_on_error=1:print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$repo/tests/sanitizer-suppressions/lsan.supp" \
  ctest --test-dir "$sanitize" --output-on-failure

# --- Fuzzing: each libFuzzer target for a bounded time; a crash fails the run ------
fuzz="$repo/build-fuzz"
CC=clang CXX=clang++ cmake -S "$repo" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVELLA_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
targets=(command_line windows1252 named_parameters)
cmake --build "$fuzz" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p "$fuzz/artifacts"
for target in "${targets[@]}"; do
  # New inputs go to the build folder; the committed seeds are only read.
  corpus="$fuzz/corpus/$target"
  mkdir -p "$corpus"
  dictionary=()
  [ -f "$repo/fuzz/$target.dict" ] && dictionary=(-dict="$repo/fuzz/$target.dict")
  log="$fuzz/$target.log"
  if ! "$fuzz/fuzz/fuzz_$target" -max_total_time=20 -timeout=10 "${dictionary[@]}" \
       -artifact_prefix="$fuzz/artifacts/$target-" "$corpus" "$repo/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz_$target failed; the input is in $fuzz/artifacts/" >&2
    exit 1
  fi
  echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log"), no failure"
done

# --- Windows: Corvella.exe cross-built, its no-server tests and the program under wine
# Only when the cross Qt is at hand (the cached archive beside the repository, or an
# earlier build of it): building Qt from source takes half an hour.
if bash "$repo/scripts/windows/build.sh" --cross-qt-at-hand; then
  windows_start=$SECONDS
  bash "$repo/scripts/windows/build.sh"
  ctest --test-dir "$repo/build-windows/build" --output-on-failure
  echo "Windows build and wine tests: $((SECONDS - windows_start)) s"
else
  echo "Skipped the Windows build and the wine tests: no cross Qt at hand (the archive in"
  echo "../shared/windows/ is missing or its checksum differs). Run them with"
  echo "  bash scripts/windows/build.sh && ctest --test-dir build-windows/build"
  echo "(without the archive the script builds Qt from Debian's source first, about 30 minutes)."
fi
