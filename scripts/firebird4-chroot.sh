#!/usr/bin/env bash
# Makes a Debian trixie chroot that holds Firebird 4.0's server and tools from Debian's
# own packages, for the private 4.0 servers of the tests and the benchmark
# (scripts/firebird-server.sh with FB_SERVER_VERSION=4.0). Reuses a finished one; a
# folder left half-made by an interrupted run is made again. Prints the chroot's folder.
#
#   firebird4-chroot.sh
#
# The folder is $CORVELLA_FIREBIRD4_CHROOT, else /var/cache/corvella/firebird4-trixie.
# Needs root (or sudo, as scripts/install-deps.sh); about two minutes and 340 MB the
# first time.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib/debian.sh"
source "$here/lib/firebird4.sh"

die() { echo "firebird4-chroot.sh: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || exec sudo --preserve-env=CORVELLA_FIREBIRD4_CHROOT bash "${BASH_SOURCE[0]}" "$@"

# Said before anything is made, and before any test runs (scripts/test.sh makes the
# chroot first): a chroot that no server could run in is of no use.
firebird4_check_private_mounts || die "no Firebird 4.0 server can run on this machine (above)"

folder=$(firebird4_chroot)
case $folder in /?*) ;; *) die "the chroot's folder must be an absolute path: $folder" ;; esac
stamp=$(firebird4_stamp "$folder")
proc_mounted=

# What is mounted at or below the folder (left by a run killed outright), deepest first.
mounts_below() { awk -v f="$1" '$5 == f || index($5, f "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r; }

cleanup() {
  local status=$?
  set +e
  if [ -n "$proc_mounted" ]; then umount "$folder/proc"; fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$(dirname "$folder")"
# One maker at a time; a second caller waits and then finds the chroot finished.
exec 9>"$folder.lock"
flock 9
if [ -f "$stamp" ]; then
  printf '%s\n' "$folder"
  exit 0
fi

if [ -e "$folder" ]; then
  echo "firebird4-chroot.sh: making $folder again: an earlier run did not finish it" >&2
  mounts_below "$folder" | while read -r point; do umount "$point" || true; done
  [ -z "$(mounts_below "$folder")" ] || die "something is still mounted below $folder; unmount it first"
  rm -rf --one-file-system "$folder"
fi

install_packages debootstrap
mirror=$(host_mirror)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
echo "firebird4-chroot.sh: debootstrap trixie from $mirror into $folder" >&2
debootstrap --variant=minbase trixie "$folder" "$mirror" >"$folder.log" 2>&1 \
  || die "debootstrap failed; see $folder.log"

# No service starts inside: the package would start a server on port 3050.
printf '#!/bin/sh\nexit 101\n' >"$folder/usr/sbin/policy-rc.d"
chmod 755 "$folder/usr/sbin/policy-rc.d"
# A suite frozen in a snapshot mirror has a Release file past its date.
printf 'Acquire::Check-Valid-Until "false";\n' >"$folder/etc/apt/apt.conf.d/99corvella"

# The package's firebird user with the ids of the machine's own (made by
# firebird3.0-server), when they are free in the chroot: the files of a 4.0 server's
# run then belong to firebird on the machine too, not to whoever has its ids here.
if ids=$(getent passwd firebird | cut -d: -f3,4) && [ -n "$ids" ] \
   && ! chroot "$folder" getent passwd "${ids%%:*}" >/dev/null \
   && ! chroot "$folder" getent group "${ids##*:}" >/dev/null; then
  chroot "$folder" groupadd --system --gid "${ids##*:}" firebird
  chroot "$folder" useradd --system --uid "${ids%%:*}" --gid firebird --home-dir /var/lib/firebird \
    --shell /usr/sbin/nologin --comment "Firebird Database Administator" firebird
fi

mount -t proc proc "$folder/proc"
proc_mounted=1
chroot "$folder" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >>"$folder.log" 2>&1 \
  || die "apt-get update in the chroot failed; see $folder.log"
chroot "$folder" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  firebird4.0-server firebird4.0-utils >>"$folder.log" 2>&1 \
  || die "installing firebird4.0-server in the chroot failed; see $folder.log"
chroot "$folder" apt-get clean
umount "$folder/proc"
proc_mounted=

chroot "$folder" dpkg-query -W -f '${Version}\n' firebird4.0-server >"$stamp.new"
mv "$stamp.new" "$stamp"
rm -f "$folder.log"
printf '%s\n' "$folder"
