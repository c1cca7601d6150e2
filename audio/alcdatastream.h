// Live sound from an OpenAL capture device as a data stream of mono 16-bit samples, and the factory
// through which the capture input makes its streams.
#pragma once

#include <AL/alc.h>

#include <functional>
#include <memory>
#include <string>

#include "audio/audiodatastream.h"

class ALCDataStream : public AudioDataStream {
 public:
  ALCDataStream() = default;
  ~ALCDataStream() override;
  ALCDataStream(const ALCDataStream&) = delete;
  ALCDataStream& operator=(const ALCDataStream&) = delete;

  int GetALFormat() override { return format; }
  int GetSampleRate() override { return rate; }
  // Opens and starts the named capture device.
  bool OpenFile(std::string name) override;
  bool HasData() override { return device != nullptr; }
  // The samples waiting, at most bytes / 2 of them.
  int Read(int bytes, void* buffer) override;

  ALCdevice* device = nullptr;
  int format = 0;
  int rate = 0;
};

// Makes the data stream that a capture device opens into; the default makes an ALCDataStream.
using CaptureStreamFactory = std::function<std::unique_ptr<AudioDataStream>()>;
#if VELTRANE_TEST_SEAMS
// A seam for tests: the factory; an empty one restores the default.
void SetCaptureStreamFactory(CaptureStreamFactory factory);
#endif
std::unique_ptr<AudioDataStream> NewCaptureDataStream();
