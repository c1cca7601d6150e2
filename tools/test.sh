#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors), runs every fuzz target for 20 seconds
# (tools/fuzz.sh), then the whole test suite headless: one Xvfb with Mesa's software renderer,
# OpenAL Soft's null driver. Prints the time each phase took.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_TEST_BUILD:-$root/build-test}

phase_start=$SECONDS
phase() {
  echo "== phase: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

bash "$root/tools/install_deps.sh"
phase "install"

bash "$root/tools/check_format.sh"
# The gl script table's constants are generated from the installed OpenGL headers.
python3 "$root/tools/make_gl_constants.py" | cmp -s - "$root/scripting/glconstants.cpp" ||
  { echo "scripting/glconstants.cpp differs from what tools/make_gl_constants.py writes"; exit 1; }
phase "format check"

bash "$root/tools/build.sh" "$build" -DVELTRANE_SANITIZE=ON -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=ON
phase "sanitizer build"

# Every file parser's fuzz target, for a bounded time; its failure is reported after the tests.
fuzz_status=0
bash "$root/tools/fuzz.sh" 20 || fuzz_status=$?
phase "fuzzing"

export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
test_status=0
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure -j "$(nproc)" --timeout 600 || test_status=$?
phase "tests"
if [ "$test_status" -ne 0 ]; then exit "$test_status"; fi
exit "$fuzz_status"
