// The standalone program's leaderboard layer: nothing available, nothing done, achievements logged.
#include "world/leaderboards.h"

#include <gmock/gmock.h>

#include "glhelper/gu/gu_manager.h"
#include "tests/support/capture.h"
#include "world/scorekeeper.h"

namespace {

TEST(LeaderboardsStandalone, NothingIsAvailableAndTheCallsDoNothing) {
  ScoreKeeper scores;
  gu::UIManager mgr;
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(StatsAvailable());
  EXPECT_FALSE(Leaderboards::NeedsRebuild());
  Leaderboards::Connect();
  Leaderboards::RefreshAll();
  Leaderboards::UploadScores(scores);
  Leaderboards::SetViewMode(2);
  Leaderboards::BuildView(mgr, "leaderboards_table");
  StorePlatform::StartUp();
  StorePlatform::RunCallbacks();
  StorePlatform::ShutDown();
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(cap.Err(), "");
  // Even with a real manager and a table name, BuildView must leave the manager without a root.
  EXPECT_EQ(mgr.root.get(), nullptr);
}

TEST(LeaderboardsStandalone, AnAchievementIsOneLogLine) {
  for (const char* name : {"picked_a_bonus", "killed friendly", ""}) {
    testsupport::CaptureStreams cap;
    SetAchievement(name);
    // The pattern has to match the whole output, so a second line would fail. Names go into it
    // unescaped and must therefore hold no characters special to regular expressions. An empty
    // name still leaves the space after the bracket.
    EXPECT_THAT(cap.Out(),
                ::testing::MatchesRegex("\\([0-9]+:SetAchievement\\) " + std::string(name) + "\n"));
    EXPECT_EQ(cap.Err(), "");
  }
}

}  // namespace
