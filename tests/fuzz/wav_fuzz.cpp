// Fuzz target of the WAV reader's header and data checks: any bytes as a whole file.
#include <cstddef>
#include <cstdint>

#include "audio/wavreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WavSound sound;
  ParseWav(data, size, sound);
  return 0;
}
