// One analyser frame step: 1500 new ring samples of a 44.1 kHz stream through the 512 bands, with
// the band energies and the colour after them. Mono and stereo streams (stereo analyses one channel,
// so half the samples).
#include <benchmark/benchmark.h>

#include <cmath>

#include "audio/audioanalyzer.h"
#include "utils/pi.h"

namespace {

void AnalyserFrameStep(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  StrongPtr<ReadableAudioStream> stream(new ReadableAudioStream());
  stream->sample_rate = 44100;
  stream->channel_count = channels;
  for (int i = 0; i < audio_visualizer_buffer_size; ++i)
    stream->visualizer[i] = static_cast<int16_t>(12000 * std::sin(2 * kPi * 440 * (i / channels) / 44100.0));
  AudioAnalyzer analyzer;
  analyzer.SetStream(stream);
  for (auto _ : state) {
    stream->write_position += AudioAnalyzer::kMaxSamples;
    analyzer.Update();
    benchmark::DoNotOptimize(analyzer.energy);
  }
}
BENCHMARK(AnalyserFrameStep)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
