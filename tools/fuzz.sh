#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time, as many at once as there are cores (VELTRANE_FUZZ_JOBS):
# tools/fuzz.sh [seconds-per-target] [target...]
# Exits non-zero when any target crashes, hangs or trips a sanitizer; the input that did it is kept
# under <build>/artifacts/. Seeds come from tests/fuzz/corpus/<target>/ and <build>/seeds/<target>/,
# read-only; what the fuzzer finds goes to <build>/corpus/<target>/ and carries over to the next run in
# the same build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
shift || true

bash "$root/tools/install_deps.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DVELTRANE_FUZZ=ON -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF >/dev/null
cmake --build "$build" --target veltrane_fuzz_targets -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

# OGG seeds are made here, not kept in the tree: a short tone of 1, 2, 3 and 6 channels.
if command -v sox >/dev/null; then
  mkdir -p "$build/seeds/ogg_fuzz"
  for c in 1 2 3 6; do sox -n -r 8000 -c "$c" -C -1 "$build/seeds/ogg_fuzz/tone$c.ogg" synth 0.02 sine 440; done
fi

# A quarantine of 16 MiB rather than 256: freed memory stays poisoned for many inputs, far longer than
# one input lives, and the targets no longer spend most of their time on fresh pages.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}
# One target a core at a time: libFuzzer runs on one thread, and each target keeps its whole time.
jobs=${VELTRANE_FUZZ_JOBS:-$(nproc)}
fuzz_one() {
  local t=$1
  local corpus=$build/corpus/$t
  local seeds=$root/tests/fuzz/corpus/$t
  mkdir -p "$corpus" "$build/artifacts"
  local args=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -close_fd_mask=3
              -artifact_prefix="$build/artifacts/$t-" -print_final_stats=1)
  if [ -f "$root/tests/fuzz/$t.dict" ]; then args+=(-dict="$root/tests/fuzz/$t.dict"); fi
  local dirs=("$corpus")
  if [ -d "$seeds" ]; then dirs+=("$seeds"); fi
  if [ -d "$build/seeds/$t" ]; then dirs+=("$build/seeds/$t"); fi
  # Each target's report comes in one piece when it ends, so that reports of targets running at once
  # do not mix.
  if "$build/tests/fuzz/$t" "${args[@]}" "${dirs[@]}" 2>"$build/$t.log"; then
    { echo "fuzzed $t for ${seconds}s"
      grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb):' "$build/$t.log" || true
    } >"$build/$t.report"
    return 0
  fi
  { tail -n 60 "$build/$t.log"
    echo "fuzz target $t FAILED; full log $build/$t.log, inputs in $build/artifacts/"
  } >"$build/$t.report"
  return 1
}
passed=0
failed=0
declare -A running=()
# Waits for one running target and counts its verdict.
reap() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  cat "$build/${running[$pid]}.report"
  if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  unset "running[$pid]"
}
for t in "${targets[@]}"; do
  if [ ${#running[@]} -ge "$jobs" ]; then reap; fi
  fuzz_one "$t" &
  running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do reap; done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
