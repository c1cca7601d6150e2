/*
 * Checks a WAV file's bytes against one fixed header layout and copies the samples out, reporting
 * failure as text. ReadWavFile loads the bytes and hands them to ParseWav, which writes to sound
 * only after the last check, so a refused file leaves it unchanged.
 */
#include "audio/wavreader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utils/regularfile.h"

namespace {

uint32_t Le16(const unsigned char* p) {
  // Low byte first, whatever the host's order: 0x44, 0xAC gives 0xAC44, 44100.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Le32(const unsigned char* p) {
  return Le16(p) | Le16(p + 2) << 16;
}

bool Tag(const unsigned char* p, const char* tag) {
  return std::memcmp(p, tag, 4) == 0;
}

}  // namespace

std::string ParseWav(const unsigned char* bytes, size_t size, WavSound& sound) {
  if (size < kWavHeaderSize) return "file too small";
  if (!Tag(bytes, "RIFF")) return "no 'RIFF'";
  if (!Tag(bytes + 8, "WAVE")) return "no 'WAVE'";
  if (!Tag(bytes + 12, "fmt ")) return "no 'fmt '";
  if (Le16(bytes + 20) != 1) return "not PCM";
  if (!Tag(bytes + 36, "data")) return "no 'data'";
  const uint32_t bits = Le16(bytes + 34);
  if (bits != 8 && bits != 16) return "must use 8 or 16 bits per sample (uses " + std::to_string(bits) + ")";
  const uint32_t channels = Le16(bytes + 22);
  if (channels != 1 && channels != 2) return "must use 1 or 2 channels";
  const size_t frame = channels * bits / 8;
  // The header's length is capped at the bytes present: a 1046-byte file claiming 5000 gives 1002,
  // which the next line cuts to 1000 for 4-byte frames.
  size_t len = std::min<size_t>(Le32(bytes + 40), size - kWavHeaderSize);
  len -= len % frame;
  sound.format_index = (bits == 16 ? 1 : 0) + (channels == 2 ? 2 : 0);
  sound.sample_rate = static_cast<int>(Le32(bytes + 24));
  sound.data.assign(bytes + kWavHeaderSize, bytes + kWavHeaderSize + len);
  return "";
}

std::string ReadWavFile(const std::string& path, WavSound& sound) {
  std::string bytes;
  std::string why;
  // A missing file comes back false with its reason; any other failure true with one.
  if (!utils::ReadIfPresent(path, utils::kSoundFileLimit, &bytes, &why) || !why.empty())
    return "can't open file (" + why + ")";
  return ParseWav(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), sound);
}
