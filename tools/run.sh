#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it; arguments go to the game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_BUILD:-$root/build}

bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh" "$build" -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF
exec "$build/veltrane_game" "$@"
