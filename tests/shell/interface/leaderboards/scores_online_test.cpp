// The Scores page where online statistics are available: the leaderboards section replaces the local
// table, its empty scroll box hosts the table that the per-frame update builds, and its buttons reach
// their handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/leaderboards/online_layer.h"
#include "tests/shell/interface/widget_walk.h"

namespace scores_online_test {

using Texts = std::vector<std::string>;

class ScoresOnlineTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
    uitest::Online() = {};
  }

  void TearDown() override {
    scoring_time_interval_id.ResetToDefault();
    InterfaceTest::TearDown();
  }

  gu::UINode* Page() { return widget_walk::NotebookPage(*gui, 7); }

  void PressButton(const std::string& label) {
    gu::BoxNode* box = widget_walk::ButtonOf(Page(), label);
    ASSERT_NE(box, nullptr) << label;
    testsupport::CaptureStreams quiet;
    widget_walk::Press(box);
  }
};

TEST_F(ScoresOnlineTest, ShowsTheLeaderboardsSectionInsteadOfTheLocalTable) {
  Build();
  EXPECT_EQ(widget_walk::LabelTexts(Page()),
            (Texts{"Scoring time:", "Flash(1m)", "Blitz(5m)", "Run(20m)", "Hour", "Life", "Display score",
                   "Leaderboards:", "Refresh", "Top 10", "My place", "Friends"}));
  EXPECT_EQ(widget_walk::PagerOf(gui->mUIManager, scoring_time_interval_id.data.get()), nullptr);

  // The host is the scroll box's inner align, empty until a frame builds the table.
  gu::UINode* host = gui->mLeaderboardsHost.get();
  ASSERT_NE(host, nullptr);
  EXPECT_NE(dynamic_cast<gu::AlignNode*>(host), nullptr);
  EXPECT_EQ(host->GetFirstChild(), nullptr);
  bool inside = false;
  for (gu::UINode* up = host; up; up = up->GetParent()) inside = inside || up == Page();
  EXPECT_TRUE(inside);

  uitest::Online().needs_rebuild = true;
  {
    testsupport::CaptureStreams quiet;
    gui->Update(0.01);
  }
  EXPECT_EQ(uitest::Online().builds, Texts{"leaderboards_table"});
  EXPECT_EQ(widget_walk::LabelTexts(host), Texts{"table"});
}

TEST_F(ScoresOnlineTest, RefreshAndTheViewModesReachTheirHandlers) {
  Build();
  EXPECT_TRUE(widget_walk::ButtonOf(Page(), "Top 10")->IsPressed());
  PressButton("Refresh");
  EXPECT_EQ(uitest::Online().refresh_all, 1);
  EXPECT_EQ(uitest::Online().uploads, 1);
  for (const char* mode : {"Friends", "My place", "Top 10"}) PressButton(mode);
  EXPECT_EQ(uitest::Online().view_modes, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(gui->mLeaderboardsViewMode.Get(), 0);
  // The scoring window's buttons still choose the setting.
  PressButton("Hour");
  EXPECT_EQ(scoring_time_interval_id.Get(), 3);
}

}  // namespace scores_online_test
