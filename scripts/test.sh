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

# Each build through its preset (CMakePresets.json), in the folder it names.
cd "$repo"
cmake --preset test >/dev/null
cmake --build --preset test -j "$(nproc)"
# clang-tidy over the program's sources (.clang-tidy) against the build's compile commands.
tidy_start=$SECONDS
bash "$repo/scripts/tidy.sh"
echo "clang-tidy: $((SECONDS - tidy_start)) s"
# Firebird 4.0 for the cases run against it too, from Debian trixie's packages in a
# chroot kept outside the work tree (made once per machine).
chroot_start=$SECONDS
bash "$repo/scripts/firebird4-chroot.sh" >/dev/null
echo "Firebird 4.0 chroot: $((SECONDS - chroot_start)) s"
ctest --preset test

# --- The set-up touches only its own: demo.sh and cmake --install beside a service on 3050
bash "$repo/tests/setup/leaves_services_alone_test.sh" "$repo"
# --- The server package: left disabled when the set-up installs it, else untouched (chroots)
bash "$repo/tests/setup/server_package_test.sh" "$repo"

# --- The Debian package: the tools package.sh installs; built, lintian, installed and run ---
bash "$repo/tests/package/package_tools_test.sh" "$repo"
deb=$(bash "$repo/scripts/package.sh")
bash "$repo/tests/package/installed_package_test.sh" "$deb" "$repo"

# --- Sanitizers: the whole suite again, built with ASan and UBSan -------------------
sanitize="$repo/build-sanitize"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j "$(nproc)"
# Every library, the program and every test must be compiled instrumented, not only
# linked with the runtime.
for flags in "$sanitize"/{ibx,common,commandline,storage,dialog,app,tests,bench}/CMakeFiles/*.dir/flags.make; do
  grep -q -- '-fsanitize=address,undefined' "$flags" \
    || { echo "built without the sanitizers: $flags" >&2; exit 1; }
done
# A sanitizer's report ends the process with 86, never with the program's own 1 (the
# presets set ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS so). In the tests of the
# second preset the leak check at exit meets the client library's threads as they
# end, and LeakSanitizer's own tracer (GCC 12's runtime) crashes on their dynamic TLS
# ("Tracer caught signal 11"; password_test once in sixteen runs); they keep the
# address and undefined-behaviour checks.
ctest --preset sanitize
ctest --preset sanitize-no-leak-check

# --- Fuzzing: each libFuzzer target for a bounded time; a crash fails the run ------
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
ctest --preset fuzz

# --- Windows: Corvella.exe cross-built, its no-server tests and the program under wine
# Only when the cross Qt is at hand (the cached archive beside the repository, or an
# earlier build of it): building Qt from source takes half an hour.
if bash "$repo/scripts/windows/build.sh" --cross-qt-at-hand; then
  windows_start=$SECONDS
  bash "$repo/scripts/windows/build.sh"
  ctest --preset windows
  echo "Windows build and wine tests: $((SECONDS - windows_start)) s"
else
  echo "Skipped the Windows build and the wine tests: no cross Qt at hand (the archive in"
  echo "../shared/windows/ is missing or its checksum differs). Run them with"
  echo "  bash scripts/windows/build.sh && ctest --test-dir build-windows/build"
  echo "(without the archive the script builds Qt from Debian's source first, about 30 minutes)."
fi
