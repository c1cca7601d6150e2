// The Scores page and the per-frame update with the online program's layer, in process against the
// local service: the leaderboards section while the service runs, connected by the menu the game opens
// on, one callback pump per update ahead of the table check, Refresh and the view modes reaching the
// leaderboards, and the local score table when the platform does not start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "steam/leaderboards.h"
#include "steam/platform.h"
#include "steam/standin/control.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/steam/online_layer_helpers.h"
#include "tests/support/capture.h"
#include "world/leaderboards.h"

namespace scores_steam_test {

using Texts = std::vector<std::string>;

static Texts Concat(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ScoresSteamTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
    Leaderboards::ResetForTest();
  }

  void TearDown() override {
    steamtest::StopPlatform();
    scoring_time_interval_id.ResetToDefault();
    InterfaceTest::TearDown();
  }

  void StartPlatform(const standin::Faults& faults = {}) {
    standin::SetFaults(faults);
    testsupport::CaptureStreams cap;
    StorePlatform::StartUp();
    start_lines = cap.Out();
  }

  gu::UINode* Page() { return widget_walk::NotebookPage(*gui, 7); }
  Texts Table() { return widget_walk::LabelTexts(gui->mLeaderboardsHost.get()); }

  // One update of the application object; its log lines are added to log.
  void Frame() {
    testsupport::CaptureStreams cap;
    gui->Update(0.01);
    log += cap.Out();
  }

  void PressButton(const std::string& label) {
    gu::BoxNode* box = widget_walk::ButtonOf(Page(), label);
    ASSERT_NE(box, nullptr) << label;
    testsupport::CaptureStreams cap;
    widget_walk::Press(box);
    log += cap.Out();
  }

  std::string start_lines;
  std::string log;
};

TEST_F(ScoresSteamTest, TheRunningServiceShowsTheLeaderboardsSection) {
  StartPlatform();
  EXPECT_THAT(start_lines, ::testing::MatchesRegex("\\([0-9]+:main\\) Initializing Steam\n"
                                                   "\\([0-9]+:main\\) Steam initialized, result=1\n"));
  Build();
  EXPECT_EQ(widget_walk::LabelTexts(Page()),
            (Texts{"Scoring time:", "Flash(1m)", "Blitz(5m)", "Run(20m)", "Hour", "Life", "Display score",
                   "Leaderboards:", "Refresh", "Top 10", "My place", "Friends"}));
  ASSERT_NE(gui->mLeaderboardsHost.get(), nullptr);
  EXPECT_EQ(Table(), Texts{});
  // The menu the game opens on has connected the leaderboards: the first frame's pump answers the finds.
  EXPECT_EQ(steamtest::RecordedArguments("FindOrCreateLeaderboard").size(), 55u);
  Frame();
  EXPECT_EQ(Table(), Concat(steamtest::HeaderRow("5m"), Texts(11, "Downloading")));
}

// The answers of a download arrive in the pump of the update that builds the table with them; a
// second pump in the same update would deliver the downloads that the find answers send.
TEST_F(ScoresSteamTest, OnePumpPerUpdateAheadOfTheTableCheck) {
  StartPlatform();
  Build();
  Frame();  // the finds are answered; their downloads are sent
  EXPECT_EQ(Table(), Concat(steamtest::HeaderRow("5m"), Texts(11, "Downloading")));
  EXPECT_EQ(Leaderboards::At(11).status, Leaderboards::Leaderboard::kDownloading);
  Frame();  // the downloads are answered and the table shows them
  EXPECT_EQ(Table(), Concat(steamtest::HeaderRow("5m"), Texts(11, "#1 Player : 0")));
  EXPECT_EQ(Leaderboards::RebuildCounter(), 0);
}

TEST_F(ScoresSteamTest, RefreshTheViewModesAndTheTimeWindowReachTheLeaderboards) {
  StartPlatform();
  Build();
  Frame();
  Frame();
  standin::ClearRecordedCalls();
  PressButton("Refresh");
  EXPECT_EQ(Leaderboards::RebuildCounter(), 1);
  EXPECT_EQ(steamtest::RecordedArguments("DownloadLeaderboardEntries").size(), 55u);
  standin::ClearRecordedCalls();
  PressButton("Friends");
  EXPECT_NE(log.find(":SetViewMode) mode=2\n"), std::string::npos) << log;
  EXPECT_EQ(Leaderboards::RequestKind(), 2);
  const Texts downloads = steamtest::RecordedArguments("DownloadLeaderboardEntries");
  ASSERT_EQ(downloads.size(), 55u);
  EXPECT_THAT(downloads[0], ::testing::EndsWith(" 2 0 10"));
  Frame();
  // Another time window: the next frame shows its leaderboards, without a download.
  standin::ClearRecordedCalls();
  PressButton("Hour");
  Frame();
  const Texts table = Table();
  ASSERT_GE(table.size(), 11u);
  EXPECT_EQ(Texts(table.begin(), table.begin() + 11), steamtest::HeaderRow("hour"));
  EXPECT_EQ(steamtest::RecordedArguments("DownloadLeaderboardEntries"), Texts{});
}

// Only the menu or a dialog shows the table: what arrives meanwhile is built once, when it shows again.
TEST_F(ScoresSteamTest, TheBareGameViewBuildsNoTable) {
  StartPlatform();
  Build();
  Frame();
  ui_pager.Set(0);
  log.clear();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(Leaderboards::At(11).status, Leaderboards::Leaderboard::kSuccess);
  EXPECT_EQ(Table(), Concat(steamtest::HeaderRow("5m"), Texts(11, "Downloading")));
  ui_pager.Set(1);
  Frame();
  Frame();
  EXPECT_EQ(Table(), Concat(steamtest::HeaderRow("5m"), Texts(11, "#1 Player : 0")));
  size_t builds = 0;
  for (size_t at = log.find(":BuildView) BuildView\n"); at != std::string::npos;
       at = log.find(":BuildView) BuildView\n", at + 1))
    ++builds;
  EXPECT_EQ(builds, 1u);
}

TEST_F(ScoresSteamTest, AFailedStartKeepsTheLocalScoresAndNeverPumps) {
  standin::Faults faults;
  faults.fail_start = true;
  StartPlatform(faults);
  EXPECT_THAT(start_lines, ::testing::MatchesRegex("\\([0-9]+:main\\) Initializing Steam\n"
                                                   "\\([0-9]+:main\\) Steam initialized, result=0\n"));
  EXPECT_FALSE(StorePlatform::Started());
  Build();
  EXPECT_EQ(gui->mLeaderboardsHost.get(), nullptr);
  const Texts texts = widget_walk::LabelTexts(Page());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Leaderboards:"), 0);
  standin::ClearRecordedCalls();
  Frame();
  Frame();
  EXPECT_EQ(log.find("SteamAPI_RunCallbacks"), std::string::npos) << log;
  testsupport::CaptureStreams cap;
  StorePlatform::ShutDown();
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(steamtest::RecordedArguments("SteamAPI_Shutdown"), Texts{});
}

}  // namespace scores_steam_test
