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

// File name as the caller gave it -> buffer; failed files keep their (empty) buffer.
class BuffersStore {
 public:
  BuffersStore();
  ~BuffersStore();
  BuffersStore(const BuffersStore&) = delete;
  BuffersStore& operator=(const BuffersStore&) = delete;

  // Deletes every buffer while the context still exists; the names stay, as 0.
  void DeleteBuffers();

  std::map<std::string, unsigned> buffers;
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

unsigned GetSoundBuffer(std::string name);
unsigned GetClickSoundBuffer();
unsigned GetBlipSoundBuffer();
unsigned GetEngineSoundBuffer();
bool LoadToOpenALBuffer(const char* path, unsigned buffer);
bool LoadWavToOpenALBuffer(const char* path, unsigned buffer);

// The samples of the synthesised sounds, mono 16-bit at 44,100 Hz.
std::vector<int16_t> BlipSamples();
std::vector<int16_t> EngineSamples();
