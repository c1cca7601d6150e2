#!/usr/bin/env bash
# Configures and builds one build folder: tools/build.sh <folder> [cmake options...]
# Set VELTRANE_TARGETS to build only those targets, CMAKE_BUILD_PARALLEL_LEVEL to use fewer jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
args=(-S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
if command -v ccache >/dev/null; then args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
args+=("$@")
# Configuring again with the same options changes nothing: the build itself reruns CMake when a
# CMakeLists.txt changed.
stamp=$dir/.configured_with
if [ ! -f "$dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "${args[*]}" ]; then
  # A new folder gets Ninja when it is there (it finds nothing to do quickest); a configured folder
  # keeps its generator.
  generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
  cmake "${args[@]}" "${generator[@]}" >/dev/null
  printf '%s' "${args[*]}" >"$stamp"
fi
targets=()
for t in ${VELTRANE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
