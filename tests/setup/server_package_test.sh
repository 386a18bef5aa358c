#!/usr/bin/env bash
# The set-up and the machine's Firebird server package, in a fresh minimal Debian 12
# each time (a chroot without systemd, as debootstrap makes it, copied anew from a
# cached one for each case):
#   - new: scripts/install-deps.sh installs firebird3.0-server and leaves it
#     installed but disabled: nothing runs, no systemd .wants link and no sysvinit
#     start link starts it at boot, and deb-systemd-helper keeps it so on upgrades;
#     and there, where / is no mount point, the Firebird 4.0 runner says what it needs
#     before it makes or starts anything;
#   - own: firebird3.0-server was installed (and enabled) before; install-deps.sh
#     leaves its version, boot links and configuration exactly as they were.
#
#   server_package_test.sh <repository root>
#
# Needs root (or sudo) and the network: debootstrap the first time (about 30 s and
# 210 MB in /var/cache/corvella/bookworm-minbase), apt-get each run. Each copy and
# its mounts live in a mount namespace of this test's own, so they end with it.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <repository root>" >&2; exit 2; }
repo=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || exec sudo bash "${BASH_SOURCE[0]}" "$@"
source "$repo/scripts/lib/debian.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

cache=/var/cache/corvella/bookworm-minbase
work=$(mktemp -d /tmp/corvella-server-package.XXXXXX)
root=
# Whatever a copy left running (a server started in spite of all) is this test's own.
stop_left_in_copy() {
  local process left=
  for process in /proc/[0-9]*; do
    if [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ]; then
      left+=" ${process#/proc/} ($(cat "$process/comm" 2>/dev/null))"
      kill -KILL "${process#/proc/}" 2>/dev/null || true
    fi
  done
  printf '%s' "$left"
}
cleanup() {
  local status=$?
  set +e
  [ -z "$root" ] || stop_left_in_copy >/dev/null
  rm -rf --one-file-system "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

step "a minimal Debian 12 (cached in $cache)"
mkdir -p "$(dirname "$cache")"
(
  flock 9
  if [ ! -f "$cache/corvella-ready" ]; then
    rm -rf --one-file-system "$cache"
    install_packages debootstrap
    mirror=$(host_mirror)
    debootstrap --variant=minbase bookworm "$cache" "${mirror:-http://deb.debian.org/debian}" \
      >"$cache.log" 2>&1 || fail "debootstrap failed; see $cache.log"
    # ss and ps, which the Firebird runner asks for before anything else.
    chroot "$cache" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      iproute2 procps >>"$cache.log" 2>&1 || fail "apt-get in the chroot failed; see $cache.log"
    chroot "$cache" apt-get clean
    touch "$cache/corvella-ready"
    rm -f "$cache.log"
  fi
) 9>"$cache.lock"

for case in new own; do
  step "case $case"
  root="$work/$case"
  cp -a "$cache" "$root"
  mkdir -p "$root/corvella/tests"
  cp -a "$repo/scripts" "$root/corvella/"
  cp -a "$repo/tests/setup" "$root/corvella/tests/"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # shellcheck disable=SC2016 # expanded by the inner shell
  unshare --mount --propagation private -- sh -c 'mount -t proc proc "$1/proc" && cd "$1" && shift && exec chroot . "$@"' \
    sh "$root" bash /corvella/tests/setup/server_package_in_chroot.sh "$case" >"$work/$case.report" 2>&1 \
    || fail "case $case: $(cat "$work/$case.report")"
  left=$(stop_left_in_copy)
  [ -z "$left" ] || echo "left running:$left" >>"$work/$case.report"
  [ ! -s "$work/$case.report" ] || fail "case $case:"$'\n'"$(cat "$work/$case.report")"
  rm -rf --one-file-system "$root"
  root=
done
echo "a server the set-up installs is left disabled; the machine's own is left as it was"
