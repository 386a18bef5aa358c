#!/usr/bin/env bash
# Private Firebird SuperServer on 127.0.0.1 for tests, the demo and benchmarks:
# the machine's Firebird 3.0, or with FB_SERVER_VERSION=4.0 Debian trixie's
# Firebird 4.0 in the chroot scripts/firebird4-chroot.sh makes (made at the first
# start), with 4.0's own defaults for login and wire encryption (Srp256, required).
# Never touches the system service (/etc/firebird, port 3050).
#
#   firebird-server.sh start     <folder>                 start a new server, write <folder>/server.env;
#                                                         FB_LOGIN=legacy: the old login only (below)
#   firebird-server.sh create-db <folder> <dbfile> [sql]  create a database (dialect 3, or FB_SQL_DIALECT;
#                                                         default charset NONE, or FB_DEFAULT_CHARSET; 8K pages)
#   firebird-server.sh sql       <folder> <dbfile> [sql]  run an SQL file (default stdin) as SYSDBA, bail on error
#   firebird-server.sh restart   <folder>                 (re)start on the same port/password/databases
#   firebird-server.sh stop      <folder>                 stop the server (TERM, after 10 s KILL)
#
# server.env holds FB_PORT, FB_PID, FB_PASSWORD, FB_SERVER (127.0.0.1/<port>),
# FB_ROOT, FB_WATCHDOG_PID, FB_SERVER_VERSION (3.0 or 4.0) and FB_CHROOT (4.0's
# chroot, else empty). A 4.0 server sees the folder at the same path, so database
# paths in it are the same for the server as for this machine's tools. If
# FB_WATCH_PID is set when starting, a watchdog stops the server once that process
# is gone (a test killed by a timeout or a crash must not leave a server behind).
#
# FB_LOGIN=legacy starts a 3.0 server as older installations run it: the old login
# only (Legacy_Auth and its user manager), no wire encryption, its security database
# made from Firebird's own security.sql. Its users are made with "using plugin
# Legacy_UserManager"; the old login reads the first 8 characters of a password.
set -euo pipefail

SELF=$(readlink -f "${BASH_SOURCE[0]}")
# The server and isql in a UTF-8 locale whatever the caller's, so that both read a
# database path with accents as UTF-8.
export LC_ALL=C.UTF-8
unset LOCPATH
LEGACY_SECURITY_SQL=/usr/share/firebird/3.0/security.sql

die() { echo "firebird-server.sh: $*" >&2; exit 1; }
command -v ss >/dev/null || die "ss (iproute2) is missing"

# The server's version and where its files are: sets VERSION, CHROOT (empty for
# the machine's own 3.0), SYS_ROOT (the packaged root, as the server sees it),
# SECURITY_DB, SERVER_LOG (Firebird's own log, which Debian's builds always
# write to their shared log folder), FB_BIN and ISQL (the programs themselves:
# trixie's /usr/sbin/firebird and isql-fb are wrappers that set FIREBIRD to the
# packaged root).  choose_version <3.0|4.0> [chroot]
choose_version() {
  VERSION=$1
  CHROOT=
  FB_BIN=/usr/sbin/firebird
  ISQL=isql-fb
  case $VERSION in
    3.0) ;;
    4.0)
      firebird4_check_private_mounts || die "a Firebird 4.0 server cannot run on this machine (above)"
      CHROOT=${2:-$(bash "$(dirname "$SELF")/firebird4-chroot.sh")} || die "no Firebird 4.0 chroot"
      FB_BIN=/usr/lib/firebird/4.0/bin/firebird
      ISQL=/usr/lib/firebird/4.0/bin/isql-fb
      ;;
    *) die "FB_SERVER_VERSION must be 3.0 or 4.0, not '$VERSION'" ;;
  esac
  SYS_ROOT=
  local d
  for d in "$CHROOT"/usr/lib/*/firebird/"$VERSION"; do
    if [ -d "$d" ]; then SYS_ROOT=${d#"$CHROOT"}; break; fi
  done
  [ -n "$SYS_ROOT" ] || die "Firebird $VERSION not installed (no $CHROOT/usr/lib/*/firebird/$VERSION)"
  SECURITY_DB=security${VERSION%%.*}.fdb
  SERVER_LOG=$CHROOT/var/log/firebird/firebird$VERSION.log
}

# A zombie counts as ended: in containers PID 1 may never reap the orphaned
# server, so /proc/<pid> stays around after it died.
source "$(dirname "${BASH_SOURCE[0]}")/lib/processes.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib/firebird4.sh"

# True if the pid is a live firebird process (guards against pid reuse).
is_firebird() { running "$1" && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = firebird ]; }

# TERM, wait up to 10 s, then KILL and wait up to 5 s more.
stop_or_die() { stop_pid "$1" || die "process $1 survived SIGKILL"; }

# Environment of the server and of embedded tools working on its root. Not
# FIREBIRD_BOOT_BUILD: that build mode makes every attachment SYSDBA, whatever
# user logged in, and tests need real access rights. The server's own log
# therefore goes to the system's log folder. A 4.0 server keeps the packaged root
# (its plugins refuse to load through a symlinked folder), and as_server puts the
# run's configuration in place of the packaged one.
fb_env() {
  local root=$1
  [ -z "$CHROOT" ] || root=$SYS_ROOT
  FB_ENV=(FIREBIRD="$root" FIREBIRD_LOCK="$1/lock" FIREBIRD_TMP="$1/tmp")
}

# The command that runs a program as the server of folder $1 runs: with fb_env's
# environment; for 4.0 inside the chroot as its firebird user, in a mount namespace
# of its own where the folder is bound at its own path (over a private /tmp) and its
# firebird.conf and databases.conf over the packaged ones. So concurrent runs each
# have their own port and security database, the shared chroot keeps nothing of a
# run, and the mounts end with the process: no unmount to miss on any way out.
# Sets AS_SERVER.
as_server() {
  fb_env "$1"
  AS_SERVER=(env -u FB_WATCH_PID "${FB_ENV[@]}")
  [ -n "$CHROOT" ] || return 0
  # shellcheck disable=SC2016 # expanded by the inner shell
  AS_SERVER=(unshare --mount --propagation private -- sh -c '
    set -e
    chroot=$1 root=$2 conf=$3 databases=$4
    shift 4
    mount -t tmpfs -o mode=1777 corvella-tmp "$chroot/tmp"
    mkdir -p "$chroot$root"
    mount --bind "$root" "$chroot$root"
    mount --bind "$root/firebird.conf" "$conf"
    mount --bind "$root/databases.conf" "$databases"
    exec chroot --userspec=firebird:firebird "$chroot" "$@"' \
    sh "$CHROOT" "$1" "$(host_path "$SYS_ROOT/firebird.conf")" "$(host_path "$SYS_ROOT/databases.conf")" \
    "${AS_SERVER[@]}")
}

# isql-fb as a plain network client: no FIREBIRD* (else it would read our
# server's root), SYSDBA credentials through the environment (not visible in
# ps), UTF8 connection charset so UTF-8 SQL text is transliterated correctly.
client_isql() {
  env -u FIREBIRD -u FIREBIRD_LOCK -u FIREBIRD_TMP -u FIREBIRD_BOOT_BUILD \
      ISC_USER=SYSDBA ISC_PASSWORD="$FB_PASSWORD" \
      isql-fb -q -b -m -ch UTF8 "$@"
}

load_env() {
  [ -f "$1/server.env" ] || die "no server.env in $1 (server not started?)"
  FB_SERVER_VERSION=3.0 FB_CHROOT=
  # shellcheck disable=SC1091
  . "$1/server.env"
}

abs_path() { case $1 in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
sql_quote() { printf '%s' "${1//\'/\'\'}"; }

# A port nobody uses (no socket in any state), below the kernel's ephemeral
# range so outgoing connections cannot take it later.
pick_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 12000))
    [ -z "$(ss -Htan "sport = :$p")" ] && { echo "$p"; return 0; }
  done
  die "no free port found"
}

# Builds the server root: own firebird.conf/databases.conf; symlinks to the
# system root for the read-only rest, except intl: through a symlinked intl
# folder every character set but NONE reads as "not installed", so copy it.
make_root() {
  local root=$1 port=$2
  if [ -n "$CHROOT" ]; then make_chroot_root "$root" "$port"; return; fi
  mkdir -p "$root/lock" "$root/tmp"
  rm -rf "$root/intl"
  mkdir "$root/intl"
  cp "$SYS_ROOT/intl/libfbintl.so" "$SYS_ROOT/intl/fbintl.conf" "$root/intl/"
  local f
  for f in firebird.msg lib plugins plugins.conf; do
    rm -rf "${root:?}/$f"
    ln -s "$SYS_ROOT/$f" "$root/$f"
  done
  : > "$root/databases.conf"
  cat > "$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $root/$SECURITY_DB
EOF
  if legacy_login; then
    printf '%s\n' "AuthServer = Legacy_Auth" "UserManager = Legacy_UserManager" "WireCrypt = Disabled"
  else
    printf '%s\n' "AuthServer = Srp" "AuthClient = Srp" "UserManager = Srp" "WireCrypt = Enabled"
  fi >> "$root/firebird.conf"
}

legacy_login() {
  case ${FB_LOGIN:-srp} in
    srp) return 1 ;;
    legacy) return 0 ;;
    *) die "FB_LOGIN is srp or legacy, not '$FB_LOGIN'" ;;
  esac
}

# A 4.0 server's folder: the configuration it reads in place of the packaged one,
# where every setting not named keeps 4.0's default (Srp256 logins, wire encryption
# required), its lock and temporary folders and its security database, all owned by
# the chroot's firebird user.
make_chroot_root() {
  local root=$1 port=$2
  mkdir -p "$root/lock" "$root/tmp"
  : > "$root/databases.conf"
  cat > "$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/$SECURITY_DB
EOF
  chown -R "$(chroot_user_ids)" "$root"
}

# Where this machine finds the server's file $1, following one symlink the way the
# server would: an absolute target lies inside the chroot too.
host_path() {
  local target
  if [ -L "$CHROOT$1" ]; then
    target=$(readlink "$CHROOT$1")
    case $target in /*) printf '%s%s' "$CHROOT" "$target"; return ;; esac
  fi
  printf '%s%s' "$CHROOT" "$1"
}

# uid:gid of the chroot's firebird user, which differ from the machine's.
chroot_user_ids() {
  awk -F: '$1 == "firebird" { print $3 ":" $4; found = 1 } END { exit !found }' "$CHROOT/etc/passwd" \
    || die "no firebird user in $CHROOT/etc/passwd"
}

# Security database with SYSDBA, created by isql-fb in embedded mode (no server).
make_security_db() {
  local root=$1 password=$2
  as_server "$root"
  rm -f "$root/$SECURITY_DB"
  local users="create user SYSDBA password '$password' using plugin Srp;"
  if legacy_login; then
    # Firebird's own schema holds SYSDBA already, with the well-known password.
    users="input '$(sql_quote "$LEGACY_SECURITY_SQL")';
alter user SYSDBA password '$password' using plugin Legacy_UserManager;"
  fi
  printf "create database '%s';\n%s\ncommit;\n" "$(sql_quote "$root/$SECURITY_DB")" "$users" \
    | "${AS_SERVER[@]}" "$ISQL" -q -b -m -user SYSDBA >"$root/security-init.log" 2>&1 \
    || die "creating the security database failed: $(cat "$root/security-init.log")"
}

# Launches firebird on the root's configured port and waits until *that*
# process listens (another process on the port must not fool us). Sets
# LAUNCHED_PID; on failure kills what it started and returns 1.
launch() {
  local root=$1 port=$2 try
  for try in 1 2 3; do
    launch_once "$root" "$port" || return 1
    # Firebird 3.0.11 race (fixed upstream by FirebirdSQL/firebird PR #8380):
    # now and then its shutdown thread quits at startup, and the server then
    # ignores SIGTERM (only SIGKILL stops it) and may crash at exit. Such a
    # server runs 2 threads instead of 3 or more; replace it while unused.
    if [ "$try" = 3 ] || [ "$(thread_count "$LAUNCHED_PID")" -ge 3 ] \
       || { sleep 0.5; [ "$(thread_count "$LAUNCHED_PID")" -ge 3 ]; }; then
      return 0
    fi
    kill -KILL "$LAUNCHED_PID" 2>/dev/null || true
    wait "$LAUNCHED_PID" 2>/dev/null || true # our child: reap it, no "Killed" notice
  done
}

thread_count() { find "/proc/$1/task" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }

launch_once() {
  local root=$1 port=$2
  # setsid: own session, so the server survives this script and a Ctrl-C to
  # the caller's process group. As a job of a non-interactive shell the
  # subshell is no group leader, so setsid does not fork and $! is the pid
  # that execs into firebird.
  as_server "$root"
  ( cd "$root" && exec setsid "${AS_SERVER[@]}" "$FB_BIN" ) \
    >>"$root/firebird.log" 2>&1 </dev/null &
  LAUNCHED_PID=$!
  # Written at once so a caller killed meanwhile can still find the process.
  echo "$LAUNCHED_PID" > "$root/firebird.pid"
  for _ in $(seq 200); do
    running "$LAUNCHED_PID" || break
    if ss -Hltnp "sport = :$port" | grep -q "pid=$LAUNCHED_PID,"; then
      is_firebird "$LAUNCHED_PID" && return 0
      break
    fi
    sleep 0.1
  done
  stop_or_die "$LAUNCHED_PID"
  wait "$LAUNCHED_PID" 2>/dev/null || true
  rm -f "$root/firebird.pid"
  return 1
}

start_watchdog() {
  WATCHDOG_PID=
  if [ -n "${FB_WATCH_PID:-}" ]; then
    setsid bash "$SELF" _watch "$FB_WATCH_PID" "$1" </dev/null >/dev/null 2>&1 &
    WATCHDOG_PID=$!
  fi
}

# Stops the watchdog of server.env (checking it still is one: pid reuse).
stop_watchdog() {
  if [ -n "${FB_WATCHDOG_PID:-}" ] && running "$FB_WATCHDOG_PID" \
     && grep -qa _watch "/proc/$FB_WATCHDOG_PID/cmdline" 2>/dev/null; then
    kill -TERM "$FB_WATCHDOG_PID" 2>/dev/null || true
  fi
}

write_env() {
  local root=$1 port=$2 pid=$3 password=$4
  cat > "$root/server.env.new" <<EOF
FB_PORT=$port
FB_PID=$pid
FB_PASSWORD=$password
FB_SERVER=127.0.0.1/$port
FB_ROOT=$(printf '%q' "$root")
FB_WATCHDOG_PID=$WATCHDOG_PID
FB_SERVER_VERSION=$VERSION
FB_CHROOT=$(printf '%q' "$CHROOT")
EOF
  mv "$root/server.env.new" "$root/server.env"
}

cmd_start() {
  [ $# -eq 1 ] || die "usage: start <folder>"
  mkdir -p "$1"
  local root password port version=${FB_SERVER_VERSION:-3.0}
  root=$(cd "$1" && pwd -P)
  if [ -f "$root/server.env" ]; then
    load_env "$root"
    ! is_firebird "$FB_PID" || die "a server is already running from $root (pid $FB_PID)"
  fi
  choose_version "$version"
  [ "$VERSION" = 3.0 ] || ! legacy_login || die "FB_LOGIN=legacy is made for the 3.0 server only"
  # head|tr, not tr|head: with pipefail, tr killed by SIGPIPE would fail the script.
  password=$(head -c 1000 /dev/urandom | tr -dc 'A-Za-z0-9')
  password=${password:0:20}
  # A port can be taken between picking and binding (firebird then keeps
  # retrying the bind instead of exiting), so try a few ports.
  for _ in 1 2 3; do
    port=$(pick_port)
    make_root "$root" "$port"
    make_security_db "$root" "$password"
    if launch "$root" "$port"; then
      start_watchdog "$LAUNCHED_PID"
      write_env "$root" "$port" "$LAUNCHED_PID" "$password"
      return 0
    fi
  done
  die "firebird did not start; see $root/firebird.log and $SERVER_LOG"
}

cmd_restart() {
  [ $# -eq 1 ] || die "usage: restart <folder>"
  local root
  root=$(cd "$1" && pwd -P)
  load_env "$root"
  choose_version "$FB_SERVER_VERSION" "$FB_CHROOT"
  stop_watchdog
  if is_firebird "$FB_PID"; then stop_or_die "$FB_PID"; fi
  launch "$root" "$FB_PORT" \
    || die "firebird did not restart on port $FB_PORT; see $root/firebird.log and $SERVER_LOG"
  start_watchdog "$LAUNCHED_PID"
  write_env "$root" "$FB_PORT" "$LAUNCHED_PID" "$FB_PASSWORD"
}

cmd_stop() {
  [ $# -eq 1 ] || die "usage: stop <folder>"
  load_env "$1"
  stop_watchdog
  if is_firebird "$FB_PID"; then stop_or_die "$FB_PID"; fi
}

cmd_create_db() {
  [ $# -eq 2 ] || [ $# -eq 3 ] || die "usage: create-db <folder> <dbfile> [sqlscript]"
  load_env "$1"
  local db
  db=$(abs_path "$2")
  [ ! -e "$db" ] || die "database file already exists: $db"
  # A 4.0 server sees this machine's files only inside its own folder.
  [ -z "$FB_CHROOT" ] || [[ $db == "$FB_ROOT"/* ]] || die "a 4.0 server sees only its folder $FB_ROOT, not $db"
  local charset=${FB_DEFAULT_CHARSET:-NONE}
  [[ $charset =~ ^[A-Za-z0-9_]+$ ]] || die "not a character set name: $charset"
  printf "set sql dialect %d;\ncreate database '%s' page_size 8192 default character set %s;\ncommit;\n" \
      "${FB_SQL_DIALECT:-3}" "$(sql_quote "$FB_SERVER:$db")" "$charset" | client_isql >&2 \
    || die "creating $db failed"
  if [ $# -eq 3 ]; then
    client_isql -i "$3" "$FB_SERVER:$db" || die "script $3 failed on $db"
  fi
}

cmd_sql() {
  [ $# -eq 2 ] || [ $# -eq 3 ] || die "usage: sql <folder> <dbfile> [sqlfile]"
  load_env "$1"
  client_isql -i "${3:-/dev/stdin}" "$FB_SERVER:$(abs_path "$2")"
}

# Internal: stop server $2 once process $1 is gone.
cmd_watch() {
  while running "$1" && running "$2"; do sleep 1; done
  if is_firebird "$2"; then stop_or_die "$2"; fi
}

case ${1:-} in
  start)     shift; cmd_start "$@" ;;
  restart)   shift; cmd_restart "$@" ;;
  stop)      shift; cmd_stop "$@" ;;
  create-db) shift; cmd_create_db "$@" ;;
  sql)       shift; cmd_sql "$@" ;;
  _watch)    shift; cmd_watch "$@" ;;
  *) die "usage: $0 start|restart|stop|create-db|sql <folder> ..." ;;
esac
