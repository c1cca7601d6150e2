#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}

bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh" "$build" -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF

if [ -x "$build/veltrane_game" ]; then
  exec "$build/veltrane_game" "$@"
fi
echo "Built the libraries in $build; the game program itself does not exist yet (see README)."
