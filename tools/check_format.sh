#!/usr/bin/env bash
# Fails when a tracked C++ source of ours differs from what clang-format makes of it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^glhelper/gl/glyphtable.cpp$')
# Starting clang-format costs more than formatting a file: a few processes take many files each.
status=0
report=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 64 -P "$(nproc)" clang-format --style=file --dry-run --Werror 2>&1) || status=$?
if [ "$status" -ne 0 ] || [ -n "$report" ]; then
  bad=$(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u) || true
  if [ -z "$bad" ]; then
    echo "$report"
    exit 1
  fi
  echo "not formatted (run clang-format -i on them):"
  sed 's/^/  /' <<<"$bad"
  exit 1
fi
echo "format check: ${#files[@]} files formatted"
