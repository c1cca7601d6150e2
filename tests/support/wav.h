// WAV files for the sound tests, built byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

// Little-endian writes at a byte offset.
void Put16(std::string& s, size_t at, uint32_t v);
void Put32(std::string& s, size_t at, uint32_t v);

// The canonical 44-byte header of PCM samples followed by the data bytes.
std::string Wav(int bits, int channels, int rate, const std::string& data);

}  // namespace testsupport
