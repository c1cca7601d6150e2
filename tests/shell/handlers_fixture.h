// The application object over the repository's data folder (levels, scripts, visualizers), with the
// file dialog answering from a script, for the tests of the menu pages' handlers.
#pragma once

#include <string>
#include <vector>

#include "shell/videomode.h"
#include "tests/shell/gutest_fixture.h"
#include "tests/support/scripted_file_picker.h"

namespace shelltest {

class HandlersTest : public GUTestFixture {
 protected:
  void SetUp() override {
    GUTestFixture::SetUp();
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
    testsupport::FilePickerAnswers().clear();
    testsupport::FilePickerCalls().clear();
    Build();
    testsupport::CaptureStreams quiet;
    GetVFS()->SetFolder("data", DataFolder());
    GlobMusicVisualizers()->LoadList();
  }

  void TearDown() override {
    testsupport::CaptureStreams quiet;
    GUTestFixture::TearDown();
    ui_pager.Set(1);
  }

  static std::string DataFolder() { return std::string(VELTRANE_SOURCE_DIR) + "/data"; }

  // The next dialog chooses these paths; an empty list cancels it.
  static void Answer(const std::vector<std::string>& paths) {
    testsupport::FilePickerAnswers().push_back({paths});
  }

  gu::GUIEvent event;
};

}  // namespace shelltest
