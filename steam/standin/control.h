// Test control of the local service: faults to inject and the record of every call made to it.
// Whole-program runs set the same faults through the environment variable "VELTRANE_STANDIN", read by
// SteamAPI_Init: comma-separated words "fail_start", "no_user_stats", "no_friends", "fail_answers" and
// "delay=N", for example "no_friends,delay=3". When the variable is set its faults replace those of
// SetFaults; unknown words are logged and skipped.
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

// One call into the service: its function name and its arguments in order, as text. Recorded are
// SteamAPI_Init, SteamAPI_Shutdown, the call-result registrations and every interface method; not the
// per-frame SteamAPI_RunCallbacks nor the interface accessors.
struct RecordedCall {
  std::string function;
  std::vector<std::string> arguments;
};

void SetFaults(const Faults& faults);
const std::vector<RecordedCall>& RecordedCalls();
void ClearRecordedCalls();

}  // namespace standin
