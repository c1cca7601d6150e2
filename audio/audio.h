// The audio manager: the OpenAL device and context, the EFX reverb, the effect sources and the music
// source, the music input and its analysis, and the per-frame audio update.
#pragma once

#include <AL/alc.h>

#include <string>
#include <vector>

#include "audio/audioanalyzer.h"
#include "audio/audioplayerstream.h"
#include "glhelper/config/option.h"

// Empty names the default device.
extern CmdOption<std::string> openal_device;

// One of the sources the world hands to sound-emitting objects.
struct EffectSource {
  unsigned id = 0;
  bool in_use = false;
};

class AudioManager {
 public:
  static constexpr int kEffectSources = 31;

  AudioManager();
  ~AudioManager();
  AudioManager(const AudioManager&) = delete;
  AudioManager& operator=(const AudioManager&) = delete;

  // Once per drawn frame; dt in seconds.
  void Update(double dt);
  // Pause or resume the effect sources when the game's pause state changes.
  void PauseAll();
  void ResumeAll();
  void PauseMusic();

  StrongPtr<AudioPlayerStream> GetCurrentStream() const { return player_stream; }
  bool HasMusicStream() const { return analyzer.stream != nullptr; }
  // The music source's gain for the music volume setting and the fade-in level.
  static float MusicGain(float volume, float fade);

  float music_fade = 0;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // First entry "None" once the capture devices are listed.
  std::vector<std::string> capture_device_names;
  // Empty while the music input is the file player.
  std::string capture_device_name;
  StrongPtr<AudioPlayerStream> player_stream;
  AudioAnalyzer analyzer;
  // The auxiliary effect slot of the reverb, 0 for none.
  unsigned reverb_slot = 0;
  unsigned reverb_effect = 0;
  bool paused = true;
  bool music_paused = false;
  std::vector<EffectSource> effect_sources;
  unsigned music_source = 0;

 private:
  void Open();
  void CreateReverb();
  void CreateSources();
};

// Built on first access; throws GlobalRecursiveError during its construction and
// GlobalDestroyedError after shut-down.
AudioManager* GetAudioManager();
// Sets the no-sound flag when an argument after the program name is "--nosound".
void CheckNoSoundSwitch(int argc, char** argv);
// A context is current and the manager made it.
bool AudioEnabled();
