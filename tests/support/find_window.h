// Finding and focusing a window of the test display with xdotool.
#pragma once

#include <string>

namespace testsupport {

// A shell command that prints the id of the first mapped window xdotool's search finds by the criteria
// ("--pid 123", "--name '^Title$'"), and fails when none shows within a minute. A search walks every
// window of the display and ends with an X error when one of them goes meanwhile, as the windows of
// other tests on the display do: it is tried again, twice a second.
inline std::string FindWindow(const std::string& criteria) {
  const std::string search = "timeout 10 xdotool search --onlyvisible " + criteria + " 2>/dev/null";
  const std::string none = "echo \"no window (" + criteria + ") within a minute\" >&2";
  return "{ id=; for _ in $(seq 120); do id=$(" + search +
         " | head -n 1); [ -n \"$id\" ] && break; sleep 0.5; done; [ -n \"$id\" ] && echo \"$id\" || { " +
         none + "; false; }; }";
}

// A shell command that finds the window as FindWindow does, keeps its id in $id and focuses it with
// xdotool, failing when the focus has not come within 20 seconds; more xdotool commands may follow on
// its line ("... key Escape").
inline std::string FocusWindow(const std::string& criteria) {
  return "id=$(" + FindWindow(criteria) + ") && timeout 20 xdotool windowfocus --sync \"$id\"";
}

}  // namespace testsupport
