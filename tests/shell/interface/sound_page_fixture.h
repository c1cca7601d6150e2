// The application object built over the game's style file with its own playlists folder, three capture
// devices that open under any name, and the file dialog answering from a script: for the tests of the
// Sound&Music page.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/alcdatastream.h"
#include "audio/audio.h"
#include "audio/playlistnode.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/shell/interface/widget_walk.h"
#include "tests/support/scripted_file_picker.h"

namespace uitest {

using Files = std::vector<std::string>;

// A capture device that opens under any name and never delivers.
class FakeCapture : public AudioDataStream {
 public:
  int GetALFormat() override { return 0; }
  int GetSampleRate() override { return 22050; }
  bool OpenFile(std::string) override { return true; }
  bool HasData() override { return false; }
  int Read(int, void*) override { return 0; }
};

class SoundPageTest : public InterfaceTest {
 protected:
  static constexpr int kSoundPage = 3;

  void SetUp() override {
    InterfaceTest::SetUp();
    WriteShippedStyle();
    // A playlists folder of the test's own, holding the default playlist.
    playlists = data.Path() + "/music_playlists";
    std::filesystem::remove_all(playlists);
    std::filesystem::create_directory(playlists);
    std::filesystem::copy_file(
        std::filesystem::path(VELTRANE_SOURCE_DIR) / "data/music_playlists/default_playlist.m3u",
        playlists + "/default_playlist.m3u");
    saved_devices = GetAudioManager()->capture_device_names;
    GetAudioManager()->capture_device_names = {"None", "Mic A", "Line In"};
    SetCaptureStreamFactory([] { return std::make_unique<FakeCapture>(); });
    testsupport::FilePickerAnswers().clear();
    testsupport::FilePickerCalls().clear();
  }

  void TearDown() override {
    {
      testsupport::CaptureStreams quiet;
      GetAudioManager()->SetCaptureDevice("None");
    }
    SetCaptureStreamFactory(nullptr);
    GetAudioManager()->capture_device_names = saved_devices;
    for (gu::DataAbstract* value : SoundSettings()) value->ResetToDefault();
    pause_music_button.Set(0);
    current_music_file.Set("");
    testsupport::FilePickerAnswers().clear();
    InterfaceTest::TearDown();
  }

  // What the page's Defaults button resets, in its order.
  static std::vector<gu::DataAbstract*> SoundSettings() {
    return {music_visualizer_blinkiness.data.get(), music_visualizer_brightness.data.get(),
            music_visualizer_distortion.data.get(), music_visualizer_filter_melody.data.get(),
            music_visualizer_speed.data.get(),      sound_capture_device.data.get(),
            sound_music_volume.data.get(),          sound_sound_volume.data.get()};
  }

  gu::UINode* Page() { return widget_walk::NotebookPage(*gui, kSoundPage); }

  // The capture popup is the last child of the top-level overlay, above the pages.
  gu::UINode* Popup() { return gui->mUIManager.current->GetFirstChild()->GetPrev(); }

  // Presses the button with that label below the node; its output lands in out and err.
  void PressButton(const std::string& label, gu::UINode* where = nullptr) {
    gu::BoxNode* box = widget_walk::ButtonOf(where ? where : Page(), label);
    ASSERT_NE(box, nullptr) << label;
    testsupport::CaptureStreams capture;
    widget_walk::Press(box);
    out = capture.Out();
    err = capture.Err();
  }

  static Files Queued() {
    Files files;
    GetPlaylistNode()->GetFiles(files);
    return files;
  }

  Files Listed() {
    Files files;
    for (const GUTest::playlists_entry& entry : gui->mPlaylistEntries) files.push_back(entry.file);
    return files;
  }

  // Short OGG files made with sox; their paths.
  Files MakeMusic(const std::vector<std::string>& names) {
    Files paths;
    for (const std::string& name : names) {
      const std::string path = music.File(name);
      const std::string command = "sox -n -r 22050 -c 1 '" + path + "' synth 0.1 sine 440 2>/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
      paths.push_back(path);
    }
    return paths;
  }

  std::string playlists;
  testsupport::TempDir music;
  std::vector<std::string> saved_devices;
};

}  // namespace uitest
