#!/usr/bin/env bash
# Private Firebird 3 SuperServer on 127.0.0.1 for tests, the demo and benchmarks.
# Never touches the system service (/etc/firebird, port 3050).
#
#   firebird-server.sh start     <folder>                 start a new server, write <folder>/server.env;
#                                                         FB_LOGIN=legacy: the old login only (below)
#   firebird-server.sh create-db <folder> <dbfile> [sql]  create a database (dialect 3, or FB_SQL_DIALECT;
#                                                         charset NONE, 8K pages)
#   firebird-server.sh sql       <folder> <dbfile> [sql]  run an SQL file (default stdin) as SYSDBA, bail on error
#   firebird-server.sh restart   <folder>                 (re)start on the same port/password/databases
#   firebird-server.sh stop      <folder>                 stop the server (TERM, after 10 s KILL)
#
# server.env holds FB_PORT, FB_PID, FB_PASSWORD, FB_SERVER (127.0.0.1/<port>),
# FB_ROOT and FB_WATCHDOG_PID. If FB_WATCH_PID is set when starting, a
# watchdog stops the server once that process is gone (a test killed by a
# timeout or a crash must not leave a server behind).
#
# FB_LOGIN=legacy starts a server as older installations run it: the old login only
# (Legacy_Auth and its user manager), no wire encryption, its security database made
# from Firebird's own security.sql. Its users are made with "using plugin
# Legacy_UserManager"; the old login reads the first 8 characters of a password.
set -euo pipefail

SELF=$(readlink -f "${BASH_SOURCE[0]}")
SYS_ROOT=
for d in /usr/lib/*/firebird/3.0; do
  if [ -d "$d" ]; then SYS_ROOT=$d; break; fi
done
FB_BIN=/usr/sbin/firebird
LEGACY_SECURITY_SQL=/usr/share/firebird/3.0/security.sql

die() { echo "firebird-server.sh: $*" >&2; exit 1; }
command -v ss >/dev/null || die "ss (iproute2) is missing"

# A zombie counts as ended: in containers PID 1 may never reap the orphaned
# server, so /proc/<pid> stays around after it died.
source "$(dirname "${BASH_SOURCE[0]}")/lib/processes.sh"

# True if the pid is a live firebird process (guards against pid reuse).
is_firebird() { running "$1" && [ "$(cat "/proc/$1/comm" 2>/dev/null)" = firebird ]; }

# TERM, wait up to 10 s, then KILL and wait up to 5 s more.
stop_or_die() { stop_pid "$1" || die "process $1 survived SIGKILL"; }

# Environment of the server and of embedded tools working on its root. Not
# FIREBIRD_BOOT_BUILD: that build mode makes every attachment SYSDBA, whatever
# user logged in, and tests need real access rights. The server's own log
# therefore goes to the system's log folder.
fb_env() { FB_ENV=(FIREBIRD="$1" FIREBIRD_LOCK="$1/lock" FIREBIRD_TMP="$1/tmp"); }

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
  [ -n "$SYS_ROOT" ] || die "Firebird 3 not installed (no /usr/lib/*/firebird/3.0)"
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
SecurityDatabase = $root/security3.fdb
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

# Security database with SYSDBA, created by isql-fb in embedded mode (no server).
make_security_db() {
  local root=$1 password=$2
  fb_env "$root"
  rm -f "$root/security3.fdb"
  local users="create user SYSDBA password '$password' using plugin Srp;"
  if legacy_login; then
    # Firebird's own schema holds SYSDBA already, with the well-known password.
    users="input '$(sql_quote "$LEGACY_SECURITY_SQL")';
alter user SYSDBA password '$password' using plugin Legacy_UserManager;"
  fi
  printf "create database '%s';\n%s\ncommit;\n" "$(sql_quote "$root/security3.fdb")" "$users" \
    | env "${FB_ENV[@]}" isql-fb -q -b -m -user SYSDBA >"$root/security-init.log" 2>&1 \
    || die "creating the security database failed: $(cat "$root/security-init.log")"
}

# Launches firebird on the root's configured port and waits until *that*
# process listens (another process on the port must not fool us). Sets
# LAUNCHED_PID; on failure kills what it started and returns 1.
launch() {
  local root=$1 port=$2 try
  fb_env "$root"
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
  ( cd "$root" && exec env -u FB_WATCH_PID "${FB_ENV[@]}" setsid "$FB_BIN" ) \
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
EOF
  mv "$root/server.env.new" "$root/server.env"
}

cmd_start() {
  [ $# -eq 1 ] || die "usage: start <folder>"
  mkdir -p "$1"
  local root password port
  root=$(cd "$1" && pwd -P)
  if [ -f "$root/server.env" ]; then
    load_env "$root"
    ! is_firebird "$FB_PID" || die "a server is already running from $root (pid $FB_PID)"
  fi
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
  die "firebird did not start; see $root/firebird.log and /var/log/firebird/firebird3.0.log"
}

cmd_restart() {
  [ $# -eq 1 ] || die "usage: restart <folder>"
  local root
  root=$(cd "$1" && pwd -P)
  load_env "$root"
  stop_watchdog
  if is_firebird "$FB_PID"; then stop_or_die "$FB_PID"; fi
  launch "$root" "$FB_PORT" \
    || die "firebird did not restart on port $FB_PORT; see $root/firebird.log and /var/log/firebird/firebird3.0.log"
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
  printf "set sql dialect %d;\ncreate database '%s' page_size 8192 default character set NONE;\ncommit;\n" \
      "${FB_SQL_DIALECT:-3}" "$(sql_quote "$FB_SERVER:$db")" | client_isql >&2 \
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
