#!/usr/bin/env bash
# Installs what is missing, checks the formatting, checks that every source file compiles on its own
# (tools/check_alone.py, the front end only), builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors; the build links every library alone with only its
# declared dependencies, cmake/linkalone.cmake), runs every fuzz target for 20 seconds
# (tools/fuzz.sh), then the whole test suite headless: one Xvfb with Mesa's software renderer,
# OpenAL Soft's null driver; then the script time tests again on a core shared with three busy
# processes; then the whole game end to end (tools/e2e.sh); then the server's
# stress run; last the arena tests (the cloud's build thread) and the script tests (the watchdog's
# thread and signals) again in a ThreadSanitizer build of their own, and in a build without sanitizers
# at CMake's Release level the world and arena tests again (faults that only optimisation shows) and the
# crash handler's tests (they own SIGSEGV there); the programs built as a player builds them hold no test
# seam (tools/check_seams.sh). A phase that picks tests fails when it picks none, or when any pattern of
# its filter or any label it names picks none (tools/testselect.sh), and every test program of both test
# phases runs each suite twice in one process: state kept from one run to the next fails (what happens
# once in a process runs in a fresh one). Prints the wall and CPU time (user + system) each phase took.
# VELTRANE_DISPLAY names the X display number of each Xvfb it starts (default: the first free one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELTRANE_TEST_BUILD:-$root/build-test}
tsan_build=${VELTRANE_TSAN_BUILD:-$root/build-tsan}
tsan_tests="arena/arena_tests arena/arena_gl_tests scripting/scripting_tests"
tsan_targets=()
for t in $tsan_tests; do tsan_targets+=("${t#*/}"); done
crash_build=${VELTRANE_CRASH_BUILD:-$root/build-crash}
alone_build=${VELTRANE_ALONE_BUILD:-$root/build-alone}
player_build=${VELTRANE_PLAYER_BUILD:-$root/build-player}
crash_targets="veltrane_game veltrane_game_steam shell_crash_probe shell_crashhandler_test"
release_tests="world_tests world_gl_tests world_world_headless_test render_world_gl_tests bots_world_tests arena_tests arena_gl_tests"

# CPU time (user + system, in clock ticks) of the finished child processes of this shell.
children_cpu() {
  local stat
  stat=$(cat /proc/$$/stat)
  read -r -a stat <<<"${stat##*) }"
  echo $((stat[13] + stat[14]))
}
ticks=$(getconf CLK_TCK)

# The screen of the test suite's Xvfb. -noreset: when its last client goes, the server resets, and a
# client connecting meanwhile is refused (on two cores the tests often leave it without one).
screen="-screen 0 1280x1024x24 -noreset"
# xvfb-run on the first free display number, or on VELTRANE_DISPLAY (a machine several runs share) once
# the server before it on that number has gone: xvfb-run leaves its server ending.
xvfb() {
  if [ -z "${VELTRANE_DISPLAY:-}" ]; then
    xvfb-run -a "$@"
    return
  fi
  local tries=100
  while [ -e "/tmp/.X$VELTRANE_DISPLAY-lock" ] && [ "$tries" -gt 0 ]; do
    sleep 0.1
    tries=$((tries - 1))
  done
  xvfb-run -n "$VELTRANE_DISPLAY" "$@"
}

# gtest_ran and ctest_labels_match: a phase that picks tests fails when a pattern or label picks none.
source "$root/tools/testselect.sh"
phase_start=$SECONDS
phase_cpu=$(children_cpu)
phase() {
  local cpu
  cpu=$(children_cpu)
  echo "== phase: $1 took $((SECONDS - phase_start)) s, CPU $(((cpu - phase_cpu) / ticks)) s"
  phase_start=$SECONDS
  phase_cpu=$cpu
}

bash "$root/tools/install_deps.sh"
phase "install"

bash "$root/tools/check_format.sh"
# The gl script table's constants are generated from the installed OpenGL headers.
python3 "$root/tools/make_gl_constants.py" | cmp -s - "$root/scripting/gl/glconstants.cpp" ||
  { echo "scripting/gl/glconstants.cpp differs from what tools/make_gl_constants.py writes"; exit 1; }
phase "format check"

# The builds compile their files in batches, where a file may lean on what the files before it
# included. A folder configured file by file (never built) names each file in its compile commands.
cmake -S "$root" -B "$alone_build" -DCMAKE_BUILD_TYPE= -DVELTRANE_UNITY=OFF -DVELTRANE_UNITY_TESTS=OFF \
  -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=ON -DVELTRANE_TEST_SEAMS=ON >/dev/null
python3 "$root/tools/check_alone.py" "$alone_build"
phase "compile alone check"

# The programs of the test builds carry the test seams (a call the watchdog cannot stop, a shorter limit)
# that the program tests and the end-to-end run drive; a build for players has none (VELTRANE_TEST_SEAMS).
bash "$root/tools/build.sh" "$build" -DVELTRANE_SANITIZE=ON -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=ON \
  -DVELTRANE_TEST_SEAMS=ON
phase "sanitizer build"

# ThreadSanitizer excludes the other sanitizers: its own folder, and only the tests of the threads.
VELTRANE_TARGETS="${tsan_targets[*]}" bash "$root/tools/build.sh" "$tsan_build" \
  -DVELTRANE_TSAN=ON -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=OFF -DVELTRANE_TEST_SEAMS=ON
phase "thread sanitizer build"

# The crash handler exists only without sanitizers: the programs, the probe and their test. The
# sanitizer builds compile at -O1, and a miscompiled rounding, say, shows only above that: the world
# and arena tests are built here too, at CMake's Release level like everything here (the test
# programs themselves stay at -O0, see tests/CMakeLists.txt). One folder compiles the libraries once.
# The level's flags are CMake's own, given so that a folder configured at another level follows.
VELTRANE_TARGETS="$crash_targets $release_tests" bash "$root/tools/build.sh" "$crash_build" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG" \
  -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=OFF -DVELTRANE_TEST_SEAMS=ON
phase "release build"

# The programs as a player builds them (no tests, no test seams) ship nothing only tests call. The
# release build's flags: only the files that hold seams compile again, ccache has the rest.
seams_status=0
VELTRANE_TARGETS="veltrane_game veltrane_game_steam" bash "$root/tools/build.sh" "$player_build" \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O3 -DNDEBUG" \
  -DVELTRANE_WERROR=ON -DVELTRANE_BENCH=OFF -DVELTRANE_TESTS=OFF -DVELTRANE_TEST_SEAMS=OFF
bash "$root/tools/check_seams.sh" "$player_build/veltrane_game" "$player_build/veltrane_game_steam" ||
  seams_status=$?
phase "player build"

# Every file parser's fuzz target, for a bounded time; its failure is reported after the tests.
fuzz_status=0
bash "$root/tools/fuzz.sh" 20 || fuzz_status=$?
phase "fuzzing"

export LIBGL_ALWAYS_SOFTWARE=1
export ALSOFT_DRIVERS=null
# Test scenes are tiny: llvmpipe draws them fastest in the calling thread, without its thread pool.
export LP_NUM_THREADS=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
test_status=0
# Each suite runs twice in one process, so that a test that keeps state from one run to the next fails
# here (what happens once in a process runs in a fresh one, a death test's).
xvfb -s "$screen" env GTEST_REPEAT=2 ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600 ||
  test_status=$?
phase "tests"

# The script time limit counts a call's own CPU time: its tests hold on a busy machine. They run again
# on one core shared with three busy processes, which end with the phase whatever happens.
busy_status=0
(
  busy=()
  trap 'kill "${busy[@]}" 2>/dev/null || true; wait' EXIT
  trap 'exit 1' INT TERM
  for _ in 1 2 3; do
    taskset -c 0 yes >/dev/null &
    busy+=("$!")
  done
  gtest_ran taskset -c 0 "$build/tests/scripting/scripting_tests" --gtest_brief=1 --gtest_filter='TimeAndMemoryTest.*:TimeAndMemory.*'
  gtest_ran xvfb -s "$screen" taskset -c 0 "$build/tests/scriptapi/scriptapi_gl_tests" \
    --gtest_brief=1 --gtest_filter='*HostileTimeTest*/CaughtByPcall:*HostileTimeTest*/LoopOfCCalls'
) || busy_status=$?
phase "script time tests on a busy core"

# The whole game as a player drives it, both programs one after the other, each in an Xvfb of its own at
# the size its click targets are measured for, llvmpipe with its thread pool (the game's frames are
# large); a failed run keeps its files. It plays the programs of the build without sanitizers: under
# AddressSanitizer a frame of a fresh user's arena (a million points) takes about a second, twenty
# times as long.
e2e_status=0
# Without -noreset a program started just after the one before it quit meets the reset and cannot connect.
e2e_screen="-screen 0 800x600x24 -noreset"
rm -rf "$build/e2e_failure" "$build/e2e_failure_online"
(unset LP_NUM_THREADS; xvfb -s "$e2e_screen" \
  timeout 300 bash "$root/tools/e2e.sh" "$crash_build/veltrane_game" "$build/e2e_failure") || e2e_status=$?
(unset LP_NUM_THREADS; xvfb -s "$e2e_screen" \
  timeout 300 bash "$root/tools/e2e.sh" --online "$crash_build/veltrane_game_steam" \
  "$build/e2e_failure_online") || e2e_status=$?
phase "end-to-end run"

# The server against 1,000 hostile loopback clients in one process, LeakSanitizer on; bounded in time.
stress_status=0
timeout 120 "$build/bench/server_stress" || stress_status=$?
phase "server stress"

tsan_status=0
for t in $tsan_tests; do
  (unset ASAN_OPTIONS
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tools/tsan.supp"
    gtest_ran xvfb -s "$screen" timeout 1200 "$tsan_build/tests/$t" --gtest_brief=1) || tsan_status=$?
done
phase "thread sanitizer tests"

# Each test program's name labels its suites: only the programs built there run, each suite twice.
release_status=0
release_labels=""
for t in $release_tests; do release_labels+="${release_labels:+|}$t"; done
# shellcheck disable=SC2086 # each program's name a label of its own
(cd "$crash_build" && ctest_labels_match $release_tests && unset ASAN_OPTIONS &&
  xvfb -s "$screen" env GTEST_REPEAT=2 ctest --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600 \
    -L "^($release_labels)\$") || release_status=$?
phase "release tests"

crash_status=0
(unset ASAN_OPTIONS; gtest_ran xvfb -s "$screen" \
  "$crash_build/tests/shell/shell_crashhandler_test" --gtest_brief=1) || crash_status=$?
phase "crash handler tests"
if [ "$test_status" -ne 0 ]; then exit "$test_status"; fi
if [ "$busy_status" -ne 0 ]; then exit "$busy_status"; fi
if [ "$e2e_status" -ne 0 ]; then exit "$e2e_status"; fi
if [ "$stress_status" -ne 0 ]; then exit "$stress_status"; fi
if [ "$tsan_status" -ne 0 ]; then exit "$tsan_status"; fi
if [ "$release_status" -ne 0 ]; then exit "$release_status"; fi
if [ "$crash_status" -ne 0 ]; then exit "$crash_status"; fi
if [ "$seams_status" -ne 0 ]; then exit "$seams_status"; fi
exit "$fuzz_status"
