// The Scores page where online statistics are available: the leaderboards section replaces the local
// table, its empty scroll box hosts the table that the per-frame update builds, and its buttons reach
// their handlers.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/window/glfw27.h"
#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/leaderboards/online_layer.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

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

// The menu the game opens on counts as a change of the interface mode: the scores are uploaded, which
// connects the leaderboards, before any flight.
TEST_F(ScoresOnlineTest, TheOpeningMenuUploadsTheScores) {
  Build();
  EXPECT_EQ(uitest::Online().uploads, 1);
  EXPECT_EQ(uitest::Online().refresh_all, 0);
}

TEST_F(ScoresOnlineTest, RefreshAndTheViewModesReachTheirHandlers) {
  Build();
  EXPECT_TRUE(widget_walk::ButtonOf(Page(), "Top 10")->IsPressed());
  uitest::Online().uploads = 0;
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

// The table of 11 columns of 150 units is wider than its scroll box: the box's horizontal bar, drawn
// below it as a thumb shorter than the bar, drags the last column into view, and the wheel with Shift
// held scrolls back sideways, at the smallest and a large screen size.
TEST_F(ScoresOnlineTest, TheScrollBarAndShiftWheelBringEveryLeaderboardIntoView) {
  const math3::Vec2<int> screens[] = {{1000, 600}, {1920, 1080}};
  for (const math3::Vec2<int>& size : screens) {
    SCOPED_TRACE(size.x);
    uitest::E2eScreen screen(size.x, size.y);
    {
      testsupport::CaptureStreams quiet;
      gui.reset();
    }
    Build();
    gu::UIManager& mgr = gui->mUIManager;
    gui->mSelectedPage.Set(7);
    uitest::Online().columns = 11;
    uitest::Online().needs_rebuild = true;
    uitest::RunFrames(2);
    EXPECT_NE(uitest::FindShownLabel(mgr, "board 1"), nullptr);
    EXPECT_EQ(uitest::FindShownLabel(mgr, "board 11"), nullptr);

    // The scroll box's grid: the view, the vertical bar, a row break and the horizontal bar, whose
    // last box is its thumb.
    gu::UINode* host = gui->mLeaderboardsHost.get();
    gu::UINode* h_bar = host->GetParent()->GetFirstChild()->GetPrev();
    const std::vector<gu::BoxNode*> bar_boxes = widget_walk::NodesOf<gu::BoxNode>(h_bar);
    ASSERT_EQ(bar_boxes.size(), 2u);
    gu::BoxNode* track = bar_boxes.front();
    gu::BoxNode* thumb = bar_boxes.back();
    EXPECT_GT(thumb->drawn_size.x, 0);
    EXPECT_LT(thumb->drawn_size.x, track->drawn_size.x / 2);

    ASSERT_TRUE(uitest::DragNode(mgr, thumb, static_cast<int>(track->drawn_size.x)));
    EXPECT_EQ(uitest::FindShownLabel(mgr, "board 1"), nullptr);

    gu::UINode* last = uitest::FindShownLabel(mgr, "board 11");
    ASSERT_NE(last, nullptr);
    math3::Vec2<int> view;
    ASSERT_TRUE(uitest::LocateNode(mgr, last, &view));
    uitest::WheelAt(view, 10);
    EXPECT_NE(uitest::FindShownLabel(mgr, "board 11"), nullptr) << "the wheel alone does not scroll sideways";
    uitest::HoldKey(glfw27::kKeyLShift, true);
    uitest::WheelAt(view, 100);
    uitest::HoldKey(glfw27::kKeyLShift, false);
    EXPECT_NE(uitest::FindShownLabel(mgr, "board 1"), nullptr);
    EXPECT_EQ(uitest::FindShownLabel(mgr, "board 11"), nullptr);
  }
}

// The table fills from one row of statuses to ten rows of entries and an empty row: its header row stays
// where it was, at the top of the scroll box, and does not jump when the scores come.
TEST_F(ScoresOnlineTest, TheHeaderRowKeepsItsPlaceWhileTheTableFills) {
  uitest::E2eScreen screen(800, 600);
  Build();
  gu::UIManager& mgr = gui->mUIManager;
  gui->mSelectedPage.Set(7);
  uitest::Online().columns = 11;
  std::vector<math3::Vec2<int>> places;
  for (int rows : {1, 11}) {
    SCOPED_TRACE(rows);
    uitest::Online().rows = rows;
    uitest::Online().needs_rebuild = true;
    uitest::RunFrames(2);
    gu::UINode* header = uitest::FindShownLabel(mgr, "board 1");
    ASSERT_NE(header, nullptr);
    math3::Vec2<int> at;
    ASSERT_TRUE(uitest::LocateNode(mgr, header, &at));
    places.push_back(at);
  }
  EXPECT_EQ(places[0], places[1]);
  // The box starts right below its heading.
  gu::UINode* heading = uitest::FindShownLabel(mgr, "Leaderboards:");
  ASSERT_NE(heading, nullptr);
  math3::Vec2<int> heading_at;
  ASSERT_TRUE(uitest::LocateNode(mgr, heading, &heading_at));
  EXPECT_LT(places[0].y - heading_at.y, 40);
}

}  // namespace scores_online_test
