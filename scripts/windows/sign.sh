#!/usr/bin/env bash
# Signs Windows programs, DLLs and MSI packages with Authenticode (osslsigncode,
# SHA-256) when a certificate is named in the environment:
#   CORVELLA_SIGN_PKCS12          a PKCS#12 file (.pfx, .p12) holding the certificate,
#                                 its chain and the private key; or
#   CORVELLA_SIGN_CERT and        the certificate with its chain (PEM, or DER) and the
#   CORVELLA_SIGN_KEY             private key (PEM, or DER)
#   CORVELLA_SIGN_PASSWORD_FILE   optional: a file holding the password of the key or of
#                                 the PKCS#12 file; it is handed over as a file, so the
#                                 password is on no command line and in no log
#   CORVELLA_SIGN_TIMESTAMP_URL   optional: an RFC 3161 timestamp server, so that the
#                                 signatures stay valid after the certificate expires
# Without a certificate it says so in one line and changes nothing.
#
#   sign.sh <file or folder>...   a folder: every .exe and .dll in it and below
#
# Every file is signed into a copy first; only when all of them are signed do the
# copies replace the files, so a failure (a wrong password, an unreachable timestamp
# server) leaves every file as it was. scripts/windows/build.sh runs it on the laid-out
# folder and then on the MSI package.
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 <file or folder>..." >&2; exit 2; }

files=()
for target in "$@"; do
  if [ -d "$target" ]; then
    while IFS= read -r -d '' file; do files+=("$file"); done \
      < <(find "$target" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | LC_ALL=C sort -z)
  elif [ -f "$target" ]; then
    files+=("$target")
  else
    echo "sign.sh: no file or folder $target" >&2
    exit 2
  fi
done

pkcs12=${CORVELLA_SIGN_PKCS12:-}
certificate=${CORVELLA_SIGN_CERT:-}
key=${CORVELLA_SIGN_KEY:-}
if [ -z "$pkcs12$certificate$key" ]; then
  echo "not signed (no certificate named in CORVELLA_SIGN_PKCS12 or CORVELLA_SIGN_CERT): $*"
  exit 0
fi

command -v osslsigncode >/dev/null \
  || { echo "sign.sh: missing osslsigncode (scripts/windows/build.sh installs it)" >&2; exit 2; }
if [ -n "$pkcs12" ]; then
  [ -z "$certificate$key" ] || { echo "sign.sh: name either CORVELLA_SIGN_PKCS12 or CORVELLA_SIGN_CERT and CORVELLA_SIGN_KEY" >&2; exit 2; }
  [ -f "$pkcs12" ] || { echo "sign.sh: no PKCS#12 file $pkcs12" >&2; exit 2; }
  credentials=(-pkcs12 "$pkcs12")
else
  [ -n "$certificate" ] && [ -n "$key" ] \
    || { echo "sign.sh: CORVELLA_SIGN_CERT and CORVELLA_SIGN_KEY go together" >&2; exit 2; }
  [ -f "$certificate" ] || { echo "sign.sh: no certificate file $certificate" >&2; exit 2; }
  [ -f "$key" ] || { echo "sign.sh: no key file $key" >&2; exit 2; }
  credentials=(-certs "$certificate" -key "$key")
fi
if [ -n "${CORVELLA_SIGN_PASSWORD_FILE:-}" ]; then
  [ -f "$CORVELLA_SIGN_PASSWORD_FILE" ] \
    || { echo "sign.sh: no password file $CORVELLA_SIGN_PASSWORD_FILE" >&2; exit 2; }
  credentials+=(-readpass "$CORVELLA_SIGN_PASSWORD_FILE")
fi
timestamp=()
[ -z "${CORVELLA_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$CORVELLA_SIGN_TIMESTAMP_URL")

log=$(mktemp /tmp/corvella-sign.XXXXXX)
signed=()
discard_copies() { rm -f "$log"; [ ${#signed[@]} -eq 0 ] || rm -f "${signed[@]}"; }
trap discard_copies EXIT

for file in "${files[@]}"; do
  copy="$file.signed"
  signed+=("$copy")
  # osslsigncode's own output names the file and says what failed; the password is
  # never part of it.
  if ! osslsigncode sign "${credentials[@]}" -h sha256 -n Corvella "${timestamp[@]}" \
      -in "$file" -out "$copy" >"$log" 2>&1; then
    echo "sign.sh: could not sign $file; nothing was changed:" >&2
    cat "$log" >&2
    exit 1
  fi
done
for file in "${files[@]}"; do
  mv -f "$file.signed" "$file"
  echo "signed $file"
done
signed=()
