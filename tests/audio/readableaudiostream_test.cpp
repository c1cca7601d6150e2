/*
 * Checks the ring of 2097152 samples that the stream keeps for the visualizer. Chunks are written
 * at a stream position that may lie many laps on, and the tests read them back both by position
 * through Sample and directly from the ring's vector. Writing a chunk must not move
 * write_position, and a chunk may be as large as the ring but no larger.
 */
#include "audio/readableaudiostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

StrongPtr<ReadableAudioStream> NewStream() {
  return StrongPtr<ReadableAudioStream>(new ReadableAudioStream());
}

TEST(ReadableAudioStreamTest, StartsEmptyAndZeroed) {
  auto stream = NewStream();
  EXPECT_EQ(stream->sample_rate, 0);
  EXPECT_EQ(stream->channel_count, 0);
  EXPECT_EQ(stream->write_position, 0);
  EXPECT_EQ(stream->data_stream, nullptr);
  ASSERT_EQ(stream->visualizer.size(), 2097152u);
  EXPECT_TRUE(
      std::all_of(stream->visualizer.begin(), stream->visualizer.end(), [](int16_t v) { return v == 0; }));
}

TEST(ReadableAudioStreamTest, ChunksLandAtTheirPositionAndWrapAcrossTheEnd) {
  struct Case {
    const char* name;
    int64_t position;
    int count;
  };
  // 100 samples before the end, the chunk of 300 splits into 100 at the end and 200 at the start.
  // At 3 * 2097152 - 1 only the first sample goes into the last slot.
  const Case cases[] = {
      {"inside", 1000, 300},
      {"ending exactly at the end", 2097152 - 300, 300},
      {"crossing the end", 2097152 - 100, 300},
      {"crossing the end a lap later", 3 * 2097152LL - 1, 300},
      {"the whole ring", 5, 2097152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = NewStream();
    std::vector<int16_t> samples(static_cast<size_t>(c.count));
    // Counting from 1 sets the written samples apart from the zeroed ring around them.
    std::iota(samples.begin(), samples.end(), int16_t(1));
    stream->WriteVisualizerBufferChunk(c.position, c.count, samples.data());
    for (int i = 0; i < c.count; ++i) ASSERT_EQ(stream->Sample(c.position + i), samples[i]) << i;
    EXPECT_EQ(stream->write_position, 0);
    // A chunk as large as the ring has no untouched neighbours: the slot before its first sample
    // is that of its last.
    if (c.count < 2097152) {
      EXPECT_EQ(stream->Sample(c.position - 1), 0);
      EXPECT_EQ(stream->Sample(c.position + c.count), 0);
    }
  }
}

TEST(ReadableAudioStreamTest, ASplitChunkFillsTheEndThenTheStart) {
  auto stream = NewStream();
  const int16_t samples[] = {1, 2, 3, 4};
  stream->WriteVisualizerBufferChunk(2097150, 4, samples);
  EXPECT_EQ(stream->visualizer[2097150], 1);
  EXPECT_EQ(stream->visualizer[2097151], 2);
  EXPECT_EQ(stream->visualizer[0], 3);
  EXPECT_EQ(stream->visualizer[1], 4);
}

TEST(ReadableAudioStreamDeathTest, AChunkLargerThanTheRingStops) {
  auto stream = NewStream();
  // As large as the chunk claims to be, so the ring's size is the only limit broken.
  std::vector<int16_t> samples(2097153);
  EXPECT_DEATH(stream->WriteVisualizerBufferChunk(0, 2097153, samples.data()),
               "size<=audio_visualizer_buffer_size");
}

}  // namespace
