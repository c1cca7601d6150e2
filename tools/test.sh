#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every fuzz target for 20 seconds (tools/fuzz.sh), then the whole test suite headless:
# one Xvfb with Mesa's software renderer, OpenAL Soft's null driver.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_TEST_BUILD:-$root/build-test}

bash "$root/tools/install_deps.sh"
bash "$root/tools/build.sh" "$build" -DVELTRANE_SANITIZE=ON -DVELTRANE_BENCH=ON

# Every file parser's fuzz target, for a bounded time; its failure is reported after the tests.
fuzz_status=0
bash "$root/tools/fuzz.sh" 20 || fuzz_status=$?

export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600
exit "$fuzz_status"
