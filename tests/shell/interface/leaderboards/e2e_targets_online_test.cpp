// The click targets of the end-to-end run on the online program's Scores page (tools/e2e_targets.txt,
// page "Scores online") lie where the interface with the leaderboards section shows their widgets.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/leaderboards/online_layer.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

namespace e2e_targets_online_test {

constexpr int kScoresPage = 7;

class E2eTargetsOnlineTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
    uitest::Online() = {};
  }
};

// Whether the pointer there reaches the box, through the interface's own hit testing.
static bool Reaches(gu::UIManager& manager, gu::BoxNode* box, int x, int y) {
  MouseState state;
  state.x = x;
  state.y = y;
  manager.root->DispatchMouse(math3::Vec2<double>(x, y), gu::kMouseOver, state, state);
  const bool hovered = box->IsHovered();
  manager.root->DispatchMouse(math3::Vec2<double>(-1000, -1000), gu::kMouseOver, state, state);
  return hovered;
}

// "leaderboards bar" lies on the thumb of the table's horizontal scroll bar, which rests at the bar's left
// end; "leaderboards bar end" lies on the bar 12 pixels in from its right end, where the thumb ends up
// when the run drags it there.
static void ExpectBarTargetInPlace(gu::UIManager& manager, gu::UINode* host, const uitest::E2eTarget& t) {
  // The scroll box's grid: the view, the vertical bar, a row break and the horizontal bar.
  gu::UINode* h_bar = host->GetParent()->GetFirstChild()->GetPrev();
  const std::vector<gu::BoxNode*> boxes = widget_walk::NodesOf<gu::BoxNode>(h_bar);
  ASSERT_EQ(boxes.size(), 2u);
  gu::BoxNode* track = boxes.front();
  gu::BoxNode* thumb = boxes.back();
  math3::Vec2<int> at;
  if (t.label == "leaderboards bar") {
    if (Reaches(manager, thumb, t.x, t.y)) return;
    ASSERT_TRUE(uitest::LocateNode(manager, thumb, &at));
  } else {
    ASSERT_EQ(t.label, "leaderboards bar end");
    if (Reaches(manager, track, t.x, t.y) && !Reaches(manager, thumb, t.x, t.y) &&
        Reaches(manager, track, t.x + 11, t.y) && !Reaches(manager, track, t.x + 12, t.y))
      return;
    ASSERT_TRUE(uitest::LocateNode(manager, track, &at));
    while (Reaches(manager, track, at.x + 1, at.y)) ++at.x;
    at.x -= 11;
  }
  ADD_FAILURE() << "the line should read: " << t.page << "|" << t.label << "|" << at.x << "|" << at.y;
}

TEST_F(E2eTargetsOnlineTest, EveryTargetOnTheScoresPageLiesOnItsWidget) {
  uitest::E2eScreen screen;
  Build();
  gui->mSelectedPage.Set(kScoresPage);
  // The table of the 11 leaderboards, as wide as the program's.
  uitest::Online().columns = 11;
  uitest::Online().needs_rebuild = true;
  uitest::RunFrames(2);
  gu::UIManager& manager = gui->mUIManager;
  int checked = 0;
  for (const uitest::E2eTarget& t : uitest::ReadE2eTargets()) {
    if (t.page != "Scores online") continue;
    ++checked;
    if (t.label.rfind("leaderboards bar", 0) == 0)
      ExpectBarTargetInPlace(manager, gui->mLeaderboardsHost.get(), t);
    else
      uitest::ExpectTargetInPlace(manager, t);
  }
  EXPECT_EQ(checked, 3);
}

}  // namespace e2e_targets_online_test
