# Debian's packages for the build scripts: the ones a step needs, and the sources of
# packages fetched without touching the machine's own apt lists. Sourced, not run.

# Installs those of the packages that are missing. Another apt may hold the lock for
# a while: waits for it rather than fail.
install_packages() {
  local sudo='' package missing=()
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
}

# apt-get on a private state in <folder>/apt that knows only bookworm's source
# packages (from $DEBIAN_MIRROR or deb.debian.org), so the machine's own lists stay
# as they are:   private_apt <folder> <apt-get arguments…>
private_apt() {
  local folder=$1
  shift
  mkdir -p "$folder/apt/lists/partial" "$folder/apt/sources"
  cat >"$folder/apt/sources/bookworm-source.sources" <<SOURCES
Types: deb-src
URIs: ${DEBIAN_MIRROR:-http://deb.debian.org/debian}
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$folder/apt/sources" \
    -o Dir::State::Lists="$folder/apt/lists" "$@"
}

# The machine's own Debian mirror: the first "deb" source that is not the security
# archive, from /etc/apt/sources.list or the deb822 files in sources.list.d.
# Prints nothing when there is none.
host_mirror() {
  local file
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    # deb [options] uri suite components: the first word outside the brackets.
    awk '$1 == "deb" && $0 !~ /security/ {
           options = 0
           for (i = 2; i <= NF; i++) {
             if ($i ~ /^\[/) options = 1
             if (!options) { print $i; exit }
             if ($i ~ /\]$/) options = 0
           }
         }' "$file" | grep . && return 0
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # One stanza per blank-line-separated paragraph; Types holds deb, URIs the mirror.
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           deb = 0; uri = ""; suites = ""
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^Types:/ && $i ~ /[[:space:]]deb([[:space:]]|$)/) deb = 1
             if ($i ~ /^URIs:/) { split($i, f, /[[:space:]]+/); uri = f[2] }
             if ($i ~ /^Suites:/) suites = $i
           }
           if (deb && uri != "" && (uri " " suites) !~ /security/) { print uri; exit }
         }' "$file" | grep . && return 0
  done
  return 0
}
