// The minimal PCM WAV reader of the sound effects: a fixed 44-byte header ("RIFF", "WAVE", a 16-byte
// "fmt " chunk, then "data") followed by 8- or 16-bit mono or stereo samples.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct WavSound {
  // 1 for 16 bits plus 2 for two channels: mono8, mono16, stereo8, stereo16.
  int format_index = 0;
  int sample_rate = 0;
  // Whole frames only.
  std::vector<char> data;
};

constexpr size_t kWavHeaderSize = 44;

// Checks the header of a whole file's bytes and takes its samples; returns the error message, empty
// on success.
std::string ParseWav(const unsigned char* bytes, size_t size, WavSound& sound);
// The same for a file by its real path; "can't open file" when it does not open.
std::string ReadWavFile(const std::string& path, WavSound& sound);
