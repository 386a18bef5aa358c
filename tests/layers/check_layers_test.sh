#!/usr/bin/env bash
# The layer check catches an include that reaches up, and a header that exposes the
# types of a folder its own may not include, and lets the real tree and the allowed
# includes and mentions pass: each case plants one line into a small copy of the folders.
set -euo pipefail

repo=$1
check="$repo/scripts/check-layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$check" "$repo" || { echo "FAIL: the project's own tree breaks a layer rule" >&2; exit 1; }

# folder | file | the line planted | expected to pass (0) or fail (1) | what the report
# says it may not do (include unless given)
cases=(
  'ibx|ibx/TIBQuery.cpp|#include "storage/SettingsTable.h"|1'
  'ibx|ibx/TIBQuery.cpp|#include "common/Exception.h"|1'
  'commandline|commandline/CommandLine.h|#include "storage/DatabaseWorker.h"|1'
  'storage|storage/SettingsTable.h|  #  include "dialog/UMain.h"|1'
  'common|common/ParameterList.cpp|#include "commandline/CommandLine.h"|1'
  'dialog|dialog/UMain.cpp|#include "ibx/ClientLibrary.h"|1'
  'storage|storage/SettingsTable.cpp|#include "ibx/TIBQuery.h"|0'
  'dialog|dialog/UMain.cpp|#include "storage/DatabaseWorker.h"|0'
  'app|app/main.cpp|#include "dialog/UMain.h"|0'
  'ibx|ibx/TIBQuery.cpp|#include "TIBQuery.h"|0'
  'dialog|dialog/ControlBinding.h|void LoadControl(ibx::TIBDatabase& database);|1|expose'
  'dialog|dialog/ControlBinding.h|namespace ibx {|1|expose'
  'app|app/TerminationSignals.h|    std::unique_ptr<ibx::TIBDatabase> FDatabase;|1|expose'
  'storage|storage/SettingsTable.h|QString ReadSetting(ibx::TIBDatabase& database);|0'
  'dialog|dialog/ControlBinding.h|// the attachment (ibx::TIBDatabase) stays in storage|0'
  'dialog|dialog/UMain.cpp|    const auto kind = ibx::TFailureKind::Other;|0'
)
failures=0
for case in "${cases[@]}"; do
  IFS='|' read -r folder file line expected breach <<<"$case"
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$file")"
  printf '%s\n' "$line" >"$work/tree/$file"
  status=0
  bash "$check" "$work/tree" 2>"$work/report" || status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: $file with '$line': status $status, expected $expected" >&2
    cat "$work/report" >&2
    failures=1
  elif [ "$expected" = 1 ] && ! grep -q "^$file:1: $folder/ may not ${breach:-include}" "$work/report"; then
    echo "FAIL: $file with '$line': the report does not name the line" >&2
    cat "$work/report" >&2
    failures=1
  fi
done
exit "$failures"
