# The services of the server packages the set-up installs. Sourced, not run.

# Prints those of the packages $@ that are not installed now.
packages_not_installed() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}

# Leaves service $1 of a package that was just installed as its administrator's
# "systemctl disable" would, systemd or not: nothing starts it at boot. Under systemd
# its links in the .wants and .requires folders go (deb-systemd-helper, finding them
# gone, keeps it so through upgrades); under sysvinit its start links become stop
# links. Only files change: the service manager is asked for nothing, and nothing is
# started or stopped.
leave_disabled() {
  local service=$1 sudo='' link
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  for link in /etc/systemd/system/*.wants/"$service.service" /etc/systemd/system/*.requires/"$service.service"; do
    if [ -L "$link" ]; then $sudo rm -f "$link"; fi
  done
  if [ -x "/etc/init.d/$service" ]; then
    # The systemd side is done above; update-rc.d would hand it to systemctl.
    $sudo env _SKIP_SYSTEMD_NATIVE=1 update-rc.d "$service" disable >/dev/null
  fi
}
