// The Scores page of the standalone build: the scoring window and the HUD toggle, and the local score
// table whose pages follow the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_walk.h"

namespace page_scores_test {

using Texts = std::vector<std::string>;

class PageScoresTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
  }

  void TearDown() override {
    scoring_time_interval_id.ResetToDefault();
    scoring_show_on_HUD.ResetToDefault();
    InterfaceTest::TearDown();
  }

  // Scores comes after the Devel page when that is built.
  gu::UINode* Page() { return widget_walk::NotebookPage(*gui, devel_devel_mode_enabled.Get() ? 8 : 7); }

  void PressButton(const std::string& label) {
    gu::BoxNode* box = widget_walk::ButtonOf(Page(), label);
    ASSERT_NE(box, nullptr) << label;
    testsupport::CaptureStreams quiet;
    widget_walk::Press(box);
  }

  // The table's pager: the one showing scoring/time_interval_id.
  gu::PagerNode* Table() {
    return widget_walk::PagerOf(gui->mUIManager, scoring_time_interval_id.data.get());
  }
};

const Texts kWindows = {"Flash(1m)", "Blitz(5m)", "Run(20m)", "Hour", "Life"};

TEST_F(PageScoresTest, ShowsTheWindowsTheToggleAndTheLocalTable) {
  for (int devel : {0, 1}) {
    devel_devel_mode_enabled.Set(devel);
    Build();
    const Texts texts = widget_walk::LabelTexts(Page());
    ASSERT_GE(texts.size(), 8u) << devel;
    EXPECT_EQ(Texts(texts.begin(), texts.begin() + 8),
              (Texts{"Scoring time:", "Flash(1m)", "Blitz(5m)", "Run(20m)", "Hour", "Life", "Display score",
                     "Score per past 1 minute (Flash):"}))
        << devel;
    for (const char* absent : {"Leaderboards:", "Refresh", "Top 10", "My place", "Friends"})
      EXPECT_EQ(widget_walk::ButtonOf(Page(), absent), nullptr) << absent;
    EXPECT_EQ(gui->mLeaderboardsHost, nullptr);
    gu::PagerNode* table = Table();
    ASSERT_NE(table, nullptr);
    // The table lies on this page.
    bool inside = false;
    for (gu::UINode* up = table; up; up = up->GetParent()) inside = inside || up == Page();
    EXPECT_TRUE(inside) << devel;
    testsupport::CaptureStreams quiet;
    gui.reset();
  }
}

// With the default window "Blitz(5m)" is pressed and the table shows the 5-minute page; each button
// turns both.
TEST_F(PageScoresTest, TheWindowButtonsTurnTheTable) {
  Build();
  gu::PagerNode* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(widget_walk::ButtonOf(Page(), "Blitz(5m)")->IsPressed());
  EXPECT_EQ(table->selected.Get(), 1);
  for (int window : {3, 0, 4, 2, 1}) {
    PressButton(kWindows[static_cast<size_t>(window)]);
    EXPECT_EQ(scoring_time_interval_id.Get(), window);
    EXPECT_EQ(table->selected.Get(), window);
    for (size_t other = 0; other < kWindows.size(); ++other)
      EXPECT_EQ(widget_walk::ButtonOf(Page(), kWindows[other])->IsPressed(),
                static_cast<int>(other) == window)
          << kWindows[other];
  }
}

TEST_F(PageScoresTest, DisplayScoreTogglesTheHUDScore) {
  Build();
  gu::BoxNode* toggle = widget_walk::ButtonOf(Page(), "Display score");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->IsPressed());
  for (int expected : {0, 1, 0}) {
    PressButton("Display score");
    EXPECT_EQ(scoring_show_on_HUD.Get(), expected);
    EXPECT_EQ(toggle->IsPressed(), expected == 1);
  }
}

}  // namespace page_scores_test
