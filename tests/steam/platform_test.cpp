// The shell's calls into the platform: the start-up lines with the result, the pump only once started,
// the shut-down lines, and the bounded wait at exit for uploads that still wait for their finds.
#include "steam/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "network/flavour.h"
#include "settings/settings.h"
#include "steam/leaderboards.h"
#include "steam/standin/control.h"
#include "tests/steam/online_layer_helpers.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "world/leaderboards.h"
#include "world/scorekeeper.h"

namespace platform_test {

using ::testing::MatchesRegex;

// The lines of main's log; the service writes lines of its own in between.
static std::string MainLines(const std::string& out) {
  std::istringstream in(out);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find(":main) ") != std::string::npos) kept += line + "\n";
  return kept;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetVFS()->SetFolder("userdata", dir.Path());
    Leaderboards::ResetForTest();
  }
  void TearDown() override { steamtest::StopPlatform(); }

  std::string Start(const standin::Faults& faults = {}) {
    standin::SetFaults(faults);
    testsupport::CaptureStreams cap;
    StorePlatform::StartUp();
    standin::ClearRecordedCalls();
    return cap.Out();
  }
  static std::vector<std::string> Functions() {
    std::vector<std::string> names;
    for (const standin::RecordedCall& call : standin::RecordedCalls()) names.push_back(call.function);
    return names;
  }
  static size_t Count(const std::string& function) {
    const std::vector<std::string> names = Functions();
    return static_cast<size_t>(std::count(names.begin(), names.end(), function));
  }

  testsupport::TempDir dir;
};

TEST_F(PlatformTest, StartAndShutDownLines) {
  EXPECT_THAT(Start(), MatchesRegex("\\([0-9]+:main\\) Initializing Steam\n"
                                    "\\([0-9]+:main\\) Steam initialized, result=1\n"));
  EXPECT_TRUE(StorePlatform::Started());
  testsupport::CaptureStreams cap;
  StorePlatform::ShutDown();
  EXPECT_THAT(MainLines(cap.Out()), MatchesRegex("\\([0-9]+:main\\) Shutting down Steam\n"
                                                 "\\([0-9]+:main\\) Steam shut down\n"));
  EXPECT_EQ(Functions(), std::vector<std::string>{"SteamAPI_Shutdown"});
  EXPECT_FALSE(StorePlatform::Started());
}

TEST_F(PlatformTest, AFailedStartIsLoggedAndNeitherPumpedNorShutDown) {
  standin::Faults faults;
  faults.fail_start = true;
  EXPECT_THAT(Start(faults), MatchesRegex("\\([0-9]+:main\\) Initializing Steam\n"
                                          "\\([0-9]+:main\\) Steam initialized, result=0\n"));
  EXPECT_FALSE(StorePlatform::Started());
  testsupport::CaptureStreams cap;
  StorePlatform::RunCallbacks();
  StorePlatform::ShutDown();
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(Functions(), std::vector<std::string>{});
}

// The exit uploads the scores before the leaderboards are found: the finds are answered during the
// wait, and the values go out before the service stops.
TEST_F(PlatformTest, UploadsMadeAtExitAreSentBeforeTheShutDown) {
  Start();
  game_mode_button.Set(1);
  ScoreKeeper scores;
  {
    testsupport::CaptureStreams quiet;
    scores.AddEvent(1, 3);
    Leaderboards::UploadScores(scores);
  }
  EXPECT_TRUE(Leaderboards::UploadsPending());
  testsupport::CaptureStreams cap;
  StorePlatform::ShutDown();
  const std::string out = cap.Out();
  EXPECT_EQ(Count("UploadLeaderboardScore"), 55u);
  EXPECT_FALSE(Leaderboards::UploadsPending());
  EXPECT_EQ(out.find("unsent"), std::string::npos) << out;
  EXPECT_LT(out.find("OnUploadScore Enemies shot/life"), out.find(":main) Shutting down Steam"));
  EXPECT_EQ(Leaderboards::At(4 * 11 + 1).best, 3);
}

// Answers that do not come in time: the wait ends at its limit and names every upload left unsent.
TEST_F(PlatformTest, TheWaitIsBoundedAndLogsWhatStaysUnsent) {
  standin::Faults slow;
  slow.answer_delay = 1000000;
  Start(slow);
  {
    testsupport::CaptureStreams quiet;
    Leaderboards::Connect();
  }
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(StorePlatform::PumpWhileUploadsPending(std::chrono::milliseconds(50)));
  const std::string out = cap.Out();
  EXPECT_THAT(out, ::testing::HasSubstr(":LogUnsent) unsent: Total/1m best=0\n"));
  EXPECT_THAT(out, ::testing::HasSubstr(":LogUnsent) unsent: Deaths/life best=0\n"));
  Leaderboards::CancelAllCalls();
}

// The layer brings the online program's network flavour along.
TEST(PlatformFlavour, TheAuthMessageHasTwelveBytes) {
  EXPECT_EQ(kAuthSize, 12u);
}

}  // namespace platform_test
