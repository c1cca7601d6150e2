// The Sound&Music page's queue buttons and the choice of the capture device as the music input.
#include <GL/glew.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio.h"
#include "audio/playlistnode.h"
#include "settings/settings.h"
#include "shell/gutest.h"
#include "world/leaderboards.h"

void GUTest::OnNextMusic(gu::GUIEvent&) {
  if (gu::PlaylistNode* queue = GetPlaylistNode()) queue->NextTrack();
}

void GUTest::OnClearPlaylist(gu::GUIEvent&) {
  gu::PlaylistNode* queue = GetPlaylistNode();
  if (!queue) return;
  queue->Clear();
  queue->SaveToSettings();
}

void GUTest::OnResetPlaylist(gu::GUIEvent&) {
  gu::PlaylistNode* queue = GetPlaylistNode();
  if (!queue) return;
  music_playlist.Set("");
  queue->LoadFromSettings();
}

// The C library's generator, which only the scripts reseed.
void GUTest::OnShufflePlaylist(gu::GUIEvent&) {
  gu::PlaylistNode* queue = GetPlaylistNode();
  if (!queue) return;
  std::vector<std::string> files;
  queue->GetFiles(files);
  for (size_t i = 1; i < files.size(); ++i) {
    const size_t r = static_cast<size_t>(std::rand()) % (i + 1);
    std::swap(files[i], files[r]);
  }
  queue->SetFiles(files);
  queue->SaveToSettings();
}

void GUTest::OnSoundCaptureDeviceChanged(gu::DataRef<int>& value) {
  AudioManager* audio = GetAudioManager();
  const int count = static_cast<int>(audio->capture_device_names.size());
  if (count == 0) return;
  int n = value.Get() % count;
  if (n < 0) n += count;
  // Runs this handler again, nested, with the wrapped number.
  if (mCaptureDeviceIndex.Get() != n) mCaptureDeviceIndex.Set(n);
  sound_capture_device.Set(audio->capture_device_names[static_cast<size_t>(n)]);
  audio->SetCaptureDevice(sound_capture_device.Get());
  SetAchievement("used_audio_capture");
}
