#!/usr/bin/env bash
# Installs what the project needs, builds it and runs the whole test suite against
# private Firebird servers that the tests start and stop themselves.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/install-deps.sh"

# Every C++ file as .clang-format lays it out.
bash "$repo/scripts/check-format.sh"
# Each folder includes only the layers below it.
bash "$repo/scripts/check-layers.sh"

cmake -S "$repo" -B "$repo/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_WERROR=ON >/dev/null
cmake --build "$repo/build" -j "$(nproc)"
# Firebird 4.0 for the cases run against it too, from Debian trixie's packages in a
# chroot kept outside the work tree (made once per machine).
chroot_start=$SECONDS
bash "$repo/scripts/firebird4-chroot.sh" >/dev/null
echo "Firebird 4.0 chroot: $((SECONDS - chroot_start)) s"
ctest --test-dir "$repo/build" --output-on-failure

# --- The set-up touches only its own: demo.sh and cmake --install beside a service on 3050
bash "$repo/tests/setup/leaves_services_alone_test.sh" "$repo"

# --- The Debian package: built, checked with lintian, installed and run ------------
deb=$(bash "$repo/scripts/package.sh")
bash "$repo/tests/package/installed_package_test.sh" "$deb" "$repo"

# --- Sanitizers: the whole suite again, built with ASan and UBSan -------------------
sanitize="$repo/build-sanitize"
cmake -S "$repo" -B "$sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVELLA_SANITIZE=ON \
  -DCORVELLA_WERROR=ON >/dev/null
cmake --build "$sanitize" -j "$(nproc)"
# Every library, the program and every test must be compiled instrumented, not only
# linked with the runtime.
for flags in "$sanitize"/{ibx,common,commandline,storage,dialog,app,tests,bench}/CMakeFiles/*.dir/flags.make; do
  grep -q -- '-fsanitize=address,undefined' "$flags" \
    || { echo "built without the sanitizers: $flags" >&2; exit 1; }
done
# A sanitizer's report ends the process with 86, never with the program's own 1.
export UBSAN_OPTIONS="exitcode=86:halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo/tests/sanitizer-suppressions/lsan.supp"
# In these the leak check at exit meets the client library's threads as they end,
# and LeakSanitizer's own tracer (GCC 12's runtime) crashes on their dynamic TLS
# ("Tracer caught signal 11"; password_test once in sixteen runs); they keep the
# address and undefined-behaviour checks.
tracer_crashes='^(client_layer_test|client_layer_test_fb4|corvella_e2e|corvella_e2e_fb4|password_test|password_test_ascii_locale)$'
ASAN_OPTIONS="exitcode=86:detect_leaks=1" ctest --test-dir "$sanitize" --output-on-failure -E "$tracer_crashes"
ASAN_OPTIONS="exitcode=86:detect_leaks=0" ctest --test-dir "$sanitize" --output-on-failure -R "$tracer_crashes"

# --- Fuzzing: each libFuzzer target for a bounded time; a crash fails the run ------
fuzz="$repo/build-fuzz"
CC=clang CXX=clang++ cmake -S "$repo" -B "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVELLA_FUZZ=ON -DBUILD_TESTING=OFF -DCORVELLA_WERROR=ON >/dev/null
cmake --build "$fuzz" -j "$(nproc)" --target fuzz_command_line fuzz_windows1252 fuzz_named_parameters \
  fuzz_character_sets
ctest --test-dir "$fuzz" --output-on-failure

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
