// The Sound&Music and Scores pages driven by synthetic clicks through the window layer: what the user
// sets there is saved at exit and shown again by the next start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gu/gu_slider.h"
#include "shell/optionsfile.h"
#include "tests/shell/interface/sound_page_fixture.h"
#include "tests/ui/clicks.h"

namespace sound_scores_clicks_test {

using uitest::Files;

class SoundScoresClicksTest : public uitest::SoundPageTest {
 protected:
  void TearDown() override {
    scoring_time_interval_id.ResetToDefault();
    SoundPageTest::TearDown();
  }

  void Click(const std::string& label) {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(uitest::ClickLabel(gui->mUIManager, label)) << label;
  }

  gu::SliderNode* VolumeSlider() { return widget_walk::NodesOf<gu::SliderNode>(Page())[0]; }
};

TEST_F(SoundScoresClicksTest, WhatIsClickedIsSavedAtExitAndShownAfterAStart) {
  const Files songs = MakeMusic({"one.ogg", "two.ogg"});
  music_playlist.Set(songs[0] + ";" + songs[1] + ";");
  Build();

  Click("Sound&Music");
  {
    testsupport::CaptureStreams quiet;
    // A quarter of the track to the left.
    const int dx = std::max(2, static_cast<int>(VolumeSlider()->drawn_size.x / 4));
    ASSERT_TRUE(uitest::DragNode(gui->mUIManager, VolumeSlider(), -dx));
  }
  const float volume = sound_sound_volume.Get();
  EXPECT_LT(volume, 0.8f);
  EXPECT_GT(volume, 0.0f);

  Click("Sound capture device");
  Click("Mic A");
  EXPECT_EQ(sound_capture_device.Get(), "Mic A");
  EXPECT_EQ(GetAudioManager()->capture_device_name, "Mic A");

  Click("Clear");
  EXPECT_EQ(Queued(), Files{});

  Click("Scores");
  Click("Hour");
  EXPECT_EQ(scoring_time_interval_id.Get(), 3);

  // The way out of the program: the queue into its setting, the interface gone, the settings file.
  {
    testsupport::CaptureStreams quiet;
    GetPlaylistNode()->SaveToSettings();
    gui.reset();
    GetAudioManager()->SetCaptureDevice("None");
    SaveOptions();
  }

  // A fresh start: defaults, the settings file, the interface.
  for (gu::DataAbstract* value : SoundSettings()) value->ResetToDefault();
  scoring_time_interval_id.ResetToDefault();
  music_playlist.ResetToDefault();
  {
    testsupport::CaptureStreams quiet;
    ASSERT_TRUE(LoadOptionsFrom("config.101.txt"));
  }
  Build();
  // The settings file keeps six significant digits.
  EXPECT_NEAR(sound_sound_volume.Get(), volume, 1e-5);
  EXPECT_NEAR(VolumeSlider()->value.Get(), volume, 1e-5);
  EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), 1);
  EXPECT_EQ(GetAudioManager()->capture_device_name, "Mic A");
  EXPECT_TRUE(widget_walk::ButtonOf(Popup(), "Mic A")->IsPressed());
  EXPECT_EQ(widget_walk::LabelTexts(Page())[25], "Mic A");
  EXPECT_EQ(scoring_time_interval_id.Get(), 3);
  EXPECT_TRUE(widget_walk::ButtonOf(widget_walk::NotebookPage(*gui, 7), "Hour")->IsPressed());
  EXPECT_EQ(music_playlist.Get(), "-");
  EXPECT_EQ(Queued(), Files{});
}

}  // namespace sound_scores_clicks_test
