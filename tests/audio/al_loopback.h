// An OpenAL context on a loopback device: the tests render the mix themselves, so playback advances
// exactly as far as they render.
#pragma once

#include <AL/alc.h>

#include <cstdint>
#include <vector>

namespace audiotest {

class LoopbackContext {
 public:
  static constexpr int kRate = 44100;

  // Opens a 44.1 kHz stereo 16-bit loopback device and makes its context current; fails the test
  // when that is not possible.
  LoopbackContext();
  ~LoopbackContext();
  LoopbackContext(const LoopbackContext&) = delete;
  LoopbackContext& operator=(const LoopbackContext&) = delete;

  // Mixes frames stereo frames.
  std::vector<int16_t> Render(int frames);

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

}  // namespace audiotest
