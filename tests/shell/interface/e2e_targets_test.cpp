// The click targets of the end-to-end run lie where the interface built with the shipped style shows
// their widgets. The targets of the online program's pages are checked by the online interface's test.
#include "tests/shell/interface/e2e_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/shell/interface/page_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

namespace e2e_targets_test {

using uitest::E2eTarget;

static bool Online(const E2eTarget& t) {
  const std::string suffix = " online";
  return t.page.size() > suffix.size() &&
         t.page.compare(t.page.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class E2eTargetsTest : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    screen = std::make_unique<uitest::E2eScreen>();
  }

  void TearDown() override {
    PageTest::TearDown();
    screen.reset();
  }

  std::unique_ptr<uitest::E2eScreen> screen;
};

// The run reaches each page through a button of the column listed before the page's targets; a slider
// target lies on the slider of its row, a spin target on the button that steps its row's number up.
TEST_F(E2eTargetsTest, EveryTargetLiesOnItsWidget) {
  const std::vector<E2eTarget> targets = uitest::ReadE2eTargets();
  ASSERT_FALSE(targets.empty());
  Build();
  uitest::RunFrames(1);
  gu::UIManager& manager = gui->mUIManager;
  std::vector<E2eTarget> seen;
  std::string page = "Game";
  for (const E2eTarget& t : targets) {
    if (Online(t)) continue;
    if (t.page != page) {
      const E2eTarget* button = nullptr;
      for (const E2eTarget& s : seen)
        if (s.page == page && s.label == t.page) button = &s;
      ASSERT_NE(button, nullptr) << "no target opens the page " << t.page;
      const int before = gui->mSelectedPage.Get();
      uitest::ClickAt(math3::Vec2<int>(button->x, button->y));
      ASSERT_NE(gui->mSelectedPage.Get(), before) << t.page;
      page = t.page;
    }
    seen.push_back(t);
    std::string row;
    double along = 0;
    gu::UINode* shown = widget_walk::NotebookPage(*gui, gui->mSelectedPage.Get());
    if (uitest::ParseSliderTarget(t.label, &row, &along))
      uitest::ExpectSliderTargetInPlace(manager, shown, t);
    else if (uitest::ParseSpinTarget(t.label, &row))
      uitest::ExpectSpinTargetInPlace(manager, shown, t);
    else
      uitest::ExpectTargetInPlace(manager, t);
  }
}

}  // namespace e2e_targets_test
