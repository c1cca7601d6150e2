// A running local service over a store file in a temporary user folder, with no faults and an
// empty record of calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "steam/standin/control.h"
#include "steam/standin/steam_api.h"
#include "tests/steam/online_layer_helpers.h"
#include "tests/support/temp_dir.h"

namespace steamtest {

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VELTRANE_STANDIN");
    GetVFS()->SetFolder("userdata", dir.Path());
    standin::SetFaults({});
    ASSERT_TRUE(SteamAPI_Init());
    standin::ClearRecordedCalls();
  }
  void TearDown() override {
    if (SteamUserStats() || SteamFriends()) SteamAPI_Shutdown();
    standin::SetFaults({});
    unsetenv("VELTRANE_STANDIN");
  }
  // Restarts the service with these faults.
  void Restart(const standin::Faults& faults) {
    SteamAPI_Shutdown();
    standin::SetFaults(faults);
    SteamAPI_Init();
    standin::ClearRecordedCalls();
  }
  std::string StorePath() const { return dir.File("standin_store.txt"); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::vector<std::string> Calls(const std::string& function) { return RecordedArguments(function); }

  testsupport::TempDir dir;
};

}  // namespace steamtest
