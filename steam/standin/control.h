// Test control of the local service: faults to inject and the record of every call made to it.
// Whole-program runs set the same faults through the environment variable "VELTRANE_STANDIN"
// (read by SteamAPI_Init).
#pragma once

#include <string>
#include <vector>

namespace standin {

struct Faults {
  bool fail_start = false;     // SteamAPI_Init returns false
  bool no_user_stats = false;  // SteamUserStats returns null
  bool no_friends = false;     // SteamFriends returns null
  int answer_delay = 0;        // pumps an answer waits before it is delivered
  bool fail_answers = false;   // answers arrive with the I/O-failure flag and no record
};

// One call into the service: its function name and its arguments in order, as text.
struct RecordedCall {
  std::string function;
  std::vector<std::string> arguments;
};

void SetFaults(const Faults& faults);
const std::vector<RecordedCall>& RecordedCalls();
void ClearRecordedCalls();

}  // namespace standin
