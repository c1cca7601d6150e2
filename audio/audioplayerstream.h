// The music file player: plays the play queue's current file through the music source with 64
// queued OpenAL buffers and keeps the ring's write position on the sample being heard.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "audio/readableaudiostream.h"

// Set by the song commands: the player reopens its file at the next update even when the current
// file did not change. The player clears it.
extern bool music_reopen_requested;

class AudioPlayerStream : public ReadableAudioStream {
 public:
  static constexpr int kBuffers = 64;
  static constexpr int kReadBytes = 8192;
  // Buffers decoded and queued in one update at most.
  static constexpr int kRefillsPerUpdate = 32;
  // "Cannot play" lines about one file at most; the last says that no more follow.
  static constexpr int kFailureLinesPerFile = 3;

  // Makes the 64 OpenAL buffers; needs a current context.
  AudioPlayerStream();

  // Opens a file named as the play queue names it; an empty name opens nothing and succeeds.
  bool Open(std::string name);
  // Once per frame: follows the current file, moves on at a track's end, refills the queue.
  void Update(double dt);
  void UpdateBuffers();
  // Leaves OpenAL: stops the source, empties its queue and deletes the buffers, while the context
  // still lives. The player does nothing after it.
  void DeleteBuffers();

  // Buffers queued on the source.
  int QueuedBuffers() const { return (next - first) & (kBuffers - 1); }

  struct BufferRecord {
    int64_t start = 0;  // stream position of the buffer's first sample
    unsigned buffer = 0;
  };

  unsigned source = 0;
  int16_t read_buffer[kReadBytes / 2];
  std::string file_name;
  // Nothing more to queue: no file, a failed open, or the end of the decoded data.
  bool at_end = true;
  BufferRecord records[kBuffers];
  int first = 0;
  int next = 0;
  // Stream position after the last sample handed to OpenAL.
  int64_t queued_position = 0;
  // The current track has given samples since it was opened.
  bool decoded = false;
  // Tracks in a row that gave no sample: a failed open, or an end before any sample.
  int failed_tracks = 0;
  // Every track of the queue failed in a row: nothing is tried until another track is chosen.
  bool stopped = false;

 private:
  // Stops the source, drops its queue and clears the ring and every position.
  void Reset();
  // Opens the current file; a failure is logged and shown in the play queue.
  void OpenCurrent(const std::string& name);
  // At the end of a track: counts a failed one, and stops the music when it was the last of the queue
  // to fail in a row. True when the music stopped.
  bool StopAfterFailures();

  // "Cannot play" lines written about each file.
  std::map<std::string, int> failure_lines;
};
