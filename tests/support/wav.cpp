/*
 * Builds a PCM WAV file in memory by patching fields into a zero-filled header at fixed offsets,
 * then appending the samples.
 */
#include "tests/support/wav.h"

namespace testsupport {

void Put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>(v >> 8 & 0xff);
}

// Low half first: 0x12345678 is stored as 78 56 34 12.
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xffff);
  Put16(s, at + 2, v >> 16);
}

std::string Wav(int bits, int channels, int rate, const std::string& data) {
  std::string s = "RIFF----WAVEfmt ";
  s.resize(44, '\0');
  s.replace(36, 4, "data");
  // The RIFF size leaves out the first 8 bytes: 44 - 8 = 36.
  Put32(s, 4, static_cast<uint32_t>(36 + data.size()));
  Put32(s, 16, 16);
  Put16(s, 20, 1);
  Put16(s, 22, static_cast<uint32_t>(channels));
  Put32(s, 24, static_cast<uint32_t>(rate));
  // 16-bit stereo at 44100 gives 176400 bytes a second.
  Put32(s, 28, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(s, 32, static_cast<uint32_t>(channels * bits / 8));
  Put16(s, 34, static_cast<uint32_t>(bits));
  Put32(s, 40, static_cast<uint32_t>(data.size()));
  return s + data;
}

}  // namespace testsupport
