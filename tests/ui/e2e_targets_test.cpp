// The click targets of the end-to-end run (tools/e2e_targets.txt) lie where the interface built with the
// shipped style shows their widgets, in the run's window of 800 x 600 pixels.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/window/glfw27.h"
#include "shell/videomode.h"
#include "tests/ui/page_fixture.h"

namespace e2e_targets_test {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Target {
  std::string page, label;
  int x = 0, y = 0;
};

std::vector<Target> ReadTargets() {
  std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/tools/e2e_targets.txt");
  std::vector<Target> targets;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Target t;
    std::string x, y;
    std::getline(fields, t.page, '|');
    std::getline(fields, t.label, '|');
    std::getline(fields, x, '|');
    std::getline(fields, y, '|');
    t.x = std::atoi(x.c_str());
    t.y = std::atoi(y.c_str());
    targets.push_back(t);
  }
  return targets;
}

void Resize(int width, int height) {
  glfwSetWindowSize(glfw27::Window(), width, height);
  glfw27::OnSize(glfw27::Window(), width, height);
}

class E2eTargetsTest : public uitest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // The run's screen: the fullscreen window of a first start takes the desktop's size.
    saved_desktop = desktop_mode;
    desktop_mode.width = kWidth;
    desktop_mode.height = kHeight;
    Resize(kWidth, kHeight);
  }

  void TearDown() override {
    PageTest::TearDown();
    desktop_mode = saved_desktop;
    Resize(saved_width, saved_height);
  }

  DesktopMode saved_desktop;
  const int saved_width = GetContextWrapper()->width;
  const int saved_height = GetContextWrapper()->height;
};

// The label showing the text that the pointer at the point reaches, through the interface's own hit
// testing; null when it reaches none.
gu::UINode* LabelAt(gu::UIManager& manager, const std::string& text, int x, int y) {
  MouseState state;
  state.x = x;
  state.y = y;
  manager.root->DispatchMouse(math3::Vec2<double>(x, y), gu::kMouseOver, state, state);
  gu::UINode* found = nullptr;
  for (gu::UINode* n : uitest::Subtree(manager.root.get()))
    if (auto* label = dynamic_cast<gu::TextNode*>(n);
        label && label->text.Get() == text && label->IsHovered())
      found = label;
  manager.root->DispatchMouse(math3::Vec2<double>(-1000, -1000), gu::kMouseOver, state, state);
  return found;
}

// The run reaches each page through a button of the column listed before the page's targets.
TEST_F(E2eTargetsTest, EveryTargetLiesOnItsWidget) {
  const std::vector<Target> targets = ReadTargets();
  ASSERT_FALSE(targets.empty());
  Build();
  uitest::RunFrames(1);
  gu::UIManager& manager = gui->mUIManager;
  std::vector<Target> seen;
  std::string page = "Game";
  for (const Target& t : targets) {
    if (t.page != page) {
      const Target* button = nullptr;
      for (const Target& s : seen)
        if (s.page == page && s.label == t.page) button = &s;
      ASSERT_NE(button, nullptr) << "no target opens the page " << t.page;
      const int before = gui->mSelectedPage.Get();
      uitest::ClickAt(math3::Vec2<int>(button->x, button->y));
      ASSERT_NE(gui->mSelectedPage.Get(), before) << t.page;
      page = t.page;
    }
    seen.push_back(t);
    if (LabelAt(manager, t.label, t.x, t.y)) continue;
    // Slow, only to say where the widget is now.
    gu::UINode* label = uitest::FindShownLabel(manager, t.label);
    ASSERT_NE(label, nullptr) << t.label;
    math3::Vec2<int> at;
    ASSERT_TRUE(uitest::LocateNode(manager, label, &at)) << t.label;
    ADD_FAILURE() << "the line should read: " << t.page << "|" << t.label << "|" << at.x << "|" << at.y;
  }
}

}  // namespace e2e_targets_test
