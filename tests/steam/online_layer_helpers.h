// What the online layer's tests share: the table's header row of one period, the recorded calls of one
// function, and stopping the platform with the faults, the call record and the leaderboards reset.
#pragma once

#include <string>
#include <vector>

#include "steam/leaderboards.h"
#include "steam/platform.h"
#include "steam/standin/control.h"
#include "tests/support/capture.h"
#include "world/leaderboards.h"

namespace steamtest {

inline std::vector<std::string> HeaderRow(const char* period) {
  std::vector<std::string> row;
  for (const char* stat :
       {"Total", "Enemies shot", "Allies saved", "Bonuses", "Flowers met", "Ghosts met", "Arena wormholes",
        "Snowflakes collected", "Allies shot", "Allies eaten", "Deaths"})
    row.push_back(std::string(stat) + "/" + period);
  return row;
}

// The calls of a function in the service's record, each as its arguments joined by " ".
inline std::vector<std::string> RecordedArguments(const std::string& function) {
  std::vector<std::string> found;
  for (const standin::RecordedCall& call : standin::RecordedCalls()) {
    if (call.function != function) continue;
    std::string args;
    for (const std::string& a : call.arguments) args += (args.empty() ? "" : " ") + a;
    found.push_back(args);
  }
  return found;
}

inline void StopPlatform() {
  {
    testsupport::CaptureStreams quiet;
    StorePlatform::ShutDown();
  }
  standin::SetFaults({});
  standin::ClearRecordedCalls();
  Leaderboards::ResetForTest();
}

}  // namespace steamtest
