#!/usr/bin/env bash
# Builds Corvella's benchmark in Release and runs it: the dialog's load and save
# steps, time to ready and peak memory, each against a floor written directly on
# the InterBase C API, then load and save on a million rows of users. The program
# starts and stops its own private Firebird server. Prints the table that
# docs/performance.md shows. Takes about five minutes on two cores. An argument is
# the bench's own: "interruption" or "round-trips" runs only those figures.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$repo/scripts/install-deps.sh"
# The round trips are counted on Firebird 4.0 too: its chroot made before the clock runs.
bash "$repo/scripts/firebird4-chroot.sh" >/dev/null
# A build folder of its own (the bench preset): the test build is RelWithDebInfo.
cd "$repo"
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"

bench_pid=
stop_bench() {
  # The bench turns TERM into an orderly end that stops its server and children.
  if [ -n "$bench_pid" ]; then
    kill -TERM "$bench_pid" 2>/dev/null || true
    wait "$bench_pid" 2>/dev/null || true
  fi
}
trap stop_bench EXIT
trap 'exit 130' INT TERM HUP

QT_QPA_PLATFORM=offscreen "$repo/build-bench/bench/corvella_bench" "$@" &
bench_pid=$!
status=0
wait "$bench_pid" || status=$?
bench_pid=
exit "$status"
