# Where Firebird 4.0's chroot lives (scripts/firebird4-chroot.sh makes it). Sourced, not run.

# The chroot's folder: $CORVELLA_FIREBIRD4_CHROOT, else a cache folder outside any work tree,
# shared by every checkout and run on the machine.
firebird4_chroot() { printf '%s' "${CORVELLA_FIREBIRD4_CHROOT:-/var/cache/corvella/firebird4-trixie}"; }

# Written last into a finished chroot; a folder without it is a half-made one.
firebird4_stamp() { printf '%s/corvella-ready' "$1"; }

# Each 4.0 server runs in a mount namespace of its own whose mounts (a private /tmp,
# its folder and configuration bound into the chroot) must never reach the machine's:
# unshare makes every mount below / private first, which needs / to be a mount point.
# Says what is needed, and fails, when that cannot be done here.
firebird4_check_private_mounts() {
  local error
  error=$(unshare --mount --propagation private true 2>&1) && return 0
  cat >&2 <<MESSAGE
Firebird 4.0's private servers need a mount namespace whose mounts stay private, and
"unshare --mount --propagation private" fails here: $error
- "Invalid argument": / is not a mount point, as in a plain chroot. Make the chroot's
  folder one before entering it: mount --bind <folder> <folder> (schroot,
  systemd-nspawn and containers do so themselves).
- "Operation not permitted": it needs root with CAP_SYS_ADMIN (a container: give it
  that capability, e.g. docker run --privileged).
MESSAGE
  return 1
}
