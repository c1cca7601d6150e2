// The music analysis: 512 damped complex resonators, 48 per octave from 13.75 Hz, fed with the
// samples of the stream being heard; once per frame they give band energies, a colour and a total.
#pragma once

#include <cstdint>

#include "audio/readableaudiostream.h"
#include "utils/color.h"

class AudioAnalyzer {
 public:
  static constexpr int kBands = 512;
  // New ring samples analysed per update at most; the rest are skipped.
  static constexpr int kMaxSamples = 1500;
  // Wall-clock budget of one update in seconds; the clock is read after every 100 samples.
  static constexpr double kBudget = 0.005;
  static constexpr int kSamplesPerClockRead = 100;

  using Clock = double (*)();

  AudioAnalyzer() { Reset(); }
  // Everything zero, no stream.
  void Reset();

  void SetStream(StrongPtr<ReadableAudioStream> s);
  void SetSampleRate(int rate);
  // Analyses what the stream added since the last call.
  void Update();

  float GetEnergy() const { return energy; }
  math3::Color<float> GetColor() const { return math3::Color<float>(r, g, b); }
  float BandEnergy(int i) const { return (re[i] * re[i] + im[i] * im[i]) * gain[i]; }

  // The start-up self-test: one 1000 Hz resonator fed with 1010 Hz; prints its last 200 energies.
  static void Validate();

  // Band i: the resonator state (re, im), its rotation coefficients c = r·cos ω and s = r·sin ω,
  // and its energy scale 8·(1 − r)². Kept by field so that the update runs over bands in vectors.
  float re[kBands], im[kBands], c[kBands], s[kBands], gain[kBands];
  float dt;
  int sample_rate;
  StrongPtr<ReadableAudioStream> stream;
  int64_t last_position;
  float energy;
  float r, g, b;
  // The clock of the time budget: the GLFW clock unless a test sets another.
  Clock clock;

 private:
  void ZeroBands();
  // Feeds n samples to every band.
  void Resonate(const float* x, int n);
};
