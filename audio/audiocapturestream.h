// The analysis input of live capture: a ring of mono samples fed from a capture data stream.
#pragma once

#include <vector>

#include "audio/readableaudiostream.h"

class AudioCaptureStream : public ReadableAudioStream {
 public:
  static constexpr int kReadBufferBytes = 8192;

  // Moves what the data stream has into the ring, a read buffer at a time, until a read comes back
  // short.
  void Drain();

  std::vector<char> read_buffer = std::vector<char>(kReadBufferBytes);
};
