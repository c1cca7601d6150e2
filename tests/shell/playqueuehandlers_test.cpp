// The play queue's buttons and the capture device chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/playlistnode.h"
#include "tests/shell/handlers_fixture.h"

namespace playqueuehandlers_test {

using shelltest::HandlersTest;

// Each name differs, so any change of order shows in a comparison.
static std::vector<std::string> Files(int n) {
  std::vector<std::string> files;
  for (int i = 0; i < n; ++i) files.push_back("/music/track" + std::to_string(i) + ".ogg");
  return files;
}

static std::vector<std::string> Queued() {
  std::vector<std::string> files;
  GetPlaylistNode()->GetFiles(files);
  return files;
}

// The queue is shuffled by swapping entry i with entry rand() % (i + 1), for i from 1 up, so that a
// script's math.randomseed repeats the order.
// The shared fixture under this file's name.
using PlayQueueHandlersTest = HandlersTest;

TEST_F(PlayQueueHandlersTest, ShuffleDrawsOneNumberForEachEntryAfterTheFirst) {
  for (int n : {0, 1, 2, 5}) {
    std::srand(1234);
    std::vector<int> draws;
    // One number more than the shuffle uses is drawn for the check at the end: five for n = 5,
    // where the shuffle takes four. With n = 0 there is still one.
    for (int i = 0; i < std::max(n, 1); ++i) draws.push_back(std::rand());
    std::vector<std::string> expected = Files(n);
    // For n = 2 this is a single step: an even first number swaps the two entries and an odd one
    // leaves them.
    for (int i = 1; i < n; ++i) std::swap(expected[i], expected[draws[i - 1] % (i + 1)]);

    {
      testsupport::CaptureStreams quiet;
      GetPlaylistNode()->SetFiles(Files(n));
      // Seeded again after the queue is filled, so that only numbers drawn by the shuffle itself
      // count.
      std::srand(1234);
      gui->OnShufflePlaylist(event);
    }
    EXPECT_EQ(Queued(), expected) << n;
    // The next number is the one after the shuffle's n - 1.
    EXPECT_EQ(std::rand(), draws[std::max(n - 1, 0)]) << n;
  }
}

TEST_F(PlayQueueHandlersTest, QueueButtonsSaveTheQueue) {
  {
    testsupport::CaptureStreams quiet;
    GetPlaylistNode()->SetFiles(Files(3));
    gui->OnClearPlaylist(event);
  }
  EXPECT_EQ(Queued(), std::vector<std::string>{});
  // An emptied queue is saved as a mark of its own, a dash, not as a list of paths.
  EXPECT_EQ(music_playlist.Get(), "-");
  {
    testsupport::CaptureStreams quiet;
    gui->OnResetPlaylist(event);
  }
  EXPECT_NE(Queued(), std::vector<std::string>{});
  EXPECT_EQ(music_playlist.Get(), "");
  // The setting outlives this test, so it is put back.
  music_playlist.ResetToDefault();
}

struct CaptureCase {
  std::vector<std::string> devices;
  int chosen;
  int index;           // the number afterwards
  std::string device;  // sound/capture_device afterwards
};

// Numbers wrap in both directions: with three devices -1 becomes 2 and 5 becomes 5 - 3 = 2; with
// two, -2 becomes 0. With no devices the number stays as chosen and the setting is not touched.
TEST_F(PlayQueueHandlersTest, TheCaptureDeviceNumberWrapsIntoTheDeviceList) {
  const std::vector<CaptureCase> cases = {
      {{"X", "Y", "None"}, -1, 2, "None"},
      {{"X", "Y", "None"}, 5, 2, "None"},
      {{"None", "X"}, -2, 0, "None"},
      {{}, -1, -1, "unchanged"},
      {{}, 4, 4, "unchanged"},
  };
  AudioManager* audio = GetAudioManager();
  const std::vector<std::string> listed = audio->capture_device_names;
  // Set before the handler is connected below, so the starting value does not reach it through
  // that connection.
  gui->mCaptureDeviceIndex.Set(0);
  gui->mCaptureDeviceIndex.change_event.Connect(gui->mOnCaptureDeviceChanged);
  for (const CaptureCase& c : cases) {
    audio->capture_device_names = c.devices;
    // A marker that is no device name, to show whether the handler wrote the setting.
    sound_capture_device.Set("unchanged");
    testsupport::CaptureStreams capture;
    gui->mCaptureDeviceIndex.Set(c.chosen);
    const std::string out = capture.Out();
    EXPECT_EQ(gui->mCaptureDeviceIndex.Get(), c.index) << c.chosen;
    EXPECT_EQ(sound_capture_device.Get(), c.device) << c.chosen;
    EXPECT_EQ(out.find("used_audio_capture") != std::string::npos, !c.devices.empty()) << c.chosen;
  }
  // The checks in the loop are not fatal, so the real device list is restored even after a
  // mismatch.
  audio->capture_device_names = listed;
  sound_capture_device.ResetToDefault();
}

}  // namespace playqueuehandlers_test
