// A GUTest over temporary "$$data" and "$$userdata" folders, with the hidden window its interface needs.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/playlistnode.h"
#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "tests/shell/hidden_window.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "world/levellists.h"

namespace shelltest {

class GUTestFixture : public OptionsFolders {
 protected:
  static void SetUpTestSuite() { OpenHiddenWindow(); }

  void SetUp() override {
    ASSERT_TRUE(glfw27::WindowOpened()) << "no display";
    OptionsFolders::SetUp();
    settings_file_path = user.File("config.101.txt");
    devel_devel_mode_enabled.Set(0);
    // An empty play queue.
    music_playlist.Set("-");
  }

  void TearDown() override {
    gui.reset();
    devel_devel_mode_enabled.ResetToDefault();
    music_playlist.ResetToDefault();
  }

  // The interface is built over the repository's data folder (its levels, fonts and shaders); "$$data"
  // is the temporary one afterwards.
  void Build() {
    testsupport::CaptureStreams quiet;
    GetVFS()->SetFolder("data", std::string(VELTRANE_SOURCE_DIR) + "/data");
    GlobLevels()->LoadList();
    gui = std::make_unique<GUTest>();
    GetVFS()->SetFolder("data", data.Path());
  }

  void Click(const std::string& button) { gui->mUIManager.style.InsertEvent(button + "/on_click")->Fire(); }

  static std::vector<std::string> Queue() {
    std::vector<std::string> files;
    GetPlaylistNode()->GetFiles(files);
    return files;
  }

  std::unique_ptr<GUTest> gui;
};

}  // namespace shelltest
