// Input read in one poll of the window's events, as a busy machine delivers it: every event reaches the
// menu in the order it came, with the state it came with. Two clicks on two tabs show the second tab's
// page and leave the menu open; a wheel step over a number while Alt is down, Alt let go in the same
// poll, steps it ten times.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "glhelper/gu/gu_text.h"
#include "glhelper/window/glfw27.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/shell/interface/e2e_targets.h"
#include "tests/shell/interface/page_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/ui/clicks.h"

namespace input_order_test {

class InputOrderTest : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    Build();
  }

  // The centre of the shown label with this text.
  math3::Vec2<int> Centre(const std::string& text) {
    gu::UINode* label = uitest::FindShownLabel(gui->mUIManager, text);
    math3::Vec2<int> at(-1, -1);
    EXPECT_TRUE(label && uitest::LocateNode(gui->mUIManager, label, &at)) << text;
    return at;
  }

  // A click with no frame after it: the next events come in the same poll.
  static void ClickInPoll(const math3::Vec2<int>& at) {
    glfw27::OnCursorPos(glfw27::Window(), at.x, at.y);
    glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_PRESS, 0);
    glfw27::OnMouseButton(glfw27::Window(), 0, GLFW_RELEASE, 0);
  }
};

TEST_F(InputOrderTest, TwoClicksOnTwoTabsInOnePollShowTheSecondTabsPage) {
  uitest::E2eScreen screen(1000, 600);
  testsupport::CaptureStreams quiet;
  // Where the tabs are and which page each shows, clicked one per frame.
  const math3::Vec2<int> display = Centre("Display");
  const math3::Vec2<int> visuals = Centre("Visuals");
  uitest::ClickAt(visuals);
  const int visuals_page = gui->mSelectedPage.Get();
  uitest::ClickAt(display);
  const int display_page = gui->mSelectedPage.Get();
  ASSERT_NE(visuals_page, display_page);
  ASSERT_TRUE(uitest::ClickLabel(gui->mUIManager, "Game"));
  ASSERT_NE(gui->mSelectedPage.Get(), display_page);

  // The first click switches the page and every layout up to the root is dropped until the next frame.
  ClickInPoll(display);
  ClickInPoll(visuals);
  EXPECT_EQ(gui->mSelectedPage.Get(), visuals_page);
  uitest::RunFrames(1);
  EXPECT_EQ(gui->mSelectedPage.Get(), visuals_page);
  EXPECT_EQ(ui_pager.Get(), 1) << "the second press was taken for a click beside the menu";
  EXPECT_TRUE(GetGameView()->paused);
}

TEST_F(InputOrderTest, AWheelStepTakesTheModifiersHeldWhenItCame) {
  uitest::E2eScreen screen(1000, 600);
  testsupport::CaptureStreams quiet;
  ASSERT_TRUE(uitest::ClickLabel(gui->mUIManager, "Visuals"));
  gu::TextNode* gamma = nullptr;
  for (gu::TextNode* field : widget_walk::NodesOf<gu::TextNode>(gui->mUIManager.root.get()))
    if (field->editable && static_cast<const void*>(field->text.data.get()) ==
                               static_cast<const void*>(visual_gamma_correction.data.get()))
      gamma = field;
  ASSERT_NE(gamma, nullptr);
  math3::Vec2<int> at;
  ASSERT_TRUE(uitest::LocateNode(gui->mUIManager, gamma, &at));
  glfw27::OnCursorPos(glfw27::Window(), at.x, at.y);
  uitest::RunFrames(1);

  struct Case {
    int glfw3_key;  // GLFW_KEY_UNKNOWN: none
    double factor;
  };
  for (const Case& c : {Case{GLFW_KEY_UNKNOWN, 1}, Case{GLFW_KEY_LEFT_ALT, 10},
                        Case{GLFW_KEY_RIGHT_SHIFT, 0.1}, Case{GLFW_KEY_LEFT_CONTROL, 0}}) {
    SCOPED_TRACE(c.glfw3_key);
    const double before = visual_gamma_correction.Get();
    if (c.glfw3_key != GLFW_KEY_UNKNOWN) glfw27::OnKey(glfw27::Window(), c.glfw3_key, 0, GLFW_PRESS, 0);
    glfw27::OnScroll(glfw27::Window(), 0, 1);
    if (c.glfw3_key != GLFW_KEY_UNKNOWN) glfw27::OnKey(glfw27::Window(), c.glfw3_key, 0, GLFW_RELEASE, 0);
    uitest::RunFrames(1);
    const double step = gamma->numeric_scroll_delta_abs;
    const double expected =
        c.factor > 0 ? before + c.factor * step : before * (1 + gamma->numeric_scroll_delta_rel);
    EXPECT_NEAR(visual_gamma_correction.Get(), expected, 1e-4);
  }
}

}  // namespace input_order_test
