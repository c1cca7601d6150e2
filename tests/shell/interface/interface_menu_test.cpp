// The menu frame: the tree from the game view down to the notebook, the page buttons with the
// development mode off and on and the page each selects, the resume and exit buttons, and a small
// screenshot of the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "glhelper/gu/keyboard.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/picture.h"
#include "tests/shell/interface/widget_tree.h"

namespace interface_menu_test {

using uitest::ChildKinds;
using uitest::Children;
using uitest::InterfaceTest;
using uitest::Kind;
using Kinds = std::vector<std::string>;

// The only child of the node, after checking that there is exactly one.
static gu::UINode* Only(gu::UINode* node) {
  const std::vector<gu::UINode*> children = Children(node);
  EXPECT_EQ(children.size(), 1u) << Kind(node);
  return children.empty() ? node : children[0];
}

// The box composite's content: what follows the box node in its overlay.
static std::vector<gu::UINode*> BoxContent(gu::UINode* align) {
  EXPECT_NE(uitest::BoxOf(align), nullptr);
  std::vector<gu::UINode*> content = Children(align->GetFirstChild());
  content.erase(content.begin());
  return content;
}

class InterfaceMenuTest : public InterfaceTest {
 protected:
  // A windowed run whose display settings need no restart.
  void SetUp() override {
    InterfaceTest::SetUp();
    display_current_fullscreen.Set(0);
  }
  void TearDown() override {
    InterfaceTest::TearDown();
    display_current_fullscreen.ResetToDefault();
  }

  // The pager of UI modes below the game view, the root align and the overlay.
  gu::PagerNode* UIPager() {
    gu::UINode* root = gui->mUIManager.root.get();
    EXPECT_EQ(Kind(root), "view");
    gu::UINode* align = Only(root);
    EXPECT_EQ(Kind(align), "align");
    gu::UINode* overlay = Only(align);
    EXPECT_EQ(Kind(overlay), "overlay");
    return dynamic_cast<gu::PagerNode*>(overlay->GetFirstChild());
  }

  // The flex row of the menu panel: the button column and the notebook's align.
  std::vector<gu::UINode*> MenuRow() {
    gu::UINode* menu = Children(UIPager())[1];
    EXPECT_EQ(Kind(menu), "align");
    gu::UINode* grid = Only(menu);
    EXPECT_EQ(Kind(grid), "grid");
    gu::UINode* box = Only(grid);
    const std::vector<gu::UINode*> content = BoxContent(box);
    EXPECT_EQ(content.size(), 1u);
    gu::UINode* border = content.at(0);
    EXPECT_EQ(Kind(border), "align");
    gu::UINode* inner = Only(border);
    EXPECT_EQ(Kind(inner), "align");
    gu::UINode* outer_grid = Only(inner);
    gu::UINode* row = Only(outer_grid);
    EXPECT_EQ(ChildKinds(row), (Kinds{"grid", "align"}));
    return Children(row);
  }

  gu::PagerNode* Notebook() {
    gu::UINode* align = MenuRow().at(1);
    return dynamic_cast<gu::PagerNode*>(Only(align));
  }
};

TEST_F(InterfaceMenuTest, TheTreeRunsFromTheGameViewThroughThePagerOfModesToTheNotebook) {
  WriteShippedStyle();
  Build();
  gu::PagerNode* modes = UIPager();
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->selected.data.get(), ui_pager.data.get());
  EXPECT_EQ(ChildKinds(modes), (Kinds{"spacer", "align", "align", "align"}));
  // The menu shows at start; each mode shows its own page.
  for (int mode : {1, 0, 2, 3}) {
    ui_pager.Set(mode);
    EXPECT_EQ(modes->GetCurrentPage(), Children(modes)[mode]) << mode;
  }
  ui_pager.Set(1);

  gu::PagerNode* notebook = Notebook();
  ASSERT_NE(notebook, nullptr);
  EXPECT_EQ(notebook->selected.data.get(), gui->mSelectedPage.data.get());
  EXPECT_EQ(GetGameView(), gui->mUIManager.root.get());
  // The game view found its switch of the menu composite in the style file.
  EXPECT_EQ(out.find("cant get /notebook_box/box/draw_to_screen_fb"), std::string::npos);
  EXPECT_EQ(uitest::Texts(Children(notebook).back()), (Kinds{"Libraries used: see readme.html"}));
}

// The labels of the button column and, for each page button, the page it selects.
class PageButtonsTest : public InterfaceMenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PageButtonsTest, SelectTheNotebookPageOfTheirOwnIndex) {
  const bool devel = GetParam();
  devel_devel_mode_enabled.Set(devel ? 1 : 0);
  Build();
  Kinds pages = {"Game", "Display", "Visuals", "Sound&Music", "Controls", "Editor", "Editing Tips"};
  if (devel) pages.push_back("Devel");
  pages.push_back("Scores");
  pages.push_back("About");
  Kinds column = {"Resume game"};
  column.insert(column.end(), pages.begin(), pages.end());
  column.push_back("Exit game");

  gu::UINode* buttons = MenuRow().at(0);
  EXPECT_EQ(uitest::Texts(buttons), column);
  gu::PagerNode* notebook = Notebook();
  const std::vector<gu::UINode*> notebook_pages = Children(notebook);
  ASSERT_EQ(notebook_pages.size(), pages.size());
  // Back to front, so that no button starts out pressed.
  for (size_t i = pages.size(); i-- > 0;) {
    gu::BoxNode* button = uitest::ButtonOf(buttons, pages[i]);
    ASSERT_NE(button, nullptr) << pages[i];
    EXPECT_EQ(button->state_pressed_value.Get(), static_cast<int>(i)) << pages[i];
    uitest::Press(button);
    EXPECT_EQ(gui->mSelectedPage.Get(), static_cast<int>(i)) << pages[i];
    EXPECT_EQ(notebook->GetCurrentPage(), notebook_pages[i]) << pages[i];
    EXPECT_TRUE(button->IsPressed()) << pages[i];
  }
  // The development mode counts at construction only.
  devel_devel_mode_enabled.Set(devel ? 0 : 1);
  EXPECT_EQ(Children(notebook).size(), pages.size());
  EXPECT_EQ(uitest::Texts(buttons), column);
}

INSTANTIATE_TEST_SUITE_P(DevelOffAndOn, PageButtonsTest, ::testing::Bool());

TEST_F(InterfaceMenuTest, ResumeAndExitReachTheirHandlers) {
  Build();
  gu::UINode* buttons = MenuRow().at(0);
  testsupport::CaptureStreams capture;
  // The keyboard focus elsewhere, as after a click into a text field.
  uitest::FindLabel(buttons, "Display")->SetFocus();
  ASSERT_NE(gu::GetKeyboardManager()->GetFocus().get(), GetGameView());
  uitest::Press(uitest::ButtonOf(buttons, "Resume game"));
  EXPECT_EQ(ui_pager.Get(), 0);
  EXPECT_FALSE(GetGameView()->paused);
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), GetGameView());
  EXPECT_FALSE(GetContextWrapper()->quit);
  uitest::Press(uitest::ButtonOf(buttons, "Exit game"));
  EXPECT_TRUE(GetContextWrapper()->quit);
  const std::string log = capture.Out();
  const size_t resume = log.find(":OnResume) OnResume\n");
  const size_t exit = log.find(":OnExit) Onexit\n");
  EXPECT_NE(resume, std::string::npos) << log;
  EXPECT_NE(exit, std::string::npos) << log;
  EXPECT_LT(resume, exit);
}

// A small screenshot of the menu: the pressed page button, a button that is not pressed and the
// panel behind them are told apart at sample points that the interface's own hit testing finds; the
// game view shows none of it.
TEST_F(InterfaceMenuTest, AScreenshotShowsTheMenuAtItsSamplePoints) {
  WriteShippedStyle();
  Build();
  constexpr int kWidth = 320;
  constexpr int kHeight = 240;
  const std::string shot = data.File("menu.png");
  Drawer3D* view = GetGameView();
  auto render = [&] {
    testsupport::CaptureStreams quiet;
    view->RenderScreenshot(shot, kWidth, kHeight);
  };
  // The first picture lays the tree out at the picture's size, where the hit testing then looks.
  render();
  gu::UINode* buttons = MenuRow().at(0);
  gu::UIManager& mgr = gui->mUIManager;
  const uitest::Rect pressed = uitest::Bounds(mgr, uitest::ButtonOf(buttons, "Game"), kWidth, kHeight);
  const uitest::Rect idle = uitest::Bounds(mgr, uitest::ButtonOf(buttons, "Display"), kWidth, kHeight);
  gu::UINode* menu_box = Only(Only(Children(UIPager())[1]));
  const uitest::Rect panel = uitest::Bounds(mgr, uitest::BoxOf(menu_box), kWidth, kHeight);
  ASSERT_TRUE(pressed.Found() && idle.Found() && panel.Found());
  // Left of the labels, halfway down; the panel's corner inside its borders.
  const math3::Vec2<int> on_pressed(pressed.low.x + 3, (pressed.low.y + pressed.high.y) / 2);
  const math3::Vec2<int> on_idle(idle.low.x + 3, (idle.low.y + idle.high.y) / 2);
  const math3::Vec2<int> on_panel(panel.low.x + 4, panel.low.y + 4);

  render();
  const uitest::Picture menu(shot);
  ASSERT_EQ(menu.Size(), math3::Vec2<int>(kWidth, kHeight));
  const uitest::Rgb p = menu.At(on_pressed);
  const uitest::Rgb i = menu.At(on_idle);
  const uitest::Rgb b = menu.At(on_panel);
  EXPECT_GT(p.b, p.r + 30) << p.Text();
  EXPECT_GT(p.b, i.b + 30) << p.Text() << " " << i.Text();
  EXPECT_GT(i.Sum(), b.Sum() + 15) << i.Text() << " " << b.Text();

  ui_pager.Set(0);
  render();
  const uitest::Picture game(shot);
  const uitest::Rgb g = game.At(on_pressed);
  EXPECT_GT(std::abs(g.r - p.r) + std::abs(g.g - p.g) + std::abs(g.b - p.b), 60)
      << g.Text() << " " << p.Text();
}

}  // namespace interface_menu_test
