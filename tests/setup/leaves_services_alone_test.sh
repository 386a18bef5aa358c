#!/usr/bin/env bash
# The set-up touches nothing it does not own. While a service listens on Firebird's
# own port 3050 (a stand-in started here, or the machine's own server when one
# listens there already), the README's first command, scripts/demo.sh (installing
# the packages, building, a private server, the program), and cmake --install from
# the build it made:
#   - leave that service running and listening on 3050 (nothing assumes the port);
#   - never ask the service manager for anything: service, systemctl, invoke-rc.d and
#     start-stop-daemon are stand-ins here that record a call and do not carry it out,
#     unless it comes from a package's maintainer script under dpkg (policy-rc.d
#     governs those during the install);
#   - install the program with its manual page, schema, licence and notices;
#   - leave the Firebird server package as it was when the machine had it (its
#     version, boot links and configuration), and disabled at boot when they
#     installed it themselves (tests/setup/server_package_test.sh makes
#     sure of that case on a fresh system every run).
#
#   leaves_services_alone_test.sh <repository root>
#
# Needs root (or sudo) like scripts/install-deps.sh. Everything it starts is stopped
# by pid on every way out; every wait is a bounded poll.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <repository root>" >&2; exit 2; }
repo=$(cd "$1" && pwd)
source "$repo/scripts/lib/processes.sh"
source "$repo/tests/setup/server_state.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d /tmp/corvella-services.XXXXXX)
stand_in_pid=
demo_pid=
cleanup() {
  local status=$?
  set +e
  [ -z "$demo_pid" ] || { kill -TERM "$demo_pid" 2>/dev/null; wait "$demo_pid" 2>/dev/null; }
  [ -z "$stand_in_pid" ] || stop_pid "$stand_in_pid"
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

listeners_on_3050() { ss -ltnpH 'sport = :3050' | grep -o 'pid=[0-9]*' | cut -d= -f2 | sort -u; }


step "a service on port 3050"
if [ -n "$(ss -ltnH 'sport = :3050')" ]; then
  service_pids=$(listeners_on_3050)
  [ -n "$service_pids" ] || fail "something listens on 3050 but ss names no process (not root?)"
  echo "the machine's own: pid $(echo $service_pids)"
else
  python3 -c '
import socket
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 3050))
server.listen(8)
while True:
    server.accept()[0].close()
' &
  stand_in_pid=$!
  for _ in $(seq 100); do
    [ "$(listeners_on_3050)" = "$stand_in_pid" ] && break
    running "$stand_in_pid" || fail "the stand-in could not listen on 3050"
    sleep 0.1
  done
  [ "$(listeners_on_3050)" = "$stand_in_pid" ] || fail "the stand-in does not listen on 3050 after 10 s"
  service_pids=$stand_in_pid
  echo "a stand-in: pid $stand_in_pid"
fi

# The service manager's tools, as stand-ins ahead of the real ones on PATH.
mkdir "$work/bin"
cat >"$work/bin/service-manager" <<SHIM
#!/usr/bin/env bash
name=\$(basename "\$0")
pid=\$PPID
while [ "\$pid" -gt 1 ]; do
  if [ "\$(cat "/proc/\$pid/comm" 2>/dev/null)" = dpkg ]; then
    PATH=\${PATH#"$work/bin:"} exec "\$name" "\$@"
  fi
  pid=\$(awk '{print \$4}' "/proc/\$pid/stat" 2>/dev/null || echo 1)
done
echo "\$name \$* (from: \$(tr '\\0' ' ' <"/proc/\$PPID/cmdline"))" >>"$work/calls"
SHIM
chmod +x "$work/bin/service-manager"
for tool in service systemctl invoke-rc.d start-stop-daemon; do
  ln -s service-manager "$work/bin/$tool"
done
: >"$work/calls"

server_installed_before=0
if server_installed; then server_installed_before=1; fi
server_state >"$work/server-before"

step "scripts/demo.sh, without a display (a private Xvfb, a screenshot, \"Annulla e Chiudi\")"
rm -f "$repo/build/demo.png"
env -u DISPLAY PATH="$work/bin:$PATH" bash "$repo/scripts/demo.sh" &
demo_pid=$!
status=0
wait "$demo_pid" || status=$?
demo_pid=
[ "$status" -eq 0 ] || fail "scripts/demo.sh ended with status $status"
[ -s "$repo/build/demo.png" ] || fail "scripts/demo.sh left no build/demo.png"

step "cmake --install from the build scripts/demo.sh made"
PATH="$work/bin:$PATH" cmake --install "$repo/build" --prefix "$work/prefix" >"$work/install.log" \
  || fail "cmake --install failed: $(cat "$work/install.log")"
for file in bin/Corvella share/man/man1/Corvella.1.gz share/corvella/tabx.sql share/doc/corvella/copyright \
            share/doc/corvella/changelog.gz share/doc/corvella/THIRD-PARTY-NOTICES \
            share/applications/corvella.desktop; do
  [ -s "$work/prefix/$file" ] || fail "cmake --install put no $file"
done
desktop-file-validate "$work/prefix/share/applications/corvella.desktop" \
  || fail "desktop-file-validate rejects the desktop entry cmake --install put"

step "the service on 3050 is still there, and no one asked the service manager"
for pid in $service_pids; do
  running "$pid" || fail "the service on 3050 (pid $pid) was stopped"
done
[ "$(listeners_on_3050)" = "$(echo "$service_pids" | sort -u)" ] \
  || fail "3050 is no longer held by the same processes: $(listeners_on_3050 | tr '\n' ' ')"
if [ -n "$stand_in_pid" ]; then
  python3 -c 'import socket; socket.create_connection(("127.0.0.1", 3050), 10).close()' \
    || fail "the stand-in on 3050 no longer takes connections"
fi
[ ! -s "$work/calls" ] || fail "the set-up asked the service manager: $(cat "$work/calls")"

if [ "$server_installed_before" = 1 ]; then
  step "the Firebird server package the machine had is untouched"
  server_state >"$work/server-after"
  diff "$work/server-before" "$work/server-after" >&2 || fail "the set-up changed the server package (above)"
else
  step "the Firebird server package the set-up installed is left disabled"
  server_installed || fail "the set-up did not install firebird3.0-server"
  enabled=$(server_boot_starts)
  [ -z "$enabled" ] || fail "firebird3.0 is started at boot by: $enabled"
fi

step "services left alone"
