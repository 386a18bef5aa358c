#!/usr/bin/env bash
# Fails unless every C++ file of the sources is laid out as .clang-format says. The
# files are found in the tree itself, not asked of git, so a tree unpacked from a
# tarball, or a clone that git does not trust (owned by another user), is checked
# the same way. The build folders (build*/ at the top) and hidden folders hold no
# sources of ours and are left out.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
find . \( -path './build*' -o -path './.*' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
  | xargs -0 -r clang-format --dry-run -Werror
