#!/usr/bin/env bash
# The signing round trip: throwaway certificates made here with openssl sign a copy of
# the Windows build (every .exe and .dll of the Corvella folder, and the MSI package)
# through scripts/windows/sign.sh, and osslsigncode verifies every file against the
# certificate that signed it; without a certificate, or when signing fails, every file
# stays as it was.
#
#   signing_test.sh <Corvella folder> <package.msi> <repository root>
#
# The timestamp server is a private one on loopback (timestamp_server.py), stopped by
# pid on every way out.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 <Corvella folder> <package.msi> <repository root>" >&2; exit 2; }
dist=$(readlink -f "$1")
package=$(readlink -f "$2")
repo=$(cd "$3" && pwd)
[ -f "$dist/Corvella.exe" ] || { echo "no Corvella.exe in $dist" >&2; exit 2; }
[ -f "$package" ] || { echo "no package $2" >&2; exit 2; }
for tool in osslsigncode openssl msiinfo /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/windows/build.sh installs it)" >&2; exit 2; }
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$repo/scripts/lib/processes.sh"
work=$(mktemp -d /tmp/corvella-signing.XXXXXX)
timestamp_pid=
cleanup() {
  local status=$?
  set +e
  if [ -n "$timestamp_pid" ]; then stop_pid "$timestamp_pid"; wait "$timestamp_pid" 2>/dev/null; fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "== $*"; }

# --- throwaway certificates ------------------------------------------------------
keys="$work/keys"
mkdir -p "$keys"
# A password with a blank in it; openssl and osslsigncode read it from files only.
password='throwaway pass phrase'
printf '%s\n' "$password" >"$keys/password"
cp "$keys/password" "$keys/password-out" # openssl reads each file once
printf 'not the password\n' >"$keys/wrong-password"
quiet() { "$@" >"$work/openssl.log" 2>&1 || fail "$* failed: $(cat "$work/openssl.log")"; }
# A code-signing certificate of its own (self-signed) and its key, encrypted.
quiet openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Corvella test signer" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -passout "file:$keys/password" -keyout "$keys/signer.key" -out "$keys/signer.pem"
quiet openssl pkcs12 -export -inkey "$keys/signer.key" -in "$keys/signer.pem" -name "Corvella test signer" \
  -passin "file:$keys/password" -passout "file:$keys/password-out" -out "$keys/signer.p12"
# Another signer: a file signed by the first must not verify against it.
quiet openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Someone else" -noenc \
  -addext "extendedKeyUsage=codeSigning" -keyout "$keys/other.key" -out "$keys/other.pem"
# The timestamp authority's certificate, for the private timestamp server.
quiet openssl req -x509 -newkey rsa:3072 -sha256 -days 2 -subj "/CN=Corvella test timestamps" -noenc \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
  -keyout "$keys/tsa.key" -out "$keys/tsa.pem"

# --- the private timestamp server ----------------------------------------------------
/usr/bin/python3 "$here/timestamp_server.py" "$keys/tsa.pem" "$keys/tsa.key" "$work/timestamps" \
  3>"$work/timestamp-port" >"$work/timestamp.log" 2>&1 &
timestamp_pid=$!
timestamp_port=
for _ in $(seq 100); do
  timestamp_port=$(head -n 1 "$work/timestamp-port" 2>/dev/null || true)
  [ -z "$timestamp_port" ] || break
  running "$timestamp_pid" || fail "the timestamp server ended: $(cat "$work/timestamp.log")"
  sleep 0.1
done
[ -n "$timestamp_port" ] || fail "the timestamp server named no port within 10 s"
# A loopback port nobody listens on: the timestamp server's, once it has been stopped
# at the end, would race; the discard port is not served here.
unreachable="http://127.0.0.1:9/"

# --- the copy of the build -----------------------------------------------------------
# Sets copy to a fresh copy of the Corvella folder and the package, and lists in
# copy_files every file the signing covers. With $1, a file of that name that is no
# program is put last into the folder.
fresh_copy() {
  copy="$work/copy"
  rm -rf "$copy"
  mkdir -p "$copy"
  cp -a "$dist" "$copy/Corvella"
  cp "$package" "$copy/"
  [ -z "$1" ] || echo "not a program" >"$copy/Corvella/$1"
  mapfile -t copy_files < <(cd "$copy" && find . -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.msi' \) \
    | sed 's|^\./||' | LC_ALL=C sort)
  [ ${#copy_files[@]} -ge 3 ] || fail "the copy holds only ${copy_files[*]}"
  (cd "$copy" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) >"$work/before.sha256"
}

unchanged() {
  (cd "$copy" && sha256sum --quiet --check "$work/before.sha256") >"$work/changed" 2>&1 \
    || fail "files changed: $(cat "$work/changed")"
  (cd "$copy" && find . -type f | LC_ALL=C sort) | diff - <(sed 's|^[0-9a-f]*  ||' "$work/before.sha256") \
    >"$work/extra" || fail "files appeared or went: $(cat "$work/extra")"
}

# Every covered file verifies against certificate $1 (osslsigncode's status), and
# against the other signer it does not; its signature, as openssl reads it, is the test
# signer's over a SHA-256 digest, and with $2 = timestamped it carries an RFC 3161
# timestamp (Microsoft's attribute 1.3.6.1.4.1.311.3.3.1) that verifies against the
# private authority.
verified_by() {
  local file signature="$work/signature.pem" report="$work/verify.log" structure="$work/signature.txt"
  for file in "${copy_files[@]}"; do
    osslsigncode verify -CAfile "$1" -TSA-CAfile "$keys/tsa.pem" -in "$copy/$file" >"$report" 2>&1 \
      || fail "$file does not verify against $(basename "$1"): $(cat "$report")"
    ! osslsigncode verify -CAfile "$keys/other.pem" -TSA-CAfile "$keys/tsa.pem" -in "$copy/$file" \
      >"$report" 2>&1 || fail "$file verifies against a certificate that did not sign it"
    rm -f "$signature"
    osslsigncode extract-signature -pem -in "$copy/$file" -out "$signature" >"$report" 2>&1 \
      || fail "$file: no signature to extract: $(cat "$report")"
    openssl pkcs7 -in "$signature" -print_certs -noout >"$structure" \
      && grep -qx 'subject=CN = Corvella test signer' "$structure" || fail "$file: not signed by the test signer"
    openssl asn1parse -in "$signature" >"$structure"
    grep -q ':sha256$' "$structure" || fail "$file: no SHA-256 digest in the signature"
    if [ "$2" = timestamped ]; then
      grep -q ':1.3.6.1.4.1.311.3.3.1$' "$structure" || fail "$file: no timestamp in the signature"
    else
      ! grep -q ':1.3.6.1.4.1.311.3.3.1$' "$structure" || fail "$file: a timestamp nobody asked for"
    fi
  done
  echo "verified ${#copy_files[@]} files: ${copy_files[*]}"
}

# The signed files still are what they were: the package's tables read, and the
# program's version resource.
still_usable() {
  # Read whole, then searched: grep -q ending early would fail the pipe.
  msiinfo export "$copy/$(basename "$package")" Property >"$work/property" \
    && grep -q "^ProductName	Corvella" "$work/property" || fail "the signed package's Property table no longer reads"
  /usr/bin/python3 "$repo/tests/wine/version_resource.py" "$copy/Corvella/Corvella.exe" >"$work/version" \
    && grep -qx '000004B0:ProductName=Corvella' "$work/version" \
    || fail "the signed Corvella.exe's version resource no longer reads"
}

# --- the cases ---------------------------------------------------------------------
#   name | environment (names the files of $keys as @keys@) | a planted file | what follows
pkcs12="CORVELLA_SIGN_PKCS12=@keys@/signer.p12 CORVELLA_SIGN_PASSWORD_FILE=@keys@/password"
cases=(
  "no certificate|||unsigned"
  "PEM certificate and encrypted key, password file|CORVELLA_SIGN_CERT=@keys@/signer.pem CORVELLA_SIGN_KEY=@keys@/signer.key CORVELLA_SIGN_PASSWORD_FILE=@keys@/password||signed"
  "PKCS#12 file, password file|$pkcs12||signed"
  "PKCS#12 file and a timestamp server|$pkcs12 CORVELLA_SIGN_TIMESTAMP_URL=http://127.0.0.1:$timestamp_port/||timestamped"
  "wrong password|CORVELLA_SIGN_PKCS12=@keys@/signer.p12 CORVELLA_SIGN_PASSWORD_FILE=@keys@/wrong-password||refused"
  "unreachable timestamp server|$pkcs12 CORVELLA_SIGN_TIMESTAMP_URL=$unreachable||refused"
  "certificate without its key|CORVELLA_SIGN_CERT=@keys@/signer.pem||refused"
  "the last of the files no program: the ones signed before it stay unsigned|$pkcs12|zz-not-a-program.dll|refused"
)
clear_environment=(-u CORVELLA_SIGN_PKCS12 -u CORVELLA_SIGN_CERT -u CORVELLA_SIGN_KEY -u CORVELLA_SIGN_PASSWORD_FILE
                   -u CORVELLA_SIGN_TIMESTAMP_URL)

for row in "${cases[@]}"; do
  IFS='|' read -r name environment planted outcome <<<"$row"
  step "$name"
  read -r -a assignments <<<"${environment//@keys@/$keys}"
  fresh_copy "$planted"
  status=0
  env "${clear_environment[@]}" "${assignments[@]}" bash "$repo/scripts/windows/sign.sh" \
    "$copy/Corvella" "$copy/$(basename "$package")" >"$work/sign.log" 2>&1 || status=$?
  cat "$work/sign.log"
  ! grep -qF "$password" "$work/sign.log" || fail "sign.sh showed the password"
  case $outcome in
    unsigned)
      [ "$status" -eq 0 ] || fail "sign.sh ended with $status"
      [ "$(wc -l <"$work/sign.log")" -eq 1 ] && grep -q '^not signed' "$work/sign.log" \
        || fail "not one line of notice"
      unchanged
      ! osslsigncode verify -CAfile "$keys/signer.pem" -in "$copy/Corvella/Corvella.exe" >/dev/null 2>&1 \
        || fail "Corvella.exe carries a signature"
      ;;
    signed | timestamped)
      [ "$status" -eq 0 ] || fail "sign.sh ended with $status"
      [ "$(grep -c '^signed ' "$work/sign.log")" -eq ${#copy_files[@]} ] \
        || fail "sign.sh did not report every one of the ${#copy_files[@]} files"
      verified_by "$keys/signer.pem" "$outcome"
      still_usable
      ;;
    refused)
      [ "$status" -ne 0 ] || fail "sign.sh ended with status 0"
      unchanged
      ;;
  esac
done
step "signing test passed"
