/*
 * Turns a stream's new samples into band energies, and those into one colour and a total. The
 * sample rate fixes the resonator coefficients; each update then takes one channel from the ring,
 * runs it through the resonators and sums the band colours weighted by energy. Resonator state
 * carries over between updates, so a tone builds up and decays across frames. Samples that an
 * update does not reach are dropped, since it ends by jumping to the stream's write position.
 */
#include "audio/audioanalyzer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "utils/colorramp.h"
#include "utils/log.h"
#include "utils/pi.h"

namespace {

// Each step multiplies by 2^(1/48), so 48 bands double the pitch: band 0 is 13.75 Hz, band 48 is
// 27.5 Hz.
float BandFrequency(int i) {
  return static_cast<float>(13.75 * std::exp(i * 0.014440566261665526));
}

// The colour of every band, band 384 (3520 Hz) at the top of the ramp.
const std::array<math3::Color<float>, AudioAnalyzer::kBands>& BandColors() {
  static const auto table = [] {
    std::array<math3::Color<float>, AudioAnalyzer::kBands> t;
    for (int i = 0; i < AudioAnalyzer::kBands; ++i) t[i] = ColorRamp(static_cast<float>(i) / 384.0f);
    return t;
  }();
  return table;
}

}  // namespace

void AudioAnalyzer::Reset() {
  ZeroBands();
  dt = 0;
  sample_rate = 0;
  stream = nullptr;
  last_position = 0;
  energy = 0;
  r = g = b = 0;
  clock = glfwGetTime;
}

void AudioAnalyzer::SetStream(StrongPtr<ReadableAudioStream> new_stream) {
  stream = new_stream;
  if (!stream) return;
  SetSampleRate(stream->sample_rate);
  // Starts at the present position, so samples already in the ring are not analysed.
  last_position = stream->write_position;
  std::fill(std::begin(re), std::end(re), 0.0f);
  std::fill(std::begin(im), std::end(im), 0.0f);
}

void AudioAnalyzer::SetSampleRate(int rate) {
  if (rate == sample_rate) return;
  sample_rate = rate;
  // Without a rate there is no time step: the zeroed bands give zero energy, and the colour stays
  // black until a real rate arrives.
  if (rate == 0) {
    dt = 1.0f;
    ZeroBands();
    return;
  }
  dt = static_cast<float>(1.0 / rate);
  for (int i = 0; i < kBands; ++i) {
    float f = BandFrequency(i);
    // The factor is 2^(1/48) − 1, the distance to the next band: about 14.5 Hz at 1000 Hz. A
    // narrower band has a radius nearer 1 and rings longer.
    float bandwidth = static_cast<float>(f * 0.014545334937523746);
    float radius = std::exp(-static_cast<float>(kPi) * bandwidth * dt);
    float omega = 2 * static_cast<float>(kPi) * (f * dt);
    c[i] = radius * std::cos(omega);
    s[i] = radius * std::sin(omega);
    // A unit sine in tune settles near magnitude 1 / (2(1 − r)), so this scale brings its energy
    // to about 2 whatever the radius.
    gain[i] = 8 * (1 - radius) * (1 - radius);
  }
}

void AudioAnalyzer::ZeroBands() {
  for (float* field : {re, im, c, s, gain}) std::fill(field, field + kBands, 0.0f);
}

void AudioAnalyzer::Update() {
  if (!stream) return;
  SetSampleRate(stream->sample_rate);
  int step = stream->channel_count;
  // The mask gives the distance round the ring, whose size must be a power of two, and keeps it
  // non-negative even after the stream has gone back to position 0.
  int available =
      static_cast<int>((stream->write_position - last_position) & (audio_visualizer_buffer_size - 1));
  int limit = std::min(available, kMaxSamples);
  // A stream with no channels yet has nothing to step through: its samples are skipped.
  if (step > 0) {
    float x[kMaxSamples];
    int n = 0;
    // Takes one sample per frame: stereo steps by 2, so 1500 ring samples give 750 inputs.
    for (int k = 0; k < limit; k += step) x[n++] = stream->Sample(last_position + k) * (1.0f / 32768.0f);
    double deadline = clock() + kBudget;
    for (int done = 0; done < n; done += kSamplesPerClockRead) {
      Resonate(x + done, std::min(kSamplesPerClockRead, n - done));
      if (done + kSamplesPerClockRead < n && clock() > deadline) break;
    }
  }
  const auto& colors = BandColors();
  double sr = 0, sg = 0, sb = 0;
  for (int i = 0; i < kBands; ++i) {
    float e = BandEnergy(i);
    sr += colors[i].r * e;
    sg += colors[i].g * e;
    sb += colors[i].b * e;
  }
  r = static_cast<float>(sr);
  g = static_cast<float>(sg);
  b = static_cast<float>(sb);
  energy = (g + r) + b;
  last_position = stream->write_position;
}

// Bands in groups of 16, four side by side in each of four vectors (a GCC vector extension), whose
// state stays in registers while the samples run through them. Each lane computes exactly what the
// scalar formula does.
void AudioAnalyzer::Resonate(const float* x, int n) {
  typedef float Lanes __attribute__((vector_size(16)));
  constexpr int kWidth = 4, kVectors = 4;
  for (int g0 = 0; g0 < kBands; g0 += kWidth * kVectors) {
    Lanes vre[kVectors], vim[kVectors], vc[kVectors], vs[kVectors];
    for (int j = 0; j < kVectors; ++j) {
      std::memcpy(&vre[j], re + g0 + j * kWidth, sizeof(Lanes));
      std::memcpy(&vim[j], im + g0 + j * kWidth, sizeof(Lanes));
      std::memcpy(&vc[j], c + g0 + j * kWidth, sizeof(Lanes));
      std::memcpy(&vs[j], s + g0 + j * kWidth, sizeof(Lanes));
    }
    for (int k = 0; k < n; ++k) {
      float v = x[k];
#pragma GCC unroll 4
      for (int j = 0; j < kVectors; ++j) {
        // Both parts are computed from the old state before either is stored: a rotation and decay
        // by (c, s), with the sample added to the real part.
        Lanes nre = vre[j] * vc[j] - vim[j] * vs[j] + v;
        Lanes nim = vim[j] * vc[j] + vre[j] * vs[j];
        vre[j] = nre;
        vim[j] = nim;
      }
    }
    for (int j = 0; j < kVectors; ++j) {
      std::memcpy(re + g0 + j * kWidth, &vre[j], sizeof(Lanes));
      std::memcpy(im + g0 + j * kWidth, &vim[j], sizeof(Lanes));
    }
  }
}

void AudioAnalyzer::Validate() {
  const float kC = 0.98845816f, kS = 0.14179215f, kGain = 1.621575e-5f;
  const int kSamples = 20000000, kPrinted = 200;
  float vre = 0, vim = 0, e = 0;
  for (int n = 0; n < kSamples; ++n) {
    float t = static_cast<float>(n) * 2.2675737e-5f;
    float x = static_cast<float>(std::sin(t * 6346.017160251382));
    float nre = vre * kC - vim * kS + x;
    float nim = vim * kC + vre * kS;
    vre = nre;
    vim = nim;
    // Only the end of the run is printed, long after the start-up transient has died away.
    if (n >= kSamples - kPrinted) {
      e = (vre * vre + vim * vim) * kGain;
      std::ostringstream line;
      line << "energy:" << e;
      utils::OutLine(line.str());
    }
  }
  VLOG("AudioAnalyzer::Validate() energy (must be close to 1) : " << e);
}
