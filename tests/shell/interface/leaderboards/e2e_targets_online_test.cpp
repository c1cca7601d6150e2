// The click targets of the end-to-end run on the online program's Scores page (tools/e2e_targets.txt,
// page "Scores online") lie where the interface with the leaderboards section shows their widgets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/leaderboards/online_layer.h"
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

TEST_F(E2eTargetsOnlineTest, EveryTargetOnTheScoresPageLiesOnItsWidget) {
  uitest::E2eScreen screen;
  Build();
  gui->mSelectedPage.Set(kScoresPage);
  uitest::RunFrames(1);
  gu::UIManager& manager = gui->mUIManager;
  int checked = 0;
  for (const uitest::E2eTarget& t : uitest::ReadE2eTargets()) {
    if (t.page != "Scores online") continue;
    ++checked;
    uitest::ExpectTargetInPlace(manager, t);
  }
  EXPECT_GT(checked, 0);
}

}  // namespace e2e_targets_online_test
