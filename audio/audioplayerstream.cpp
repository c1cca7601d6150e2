/*
 * Feeds the music source from a decoder through a circular set of buffers and tracks how far
 * playback has got. Each update first follows a changed file, then moves on once a track has ended
 * and drained, and last tops up the queue. Two positions run side by side: decoded samples enter
 * the ring at the queued position, ahead of the sound, while the write position follows the sample
 * being heard. Updates do nothing while the source is 0.
 */
#include "audio/audioplayerstream.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <algorithm>

#include "audio/playlistnode.h"
#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "utils/log.h"

bool music_reopen_requested = false;

namespace {

// An unknown format counts as 0 channels, which makes the analysis skip its samples.
int ChannelsOfFormat(int format) {
  switch (format) {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
      return 1;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
      return 2;
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
      return 4;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
      return 6;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
      return 7;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
      return 8;
    default:
      return 0;
  }
}

ALint SourceInt(unsigned source, ALenum what) {
  ALint v = 0;
  alGetSourcei(source, what, &v);
  return v;
}

}  // namespace

AudioPlayerStream::AudioPlayerStream() {
  ALuint names[kBuffers] = {};
  alGenBuffers(kBuffers, names);
  for (int i = 0; i < kBuffers; ++i) records[i].buffer = names[i];
}

bool AudioPlayerStream::Open(std::string name) {
  data_stream.reset();
  // Set before the attempt so that a failed open looks like a finished track and a later update
  // passes over it. The name is kept too, or the file would count as changed on every update.
  at_end = true;
  decoded = false;
  file_name = name;
  if (name.empty()) return true;
  data_stream = OpenAudioDataStream(GetVFS()->Translate(name));
  if (!data_stream) return false;
  sample_rate = data_stream->GetSampleRate();
  at_end = false;
  return true;
}

void AudioPlayerStream::Update(double) {
  if (source == 0) return;
  ALint state = SourceInt(source, AL_SOURCE_STATE);
  std::string current = current_music_file.Get();
  if (current != file_name || music_reopen_requested) {
    music_reopen_requested = false;
    Reset();
    // A track chosen anew: every track has its chance again.
    failed_tracks = 0;
    stopped = false;
    OpenCurrent(current);
  }
  // A track is over only when the decoder is done, the queue has drained and the source no longer
  // plays. The failure check stands last because it changes the count, which must happen once per
  // ended track.
  if (!stopped && at_end && QueuedBuffers() == 0 && state != AL_PLAYING && !StopAfterFailures()) {
    if (gu::PlaylistNode* queue = GetPlaylistNode()) {
      // A track that gave no sample is passed over the way the player was moving.
      if (decoded)
        queue->NextTrack();
      else
        queue->SkipFailedTrack();
    }
    OpenCurrent(current_music_file.Get());
  }
  UpdateBuffers();
}

void AudioPlayerStream::OpenCurrent(const std::string& name) {
  if (Open(name)) return;
  int& lines = failure_lines[name];
  if (lines < kFailureLinesPerFile) {
    ++lines;
    VLOG("Cannot play " << name << (lines == kFailureLinesPerFile ? " (no more lines about it)" : ""));
  }
  if (gu::PlaylistNode* queue = GetPlaylistNode()) queue->ShowLoadError();
}

bool AudioPlayerStream::StopAfterFailures() {
  // An empty queue plays nothing and fails nothing.
  if (file_name.empty()) return false;
  failed_tracks = decoded ? 0 : failed_tracks + 1;
  gu::PlaylistNode* queue = GetPlaylistNode();
  const size_t tracks = queue ? queue->TrackCount() : 1;
  // With 3 tracks, the third failure in a row stops the music. The zero test keeps a track that
  // did play from stopping it when the queue reports no tracks.
  if (failed_tracks == 0 || static_cast<size_t>(failed_tracks) < tracks) return false;
  stopped = true;
  VLOG("No track of the play queue plays: the music stops until another track is chosen");
  return true;
}

void AudioPlayerStream::Reset() {
  alSourceStop(source);
  // A stopped source lets go of its whole queue, so the records and OpenAL agree again.
  alSourcei(source, AL_BUFFER, 0);
  first = next = 0;
  queued_position = 0;
  sample_rate = channel_count = 0;
  std::fill(visualizer.begin(), visualizer.end(), 0);
  write_position = 0;
}

void AudioPlayerStream::UpdateBuffers() {
  if (!data_stream) return;
  ALint state = SourceInt(source, AL_SOURCE_STATE);
  ALint processed = SourceInt(source, AL_BUFFERS_PROCESSED);
  if (processed > 0) {
    ALuint names[kBuffers];
    alSourceUnqueueBuffers(source, std::min(processed, kBuffers), names);
    // The slots wrap at 64: with first at 60, 6 finished buffers move it to 2.
    first = (first + processed) & (kBuffers - 1);
  }
  if (state == AL_PLAYING) {
    // OpenAL Soft names no buffer (0) as the current one of a queue: only a named one can disagree.
    ALint current = SourceInt(source, AL_BUFFER);
    if (current != 0 && static_cast<unsigned>(current) != records[first].buffer) {
      VLOG("audio buffering bug, current_buffer_i=" << first);
      for (int i = 0; i < kBuffers; ++i) {
        if (records[i].buffer == static_cast<unsigned>(current)) {
          VLOG("should be =" << i);
          first = i;
          break;
        }
      }
    }
    // The offset counts frames from the head of the queue, so finished buffers must be unqueued
    // before this. In stereo, a start of 4096 and an offset of 1000 give 6096.
    int64_t p = records[first].start + int64_t(SourceInt(source, AL_SAMPLE_OFFSET)) * channel_count;
    if (p < write_position) VLOG("offset glitch " << write_position << " to " << p);
    write_position = p;
  }
  // One slot stays free because equal indices mean an empty queue, so at most 63 buffers are
  // queued.
  for (int k = 0; k < kRefillsPerUpdate && QueuedBuffers() != kBuffers - 1; ++k) {
    unsigned buffer = source ? records[next].buffer : 0;
    int n = data_stream->Read(kReadBytes, read_buffer);
    if (n == 0) {
      at_end = true;
      break;
    }
    if (source) {
      alBufferData(buffer, data_stream->GetALFormat(), read_buffer, n, data_stream->GetSampleRate());
      alSourceQueueBuffers(source, 1, &buffer);
    }
    decoded = true;
    channel_count = ChannelsOfFormat(data_stream->GetALFormat());
    WriteVisualizerBufferChunk(queued_position, n / 2, read_buffer);
    records[next] = {queued_position, buffer};
    queued_position += n / 2;
    next = (next + 1) & (kBuffers - 1);
  }
  // Starts a new track, and also restarts a source that ran dry before the refill.
  if (state != AL_PLAYING && QueuedBuffers() != 0) alSourcePlay(source);
}

void AudioPlayerStream::DeleteBuffers() {
  if (source) {
    alSourceStop(source);
    // OpenAL refuses to delete a buffer still attached to a source, so the queue is dropped first.
    alSourcei(source, AL_BUFFER, 0);
  }
  ALuint names[kBuffers];
  for (int i = 0; i < kBuffers; ++i) names[i] = records[i].buffer;
  alDeleteBuffers(kBuffers, names);
  for (auto& r : records) r.buffer = 0;
  source = 0;
  data_stream.reset();
  first = next = 0;
}
