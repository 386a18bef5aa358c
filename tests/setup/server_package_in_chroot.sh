#!/usr/bin/env bash
# Run inside a fresh minimal Debian 12 by server_package_test.sh, which copied the
# repository's scripts/ and tests/setup/ to /corvella. Prints one line for each thing
# found wrong, nothing when all is well.
#
#   server_package_in_chroot.sh new   the set-up installs firebird3.0-server
#   server_package_in_chroot.sh own   the machine's own is installed (and enabled) first
set -euo pipefail
source /corvella/tests/setup/server_state.sh

case $1 in
  new) ;;
  own)
    # As its administrator installs it: enabled at boot (the start itself is kept off
    # here, as nothing may run in the chroot after the test).
    printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
    chmod 755 /usr/sbin/policy-rc.d
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends firebird3.0-server \
      >/dev/null 2>&1
    rm /usr/sbin/policy-rc.d
    [ -n "$(server_boot_starts)" ] || echo "the administrator's firebird3.0-server is not enabled at boot"
    server_state >/tmp/before
    ;;
  *) echo "usage: $0 new|own" >&2; exit 2 ;;
esac

bash /corvella/scripts/install-deps.sh firebird3.0-server >/tmp/install-deps.log 2>&1 \
  || echo "install-deps.sh failed: $(tail -n 5 /tmp/install-deps.log)"
server_installed || echo "firebird3.0-server is not installed"
case $1 in
  new) server_boot_starts | sed 's/^/starts at boot: /' ;;
  own) server_state | diff /tmp/before - | sed 's/^/changed: /' || true ;;
esac

if [ "$1" = new ]; then
  # Here / is no mount point: the Firebird 4.0 runner says so and makes nothing.
  bash /corvella/scripts/firebird4-chroot.sh >/dev/null 2>/tmp/chroot.err && echo "firebird4-chroot.sh made a chroot"
  [ ! -e /var/cache/corvella/firebird4-trixie ] || echo "firebird4-chroot.sh began a chroot"
  FB_SERVER_VERSION=4.0 bash /corvella/scripts/firebird-server.sh start /tmp/fb4 >/dev/null 2>/tmp/server.err \
    && echo "firebird-server.sh started a 4.0 server"
  for name in chroot server; do
    grep -q "/ is not a mount point" "/tmp/$name.err" || echo "$name: no plain reason: $(cat "/tmp/$name.err")"
  done
fi
