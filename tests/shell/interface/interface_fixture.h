// The application object built by its real constructor over a small data folder: the repository's
// data with a style file of the test's own and two levels, and an empty user folder.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/config/vfs.h"
#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "shell/videomode.h"
#include "tests/scriptapi/api_environment.h"
#include "tests/shell/hidden_window.h"
#include "tests/shell/options_fixture.h"
#include "tests/support/capture.h"
#include "world/levellists.h"

namespace uitest {

class InterfaceTest : public shelltest::OptionsFolders {
 protected:
  static void SetUpTestSuite() { shelltest::OpenHiddenWindow(); }

  void SetUp() override {
    ASSERT_TRUE(glfw27::WindowOpened()) << "no display";
    OptionsFolders::SetUp();
    settings_file_path = user.File("config.101.txt");
    namespace fs = std::filesystem;
    const fs::path source = fs::path(VELTRANE_SOURCE_DIR) / "data";
    // Copies, not links: what scripts name is read only where it really lies inside the data folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
      const std::string name = entry.path().filename().string();
      if (name != "style.txt" && name != "levels")
        fs::copy(entry.path(), fs::path(data.Path()) / name, fs::copy_options::recursive);
    }
    fs::create_directory(data.File("levels"));
    for (const char* name :
         {"01_Coral_Reef.txt", "01_coral_reef.lua", "02_Ember_Field.txt", "02_ember_field.lua"})
      fs::copy(source / "levels" / name, fs::path(data.File("levels")) / name);
    devel_devel_mode_enabled.Set(0);
    // A small arena keeps each frame of the software renderer short.
    visual_max_scene_stars.Set(2000);
    music_playlist.Set("-");
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
  }

  void TearDown() override {
    testsupport::CaptureStreams quiet;
    gui.reset();
    devel_devel_mode_enabled.ResetToDefault();
    visual_max_scene_stars.ResetToDefault();
    music_playlist.ResetToDefault();
    sound_capture_device.ResetToDefault();
    GetVideoModeConfig()->unconfirmed = false;
    revert_countdown = -1;
    ui_pager.Set(1);
    // What the steps of a test leave in the program's one context: its end, and a rest between frames.
    GetContextWrapper()->quit = false;
    GetContextWrapper()->rest_seconds = 0;
  }

  void WriteStyle(const std::string& text) { data.Write("style.txt", text); }
  void WriteShippedStyle() { WriteStyle(Read(std::string(VELTRANE_SOURCE_DIR) + "/data/style.txt")); }

  // The constructor's standard output and error stream land in out and err.
  void Build() {
    testsupport::CaptureStreams capture;
    GlobLevels()->LoadList();
    GlobMusicVisualizers()->LoadList();
    gui = std::make_unique<GUTest>();
    out = capture.Out();
    err = capture.Err();
  }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // A log line without its source line number: "(12:Name) text" becomes "Name) text".
  static std::string Unnumbered(const std::string& line) {
    const size_t colon = line.find(':');
    if (line.empty() || line[0] != '(' || colon == std::string::npos) return line;
    return line.substr(colon + 1);
  }

  template <class T>
  static bool InRing(EventSender<T>& sender, const EventReceiverFuncBase<T>& receiver) {
    for (const ListNodeBare* node = sender.next; node != &sender; node = node->next)
      if (node == &receiver) return true;
    return false;
  }

  // The position of the receiver in the sender's ring, -1 when it is not there.
  template <class T>
  static int RingIndex(EventSender<T>& sender, const EventReceiverFuncBase<T>& receiver) {
    int i = 0;
    for (const ListNodeBare* node = sender.next; node != &sender; node = node->next, ++i)
      if (node == &receiver) return i;
    return -1;
  }

  std::unique_ptr<GUTest> gui;
  std::string out;
  std::string err;
};

}  // namespace uitest
