// The application object's display-mode handlers, reached through their buttons' events, its countdown
// of an unconfirmed mode and its quit key.
#include "shell/gutest.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "glhelper/config/settings.h"
#include "glhelper/window/glfw27.h"
#include "shell/videomode.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "world/levellists.h"

namespace {

// The interface draws text, so the window context opens its (hidden) window.
class GUTestTest : public shelltest::OptionsFolders {
 protected:
  static void SetUpTestSuite() {
    glfw27::SetHiddenWindows(true);
    ContextWrapper* c = GetContextWrapper();
    if (!glfw27::WindowOpened()) {
      testsupport::CaptureStreams quiet;
      ASSERT_TRUE(c->OpenWindow()) << "no display";
      glewExperimental = GL_TRUE;
      ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
    }
  }

  void SetUp() override {
    ASSERT_TRUE(glfw27::WindowOpened()) << "no display";
    OptionsFolders::SetUp();
    GetVFS()->SetFolder("data", std::string(VELTRANE_SOURCE_DIR) + "/data");
    GlobLevels()->LoadList();
    settings_file_path = user.File("config.101.txt");
    context = GetContextWrapper();
    context->quit = false;
    context->fullscreen = false;
    restart_requested = false;
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
    SetDisplay(0, 0, 1024, 768);
  }

  void TearDown() override {
    gui.reset();
    ui_pager.Set(1);
  }

  void Build() {
    testsupport::CaptureStreams quiet;
    gui = std::make_unique<GUTest>();
  }

  void Click(const std::string& button) { gui->ui_manager.style.InsertEvent(button + "/on_click")->Fire(); }

  static void SetDisplay(int fs, int custom, int x, int y) {
    display_current_fullscreen.Set(fs);
    display_current_use_custom_res.Set(custom);
    display_current_custom_res_x.Set(x);
    display_current_custom_res_y.Set(y);
  }

  ContextWrapper* context = nullptr;
  std::unique_ptr<GUTest> gui;
};

TEST_F(GUTestTest, KeepReturnsToTheGame) {
  Build();
  ui_pager.Set(2);
  testsupport::CaptureStreams capture;
  Click("keep_button");
  EXPECT_EQ(ui_pager.Get(), 0);
  EXPECT_FALSE(restart_requested);
  EXPECT_NE(capture.Out().find(":OnKeep) OnKeep\n"), std::string::npos);
}

TEST_F(GUTestTest, ResumeLeavesTheMenuOrAsksForARestart) {
  Build();
  testsupport::CaptureStreams capture;
  Click("resume_game_button");
  EXPECT_EQ(ui_pager.Get(), 0);
  SetDisplay(1, 0, 1024, 768);
  ui_pager.Set(1);
  Click("resume_game_button");
  EXPECT_EQ(ui_pager.Get(), 2);
  EXPECT_NE(capture.Out().find(":OnResume) OnResume\n"), std::string::npos);
}

TEST_F(GUTestTest, RestartOnlyWhenTheModeDiffers) {
  Build();
  testsupport::CaptureStreams capture;
  Click("restart_button");
  EXPECT_FALSE(restart_requested);
  EXPECT_FALSE(context->quit);
  SetDisplay(1, 0, 1024, 768);
  Click("restart_button");
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(context->quit);
  EXPECT_NE(capture.Out().find(":OnRestart) OnRestart\n"), std::string::npos);
}

TEST_F(GUTestTest, ConfirmMakesTheModeTheRollbackAndSavesAtOnce) {
  GetVideoModeConfig()->unconfirmed = true;
  Build();
  EXPECT_EQ(ui_pager.Get(), 3);
  SetDisplay(1, 1, 800, 600);
  display_rollback_fullscreen.Set(0);
  testsupport::CaptureStreams capture;
  Click("confirm_mode_button");
  EXPECT_EQ(display_rollback_fullscreen.Get(), 1);
  EXPECT_EQ(display_rollback_use_custom_res.Get(), 1);
  EXPECT_EQ(display_rollback_custom_res_x.Get(), 800);
  EXPECT_EQ(display_rollback_custom_res_y.Get(), 600);
  EXPECT_FALSE(GetVideoModeConfig()->unconfirmed);
  EXPECT_EQ(ui_pager.Get(), 1);
  const std::string saved = Read(settings_file_path);
  EXPECT_NE(saved.find("rollback{\n    custom_res_x=800;\n    custom_res_y=600;\n    fullscreen=1;"),
            std::string::npos)
      << saved;
  EXPECT_NE(capture.Out().find(":OnConfirmMode) OnConfirmMode\n"), std::string::npos);
}

TEST_F(GUTestTest, RevertBringsTheRollbackBackAndRestarts) {
  Build();
  SetDisplay(1, 1, 800, 600);
  display_rollback_fullscreen.Set(0);
  testsupport::CaptureStreams capture;
  Click("revert_mode_button");
  EXPECT_EQ(display_current_fullscreen.Get(), 0);
  EXPECT_TRUE(restart_requested);
  EXPECT_TRUE(context->quit);
  EXPECT_NE(capture.Out().find(":OnRevertMode) OnRevertMode\n"), std::string::npos);
}

TEST_F(GUTestTest, AnUnconfirmedModeCountsDownAndReverts) {
  GetVideoModeConfig()->unconfirmed = true;
  Build();
  EXPECT_EQ(ui_pager.Get(), 3);
  EXPECT_FLOAT_EQ(revert_countdown, 30.0f);
  testsupport::CaptureStreams capture;
  gui->Update(1.0);
  EXPECT_EQ(gui->revert_text.Get(), "Revert to old mode ( 29 )");
  gui->Update(28.5);
  EXPECT_EQ(gui->revert_text.Get(), "Revert to old mode ( 0 )");
  EXPECT_FALSE(restart_requested);
  gui->Update(0.6);
  EXPECT_EQ(gui->revert_text.Get(), "Revert to old mode ( 0 )");
  EXPECT_FALSE(restart_requested);
  gui->Update(0.016);
  EXPECT_EQ(revert_countdown, 0.0f);
  EXPECT_TRUE(restart_requested);
  EXPECT_NE(capture.Out().find(":OnRevertMode) OnRevertMode\n"), std::string::npos);
}

TEST_F(GUTestTest, WithoutAConfirmationTheCountdownDoesNothing) {
  Build();
  gui->revert_text.Set("kept");
  gui->Update(1.0);
  EXPECT_EQ(gui->revert_text.Get(), "kept");
  EXPECT_EQ(revert_countdown, -1.0f);
  EXPECT_FALSE(restart_requested);
}

TEST_F(GUTestTest, ShiftEscapeQuits) {
  Build();
  struct Case {
    int shift_key;  // GLFW 3 key held, -1 none
    int code, action;
    bool quits;
  };
  for (const Case& c : {Case{-1, glfw27::kKeyEsc, glfw27::kPress, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyEsc, glfw27::kRelease, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyF1, glfw27::kPress, false},
                        Case{GLFW_KEY_LEFT_SHIFT, glfw27::kKeyEsc, glfw27::kPress, true},
                        Case{GLFW_KEY_RIGHT_SHIFT, glfw27::kKeyEsc, glfw27::kPress, true}}) {
    context->quit = false;
    if (c.shift_key >= 0) glfw27::OnKey(nullptr, c.shift_key, 0, GLFW_PRESS, 0);
    context->last_code = c.code;
    context->last_action = c.action;
    context->key_event.Send(context);
    if (c.shift_key >= 0) glfw27::OnKey(nullptr, c.shift_key, 0, GLFW_RELEASE, 0);
    EXPECT_EQ(context->quit, c.quits) << c.shift_key << " " << c.code << " " << c.action;
  }
  context->quit = false;
}

}  // namespace
