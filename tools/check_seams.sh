#!/usr/bin/env bash
# Fails when a program holds a test seam: a function that a header of the tree declares between
# "#if VELTRANE_TEST_SEAMS" and its "#endif" (what only tests call). For the programs of a build for
# players (VELTRANE_TEST_SEAMS off). Usage: tools/check_seams.sh <program>...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "usage: $0 <program>..." >&2; exit 2; }

# The names declared in the seams' blocks of the headers outside tests/.
mapfile -t seams < <(
  cd "$root" && git ls-files '*.h' ':!:tests/*' | xargs awk '
    /^#if VELTRANE_TEST_SEAMS/ { inside = 1; next }
    inside && /^#endif/ { inside = 0 }
    inside && /^[^\/#].*\(/ { sub(/\(.*/, ""); sub(/.*[ *&]/, ""); print }' | sort -u)
[ "${#seams[@]}" -gt 0 ] || { echo "no test seam is declared: the check would pass whatever ships"; exit 1; }

status=0
for program in "$@"; do
  found=$(nm -C --defined-only "$program" | grep -Eo "[ :]($(IFS='|'; echo "${seams[*]}"))\(" | sort -u || true)
  if [ -n "$found" ]; then
    echo "$program holds test seams:$(echo "$found" | tr -d ' (' | tr '\n' ' ')"
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "no test seam in $* (looked for: ${seams[*]})"
exit "$status"
