/*
 * Stores music samples in a fixed ring, where a chunk crossing the end is copied in two parts.
 */
#include "audio/readableaudiostream.h"

#include <algorithm>

#include "utils/check.h"

ReadableAudioStream::ReadableAudioStream() : visualizer(audio_visualizer_buffer_size, 0) {}

void ReadableAudioStream::WriteVisualizerBufferChunk(int64_t position, int count, const int16_t* samples) {
  VCHECK(count <= audio_visualizer_buffer_size, "size<=audio_visualizer_buffer_size");
  if (count <= 0) return;
  // The mask equals a modulo because the size is a power of two. Four samples at 2097150 put two
  // at the end and two at index 0.
  int start = static_cast<int>(position & (audio_visualizer_buffer_size - 1));
  int first = std::min(count, audio_visualizer_buffer_size - start);
  std::copy(samples, samples + first, visualizer.begin() + start);
  std::copy(samples + first, samples + count, visualizer.begin());
}
