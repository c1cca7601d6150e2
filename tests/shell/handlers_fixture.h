// An application object over the repository's data folder, with the file dialog answering from a
// script, for the tests of the menu pages' handlers.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "glhelper/config/settings.h"
#include "glhelper/window/glfw27.h"
#include "shell/gutest.h"
#include "shell/videomode.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/scripted_file_picker.h"
#include "world/levellists.h"

namespace shelltest {

class HandlersTest : public OptionsFolders {
 protected:
  static void SetUpTestSuite() {
    glfw27::SetHiddenWindows(true);
    if (!glfw27::WindowOpened()) {
      testsupport::CaptureStreams quiet;
      ASSERT_TRUE(GetContextWrapper()->OpenWindow()) << "no display";
      glewExperimental = GL_TRUE;
      ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
    }
  }

  void SetUp() override {
    ASSERT_TRUE(glfw27::WindowOpened()) << "no display";
    OptionsFolders::SetUp();
    GetVFS()->SetFolder("data", DataFolder());
    GlobLevels()->LoadList();
    GlobMusicVisualizers()->LoadList();
    settings_file_path = user.File("config.101.txt");
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
    testsupport::FilePickerAnswers().clear();
    testsupport::FilePickerCalls().clear();
    testsupport::CaptureStreams quiet;
    gui = std::make_unique<GUTest>();
  }

  void TearDown() override {
    testsupport::CaptureStreams quiet;
    gui.reset();
    ui_pager.Set(1);
  }

  static std::string DataFolder() { return std::string(VELTRANE_SOURCE_DIR) + "/data"; }

  // The next dialog chooses these paths; an empty list cancels it.
  static void Answer(const std::vector<std::string>& paths) {
    testsupport::FilePickerAnswers().push_back({paths});
  }

  gu::GUIEvent event;
  std::unique_ptr<GUTest> gui;
};

}  // namespace shelltest
