// OGG Vorbis files made by the audio tests at run time with libvorbisenc.
#pragma once

#include <functional>
#include <string>

namespace audiotest {

// One sample of one channel, -1 to 1, at a frame index.
using SampleFunction = std::function<float(int channel, long frame)>;

// Encodes frames samples of every channel; false when the encoder refuses the layout.
bool WriteOgg(const std::string& path, int rate, int channels, long frames, const SampleFunction& sample);
// A sine tone of the given frequency and amplitude 0.5 on every channel.
bool WriteTone(const std::string& path, int rate, int channels, double seconds, double frequency);

}  // namespace audiotest
