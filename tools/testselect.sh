# shellcheck shell=bash
# The test command's checks of the phases that pick tests (sourced by tools/test.sh): a phase fails
# when any pattern of its filter or any label it names picks no test, so that a renamed suite or
# program cannot drop out of a phase unseen.

# The tests of a GoogleTest program that one pattern names, one a line.
gtest_listed() {
  "$1" --gtest_list_tests --gtest_filter="$2" 2>/dev/null | grep -E '^  [^ ]' || true
}

# Fails, after naming each, when a pattern of the filter's positive part picks no test of the program.
gtest_filter_matches() {
  local program=$1 filter=$2 positive pattern status=0
  local -a patterns
  positive=${filter%%-*}
  IFS=: read -r -a patterns <<<"${positive:-*}"
  for pattern in "${patterns[@]}"; do
    [ -n "$pattern" ] || continue
    if [ -z "$(gtest_listed "$program" "$pattern")" ]; then
      echo "no test of $program matches $pattern"
      status=1
    fi
  done
  return "$status"
}

# Runs a GoogleTest program (the command line given, the program the first argument that is an
# executable file's path) and fails when it ran no test, or when a pattern of its filter (the
# --gtest_filter argument, else GTEST_FILTER) picks none: GoogleTest passes a filter that matches
# nothing.
gtest_ran() {
  local arg program="" filter=${GTEST_FILTER:-} log status=0
  for arg in "$@"; do
    case $arg in
      --gtest_filter=*) filter=${arg#--gtest_filter=} ;;
      */*) if [ -z "$program" ] && [ -f "$arg" ] && [ -x "$arg" ]; then program=$arg; fi ;;
    esac
  done
  if [ -z "$program" ]; then
    echo "no test program in: $*"
    return 1
  fi
  if [ -n "$filter" ]; then gtest_filter_matches "$program" "$filter" || return 1; fi
  log=$(mktemp)
  "$@" 2>&1 | tee "$log" || status=$?
  if [ "$status" -eq 0 ] && ! grep -Eq '^\[==========\] [1-9][0-9]* tests? from .* ran\.' "$log"; then
    echo "no test ran: $*"
    status=1
  fi
  rm -f "$log"
  return "$status"
}

# Fails, after naming each, when a label labels no test of the CTest build folder in the working folder.
ctest_labels_match() {
  local label status=0
  for label in "$@"; do
    if ! ctest -N -L "^$label\$" | grep -Eq '^Total Tests: [1-9]'; then
      echo "no test is labelled $label"
      status=1
    fi
  done
  return "$status"
}
