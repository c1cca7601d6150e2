// A music stream as the analysis and the background see it: the visualizer ring of the last samples
// decoded or captured, and the write position in it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audiodatastream.h"
#include "utils/autopointers.h"

constexpr int audio_visualizer_buffer_size = 1 << 21;

class ReadableAudioStream : public RefcountedContainer {
 public:
  ReadableAudioStream();

  // Copies count samples into the ring from index position modulo the ring size, wrapping to index
  // 0; the write position is left alone.
  void WriteVisualizerBufferChunk(int64_t position, int count, const int16_t* samples);
  // The ring sample at stream position p.
  int16_t Sample(int64_t p) const { return visualizer[p & (audio_visualizer_buffer_size - 1)]; }

  int sample_rate = 0;
  // Channels of the samples in the ring; 0 before the first chunk.
  int channel_count = 0;
  // Count of ring samples (one per channel value); valid samples lie before it.
  int64_t write_position = 0;
  // Allocated once, channels interleaved as delivered.
  std::vector<int16_t> visualizer;
  std::unique_ptr<AudioDataStream> data_stream;
};
