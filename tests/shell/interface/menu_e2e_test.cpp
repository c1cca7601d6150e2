// The menu end to end, with input sent through the window layer's callbacks and real frames between:
// the program starts on the menu, Escape goes to the game view and back, clicks on the Game page change
// the difficulty and the respawn place, and the settings saved as at exit come back in a fresh load and
// in the pressed buttons of a new interface.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/window/glfw27.h"
#include "render/gameview.h"
#include "settings/settings.h"
#include "shell/optionsfile.h"
#include "shell/startup.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_tree.h"
#include "tests/ui/clicks.h"

namespace menu_e2e_test {

class MenuE2eTest : public uitest::InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    // A windowed run: leaving the menu needs no restart.
    display_current_fullscreen.Set(0);
    GetContextWrapper()->fullscreen = false;
    WriteShippedStyle();
    Resize(kWidth, kHeight);
  }

  void TearDown() override {
    InterfaceTest::TearDown();
    for (Option<int>* o : {&display_current_fullscreen, &game_difficulty, &game_death_type})
      o->ResetToDefault();
    Resize(saved_width, saved_height);
  }

  // A small window keeps the software renderer's frames short; the menu's Game page fits in it.
  static constexpr int kWidth = 600;
  static constexpr int kHeight = 420;
  static void Resize(int width, int height) {
    glfwSetWindowSize(glfw27::Window(), width, height);
    glfw27::OnSize(glfw27::Window(), width, height);
  }

  // The page that the pager of UI modes shows: 0 the game view, 1 the menu.
  int ShownMode() {
    auto* pager =
        dynamic_cast<gu::PagerNode*>(gui->mUIManager.root->GetFirstChild()->GetFirstChild()->GetFirstChild());
    const std::vector<gu::UINode*> pages = uitest::Children(pager);
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i] == pager->GetCurrentPage()) return static_cast<int>(i);
    return -1;
  }

  bool Pressed(const std::string& label) {
    gu::BoxNode* box = uitest::ButtonOf(gui->mUIManager.root.get(), label);
    EXPECT_NE(box, nullptr) << label;
    return box && box->IsPressed();
  }

  const int saved_width = GetContextWrapper()->width;
  const int saved_height = GetContextWrapper()->height;
};

TEST_F(MenuE2eTest, ClicksOnTheGamePageAreSavedAndComeBack) {
  Build();
  EXPECT_EQ(ShownMode(), 1);
  EXPECT_TRUE(GetGameView()->paused);

  uitest::PressKey(glfw27::kKeyEsc);
  EXPECT_EQ(ShownMode(), 0);
  EXPECT_FALSE(GetGameView()->paused);
  uitest::PressKey(glfw27::kKeyEsc);
  EXPECT_EQ(ShownMode(), 1);
  EXPECT_TRUE(GetGameView()->paused);

  gu::UIManager& manager = gui->mUIManager;
  ASSERT_TRUE(uitest::ClickLabel(manager, "Insane"));
  ASSERT_TRUE(uitest::ClickLabel(manager, "Same spot"));
  EXPECT_EQ(game_difficulty.Get(), 4);
  EXPECT_EQ(game_death_type.Get(), 0);
  EXPECT_EQ(ShownMode(), 1);

  // The way out of the program: the interface goes, then the settings are written.
  gui.reset();
  onexit(true);
  const std::string saved = Read(settings_file_path);
  EXPECT_NE(saved.find("\n  death_type=0;\n  difficulty=4;\n"), std::string::npos) << saved;

  game_difficulty.ResetToDefault();
  game_death_type.ResetToDefault();
  config_number = 101;
  LoadOptions();
  EXPECT_EQ(game_difficulty.Get(), 4);
  EXPECT_EQ(game_death_type.Get(), 0);

  display_current_fullscreen.Set(0);
  Build();
  EXPECT_TRUE(Pressed("Insane"));
  EXPECT_FALSE(Pressed("Easy"));
  EXPECT_TRUE(Pressed("Same spot"));
  EXPECT_FALSE(Pressed("Start spot"));
}

}  // namespace menu_e2e_test
