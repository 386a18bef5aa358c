# Where Firebird 4.0's chroot lives (scripts/firebird4-chroot.sh makes it). Sourced, not run.

# The chroot's folder: $CORVELLA_FIREBIRD4_CHROOT, else a cache folder outside any work tree,
# shared by every checkout and run on the machine.
firebird4_chroot() { printf '%s' "${CORVELLA_FIREBIRD4_CHROOT:-/var/cache/corvella/firebird4-trixie}"; }

# Written last into a finished chroot; a folder without it is a half-made one.
firebird4_stamp() { printf '%s/corvella-ready' "$1"; }
