#!/usr/bin/env bash
# The layers as the includes keep them: each folder's library may include only the
# folders listed for it, so nothing below reaches up (the dialog above storage, storage
# above the client layer). A header may not expose, in its declarations, the types of a
# folder its own may not include: a layer's namespace is named after its folder
# (ibx::), so a qualifier or a forward declaration in that namespace shows it.
# Prints each include or header line that breaks the rule and fails.
#   bash scripts/check-layers.sh [source root]
set -euo pipefail

root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

# folder: the folders its files may include besides its own
declare -A may_include=(
  [ibx]=''
  [common]=''
  [commandline]='common'
  [storage]='common ibx'
  [dialog]='commandline common storage'
  [app]='commandline common dialog'
)

broken=0
for folder in "${!may_include[@]}"; do
  [ -d "$root/$folder" ] || continue
  # Every include of another folder of the project: "folder/file.h".
  while IFS=: read -r file line included; do
    target=${included#*\"}
    target=${target%%/*}
    [ "$target" = "$folder" ] && continue
    [[ " ${may_include[$folder]} " == *" $target "* ]] && continue
    echo "$file:$line: $folder/ may not include $target/ ($(echo "$included" | tr -s ' '))" >&2
    broken=1
  done < <(cd "$root" && grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z]+/[^"]+"' \
             --include='*.h' --include='*.cpp' "$folder" || true)

  # Every mention, outside a line comment, of a folder's namespace in a header:
  # "ibx::TIBDatabase", "namespace ibx {".
  for other in "${!may_include[@]}"; do
    [ "$other" = "$folder" ] && continue
    [[ " ${may_include[$folder]} " == *" $other "* ]] && continue
    while IFS=: read -r file line code; do
      echo "$file:$line: $folder/ may not expose $other/ ($(echo "$code" | tr -s ' ' | sed 's/^ //'))" >&2
      broken=1
    done < <(cd "$root" && grep -rnE --include='*.h' "^([^/]|/[^/])*(\b$other::|\bnamespace[[:space:]]+$other\b)" \
               "$folder" || true)
  done
done
exit "$broken"
