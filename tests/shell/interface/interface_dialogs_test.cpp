// The confirmation dialogs: the restart dialog's two answers, and the display-mode dialog with a mode
// forced to await confirmation, its countdown on the revert button, "Yes" keeping the mode and the end
// of the countdown reverting it. Time runs through the per-frame update's frame time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/gameview.h"
#include "settings/settings.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_tree.h"

namespace interface_dialogs_test {

using uitest::Children;
using uitest::InterfaceTest;
using Texts = std::vector<std::string>;

// Starts a test from a windowed run at 1024x768 in which settings and context agree, so that a
// restart is due only once a test changes a setting. SetUp stops short of Build, because a derived
// fixture first puts other values in place for the constructor to find.
class InterfaceDialogsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    restart_requested = false;
    GetContextWrapper()->fullscreen = false;
    SetDisplay(0, 0, 1024, 768);
  }

  void TearDown() override {
    InterfaceTest::TearDown();
    restart_requested = false;
    // These options and the restart flag are globals that outlive the fixture, and the base
    // TearDown does not reset them, so one test's mode would otherwise reach the next.
    for (Option<int>* o :
         {&display_current_fullscreen, &display_current_use_custom_res, &display_current_custom_res_x,
          &display_current_custom_res_y, &display_rollback_fullscreen, &display_rollback_use_custom_res,
          &display_rollback_custom_res_x, &display_rollback_custom_res_y})
      o->ResetToDefault();
  }

  static void SetDisplay(int fs, int custom, int x, int y) {
    display_current_fullscreen.Set(fs);
    display_current_use_custom_res.Set(custom);
    display_current_custom_res_x.Set(x);
    display_current_custom_res_y.Set(y);
  }

  // Page 2 or 3 of the pager of UI modes.
  gu::UINode* Page(int mode) {
    // From the root view down through its align to the overlay, whose first child is the pager.
    // The pager's children stand in mode order, so mode 2 is the third child; at() throws if there
    // are fewer.
    gu::UINode* overlay = gui->mUIManager.root->GetFirstChild()->GetFirstChild();
    return Children(overlay->GetFirstChild()).at(static_cast<size_t>(mode));
  }

  void Press(int mode, const std::string& text) {
    gu::BoxNode* box = uitest::ButtonOf(Page(mode), text);
    // A failed assertion here leaves this helper and not the calling test, which goes on to its
    // own checks.
    ASSERT_NE(box, nullptr) << text;
    uitest::Press(box);
  }

  // The log lines of the handlers, without their source line numbers.
  static Texts Logged(const std::string& out, const Texts& wanted) {
    Texts found;
    for (const std::string& line : Lines(out)) {
      const std::string text = Unnumbered(line);
      // The whole line has to match, trailing spaces included: "(12:OnKeep) OnKeep" is compared as
      // "OnKeep) OnKeep". Matches keep the log's order and repeats, so the result also shows how
      // often a handler ran.
      for (const std::string& w : wanted)
        if (text == w) found.push_back(text);
    }
    return found;
  }
};

TEST_F(InterfaceDialogsTest, AskTheirQuestionsWithTheirAnswers) {
  Build();
  EXPECT_EQ(uitest::Texts(Page(2)),
            (Texts{"Changing display mode requires restart", "Restart game", "Apply on next start"}));
  // The revert button shows the countdown text, never its own "__".
  EXPECT_EQ(uitest::Texts(Page(3)), (Texts{"Do you see it?", "Yes", ""}));
  for (int mode : {2, 3}) {
    ui_pager.Set(mode);
    EXPECT_EQ(dynamic_cast<gu::PagerNode*>(Page(mode)->GetParent())->GetCurrentPage(), Page(mode));
  }
}

TEST_F(InterfaceDialogsTest, RestartGameRestartsOnlyWhileTheModeDiffers) {
  Build();
  ui_pager.Set(2);
  testsupport::CaptureStreams capture;
  Press(2, "Restart game");
  // Setting and context both say windowed, so the handler runs without asking for a restart and
  // the dialog stays open.
  EXPECT_FALSE(restart_requested);
  EXPECT_EQ(ui_pager.Get(), 2);
  SetDisplay(1, 0, 1024, 768);
  Press(2, "Restart game");
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(GetContextWrapper()->quit);
  EXPECT_EQ(Logged(capture.Out(), {"OnRestart) OnRestart", "Apply) must restart"}),
            (Texts{"OnRestart) OnRestart", "OnRestart) OnRestart", "Apply) must restart"}));
}

TEST_F(InterfaceDialogsTest, ApplyOnNextStartReturnsToTheGameAndKeepsTheSettings) {
  Build();
  SetDisplay(1, 0, 1024, 768);
  ui_pager.Set(2);
  testsupport::CaptureStreams capture;
  Press(2, "Apply on next start");
  EXPECT_EQ(ui_pager.Get(), 0);
  EXPECT_FALSE(GetGameView()->paused);
  EXPECT_EQ(display_current_fullscreen.Get(), 1);
  EXPECT_FALSE(restart_requested);
  EXPECT_EQ(Logged(capture.Out(), {"OnKeep) OnKeep"}), (Texts{"OnKeep) OnKeep"}));
}

class UnconfirmedModeTest : public InterfaceDialogsTest {
 protected:
  // A fullscreen mode that replaced a window awaits its confirmation at start.
  void SetUp() override {
    InterfaceDialogsTest::SetUp();
    // Each of the four values differs from its rollback partner (1/0, 1/0, 800/1280, 600/720), so
    // a copy in either direction shows in every field.
    SetDisplay(1, 1, 800, 600);
    display_rollback_fullscreen.Set(0);
    display_rollback_use_custom_res.Set(0);
    display_rollback_custom_res_x.Set(1280);
    display_rollback_custom_res_y.Set(720);
    // Set after the base SetUp, which clears the flag, and before Build, since the dialog is
    // already up when the constructor returns.
    GetVideoModeConfig()->unconfirmed = true;
    Build();
  }

  std::string RevertText() { return uitest::Texts(Page(3)).back(); }
};

TEST_F(UnconfirmedModeTest, CountsDownOnTheRevertButton) {
  EXPECT_EQ(ui_pager.Get(), 3);
  EXPECT_TRUE(GetGameView()->paused);
  testsupport::CaptureStreams quiet;
  gui->Update(1.0);
  // The text drops the fraction: 30 - 1.0 leaves 29, another 0.5 leaves 28.5 and shows 28, and
  // another 27.9 leaves 0.6 and shows 0. A shown 0 is therefore not yet the end.
  EXPECT_EQ(RevertText(), "Revert to old mode ( 29 )");
  gui->Update(0.5);
  EXPECT_EQ(RevertText(), "Revert to old mode ( 28 )");
  gui->Update(27.9);
  EXPECT_EQ(RevertText(), "Revert to old mode ( 0 )");
  EXPECT_FALSE(restart_requested);
}

TEST_F(UnconfirmedModeTest, YesKeepsAndSavesTheMode) {
  testsupport::CaptureStreams capture;
  gui->Update(1.0);
  Press(3, "Yes");
  EXPECT_EQ(ui_pager.Get(), 1);
  EXPECT_FALSE(GetVideoModeConfig()->unconfirmed);
  // Accepting copies the current mode into the rollback group, so a later revert would go back to
  // the accepted mode.
  EXPECT_EQ(display_rollback_fullscreen.Get(), 1);
  EXPECT_EQ(display_rollback_use_custom_res.Get(), 1);
  EXPECT_EQ(display_rollback_custom_res_x.Get(), 800);
  EXPECT_EQ(display_rollback_custom_res_y.Get(), 600);
  const std::string saved = Read(settings_file_path);
  EXPECT_NE(saved.find("rollback{\n    custom_res_x=800;\n    custom_res_y=600;\n    fullscreen=1;"),
            std::string::npos)
      << saved;
  // The countdown running on in the background changes nothing.
  gui->Update(30.0);
  // The revert comes one frame after the time has run out, so a single long frame would not prove
  // that it was called off.
  gui->Update(0.016);
  EXPECT_FALSE(restart_requested);
  EXPECT_EQ(ui_pager.Get(), 1);
  EXPECT_EQ(display_current_fullscreen.Get(), 1);
}

TEST_F(UnconfirmedModeTest, TheEndOfTheCountdownRevertsTheModeAndRestarts) {
  testsupport::CaptureStreams capture;
  gui->Update(29.99);
  gui->Update(0.02);
  // 29.99 + 0.02 = 30.01 is past the end, yet this frame does not revert; the next one does,
  // however short.
  EXPECT_FALSE(restart_requested);
  gui->Update(0.016);
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(GetContextWrapper()->quit);
  EXPECT_EQ(display_current_fullscreen.Get(), 0);
  EXPECT_EQ(display_current_use_custom_res.Get(), 0);
  EXPECT_EQ(display_current_custom_res_x.Get(), 1280);
  EXPECT_EQ(display_current_custom_res_y.Get(), 720);
  EXPECT_EQ(Logged(capture.Out(), {"OnRevertMode) OnRevertMode", "RejectMode) Mode change rejected "}),
            (Texts{"OnRevertMode) OnRevertMode", "RejectMode) Mode change rejected "}));
}

}  // namespace interface_dialogs_test
