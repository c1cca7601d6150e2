// The leaderboards at their start-of-run state over a running local service, with helpers to read
// their log lines.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"
#include "steam/leaderboards.h"
#include "tests/steam/standin_fixture.h"

namespace steamtest {

class LeaderboardsTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    Leaderboards::ResetForTest();
    scoring_time_interval_id.Set(1);
  }
  void TearDown() override {
    Leaderboards::CancelAllCalls();
    StandinTest::TearDown();
    scoring_time_interval_id.Set(1);
  }
  // Restarts the service over a store file of this text.
  void RestartOver(const std::string& store, const standin::Faults& faults = {}) {
    SteamAPI_Shutdown();
    std::ofstream(StorePath()) << store;
    standin::SetFaults(faults);
    ASSERT_TRUE(SteamAPI_Init());
    standin::ClearRecordedCalls();
  }
  // Log lines "(line:function) message" as "function: message"; other lines as they are.
  static std::vector<std::string> LogLines(const std::string& out) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(start, end - start);
      start = end + 1;
      const size_t colon = line.find(':');
      const size_t close = line.find(") ");
      if (!line.empty() && line[0] == '(' && colon != std::string::npos && close != std::string::npos &&
          colon < close)
        line = line.substr(colon + 1, close - colon - 1) + ": " + line.substr(close + 2);
      lines.push_back(line);
    }
    return lines;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
  }
};

}  // namespace steamtest
