# The Firebird server package as a machine's service manager knows it. Sourced, not run.

# Prints its version and state, every file by which systemd or sysvinit starts it
# (links with their targets, modes and times) and its configuration's checksums.
server_state() {
  local folder
  dpkg-query -W -f '${Package} ${Version} ${Status}\n' firebird3.0-server 2>/dev/null || true
  for folder in /etc/systemd/system /etc/rc?.d /etc/init.d /var/lib/systemd/deb-systemd-helper-enabled \
                /var/lib/systemd/deb-systemd-helper-masked /etc/firebird; do
    [ ! -d "$folder" ] || find "$folder" -name '*firebird*' -printf '%p %y %l %m %u %T@ %C@\n'
  done | sort
  [ ! -d /etc/firebird ] || find /etc/firebird -type f -exec sha256sum {} + | sort
}

server_installed() { dpkg-query -W -f '${Status}' firebird3.0-server 2>/dev/null | grep -q 'install ok installed'; }

# Prints what would start firebird3.0 at boot: a link in a systemd .wants folder, a
# sysvinit start link, or deb-systemd-helper's record that an upgrade enables it again.
server_boot_starts() {
  ls -d /etc/systemd/system/*.wants/firebird3.0.service /etc/rc[2-5].d/S[0-9][0-9]firebird3.0 2>/dev/null || true
  # What the package asks when it is upgraded: whether to enable the service again.
  if DPKG_MAINTSCRIPT_PACKAGE=firebird3.0-server deb-systemd-helper --quiet was-enabled firebird3.0.service \
     2>/dev/null; then
    echo "deb-systemd-helper: enabled again by an upgrade"
  fi
}
