#!/usr/bin/env bash
# The README's Install section on a fresh Debian: scripts/package.sh installs every
# tool it uses. It runs here into a new build folder with every program start
# recorded (strace, execve); each program it started must come from a package that
# a minimal Debian has (Essential or Priority required), from one it asked
# install_packages for, or from a dependency of those, which apt-get installs with it.
#
#   package_tools_test.sh <repository root>
#
# Needs root (or sudo) like scripts/package.sh when a package is missing.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: $0 <repository root>" >&2; exit 2; }
repo=$(cd "$1" && pwd)
for tool in strace apt-cache dpkg-query /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

work=$(mktemp -d /tmp/corvella-package-tools.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

step "scripts/package.sh into a new build folder, every program start recorded"
# -s: whole arguments, so that the names handed to install_packages survive; -ff: a
# file for each process, so that no two calls interleave.
mkdir "$work/trace"
strace -ff --seccomp-bpf -qq -e trace=execve -e signal=none -s 4096 -o "$work/trace/process" \
  bash "$repo/scripts/package.sh" "$work/build" >"$work/package.out" 2>"$work/package.log" \
  || fail "scripts/package.sh failed: $(tail -n 20 "$work/package.log")"
ls "$work"/build/corvella_*.deb >/dev/null || fail "scripts/package.sh made no package"

# The programs started (their paths), and the packages package.sh asked for: those
# install_packages looks up, one dpkg-query each.
/usr/bin/python3 - "$work/trace" "$work" >"$work/started" 3>"$work/asked" <<'PYTHON'
import os, re, sys
traces, work = sys.argv[1], sys.argv[2]
started, asked = set(), set()
call = re.compile(r'^execve\("((?:[^"\\]|\\.)*)", \[(.*)\], .*\) = 0$')
lines = (line for name in os.listdir(traces)
         for line in open(os.path.join(traces, name), encoding="utf-8", errors="replace"))
for line in lines:
    match = call.match(line.rstrip("\n"))
    if not match:
        continue
    path = match.group(1)
    arguments = re.findall(r'"((?:[^"\\]|\\.)*)"', match.group(2))
    if arguments[:3] == ["dpkg-query", "-W", "-f=${Status}"] and len(arguments) == 4:
        asked.add(arguments[3])
    # What the build made and runs itself is no tool to install.
    if not path.startswith(work + "/"):
        started.add(path)
print("\n".join(sorted(started)))
with os.fdopen(3, "w") as out:
    out.write("\n".join(sorted(asked)) + "\n")
PYTHON
[ -s "$work/asked" ] || fail "scripts/package.sh asked install_packages for nothing"
echo "asked for: $(tr '\n' ' ' <"$work/asked")"

# What a fresh Debian has or gets from those requests: the closure of their
# dependencies (Depends, Pre-Depends; recommendations are not installed).
dpkg-query -W -f '${Package} ${Priority} ${Essential}\n' | awk '$2 == "required" || $3 == "yes" { print $1 }' \
  >"$work/base"
# shellcheck disable=SC2046 # one name per word
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $(cat "$work/base" "$work/asked") | grep -v '^ ' | sort -u >"$work/available"

step "each program it started comes from a package it asked for, or that a minimal Debian has"
missing=
while read -r program; do
  owner=
  # Merged /usr: dpkg may know the file under /bin rather than /usr/bin, or by its target.
  for path in "$program" "$(readlink -f "$program")" "${program#/usr}" "/usr$program"; do
    owner=$(dpkg-query -S "$path" 2>/dev/null | grep -v '^diversion' | head -n1 | cut -d: -f1) && [ -n "$owner" ] && break
  done
  if [ -z "$owner" ]; then
    missing+="$program (from no package)"$'\n'
  elif ! grep -qxF "$owner" "$work/available"; then
    missing+="$program (package $owner)"$'\n'
  fi
done <"$work/started"
[ -z "$missing" ] || fail "scripts/package.sh uses what it does not install:"$'\n'"$missing"
echo "$(wc -l <"$work/started") programs, all installed by scripts/package.sh or in a minimal Debian"
