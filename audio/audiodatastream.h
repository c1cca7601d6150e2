// Sources of decoded music: interleaved signed 16-bit little-endian samples, and their factory.
#pragma once

#include <memory>
#include <string>

class AudioDataStream {
 public:
  virtual ~AudioDataStream() {}
  // AL_FORMAT_MONO16 or AL_FORMAT_STEREO16.
  virtual int GetALFormat() = 0;
  // Samples per second per channel.
  virtual int GetSampleRate() = 0;
  virtual bool OpenFile(std::string name) = 0;
  // Open and not yet at its end.
  virtual bool HasData() = 0;
  // Writes at most `bytes` bytes of whole sample frames; 0 means nothing now (for a file, its end).
  virtual int Read(int bytes, void* buffer) = 0;
};

// An opened stream for a real file path, or null: only "ogg" files are played.
std::unique_ptr<AudioDataStream> OpenAudioDataStream(std::string path);
