// Sound effect buffers: a cache of OpenAL buffers by file name, fed by WAV and OGG files, and the
// built-in click, blip and engine sounds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One OpenAL buffer, 0 when audio is off or the buffer could not be made.
class ALBuffer {
 public:
  ALBuffer();
  ~ALBuffer();
  ALBuffer(const ALBuffer&) = delete;
  ALBuffer& operator=(const ALBuffer&) = delete;

  unsigned name = 0;
};

// A sound effect: its OpenAL buffer, 0 when audio is off or the buffer could not be made, and the
// length of its samples in seconds as read from its data, the same with or without a device (0 for a
// file that could not be read).
struct EffectSound {
  unsigned buffer = 0;
  double seconds = 0;
};

// File name as the caller gave it -> sound; failed files keep their (empty) buffer.
class BuffersStore {
 public:
  BuffersStore();
  ~BuffersStore();
  BuffersStore(const BuffersStore&) = delete;
  BuffersStore& operator=(const BuffersStore&) = delete;

  // Deletes every buffer while the context still exists; the names stay, as 0.
  void DeleteBuffers();

  std::map<std::string, EffectSound> sounds;
};

BuffersStore* GetBuffersStore();
// Called by the audio manager before it destroys the context.
void DeleteSoundBuffers();

// The length of an OpenAL buffer's sound: its sample frames and their rate, both 0 for no buffer or one
// without data.
struct SoundLength {
  double frames = 0;
  double frequency = 0;

  double Seconds() const { return frequency > 0 ? frames / frequency : 0; }
};
SoundLength GetSoundLength(unsigned buffer);

// The buffer of a sound file, loaded on first request; the built-in click, blip and engine sounds.
unsigned GetSoundBuffer(const std::string& name);
unsigned GetClickSoundBuffer();
unsigned GetBlipSoundBuffer();
unsigned GetEngineSoundBuffer();
// Seconds at pitch 1 of the sounds above, as their data gave them, the same with or without a device
// (a sound object lasts as long in every run); a file's is read with its buffer.
double GetSoundSeconds(const std::string& name);
double GetClickSoundSeconds();
// Seconds at pitch 1 of a sound file read now and kept nowhere (no buffer, no cache entry), its failure
// logged as a cached file's: for names that lead to no file, which the cache would keep for the rest of
// the run.
double ReadSoundSeconds(const std::string& name);
double GetBlipSoundSeconds();
bool LoadToOpenALBuffer(const char* path, unsigned buffer);
bool LoadWavToOpenALBuffer(const char* path, unsigned buffer);

// The samples of the synthesised sounds, mono 16-bit at 44,100 Hz.
std::vector<int16_t> BlipSamples();
std::vector<int16_t> EngineSamples();
