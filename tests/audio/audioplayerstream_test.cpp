/*
 * Plays generated files through the real player on an OpenAL loopback context, where sound
 * advances only when a test calls al.Render. A test sets current_music_file; the next Update opens
 * it, decodes into the ring and queues buffers on the source. After rendering, a further Update
 * retires the buffers that were played, moves write_position to what has been heard and refills
 * the queue. Positions count ring samples, so they grow by two per frame in stereo and by one in
 * mono. Since rendering and updating are separate steps, a change in playback shows in the player
 * only after the next Update.
 */
#include "audio/audioplayerstream.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "audio/oggdatastream.h"
#include "settings/settings.h"
#include "tests/audio/al_loopback.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/ogg_writer.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "utils/pi.h"

namespace {

ALint SourceInt(ALuint source, ALenum what) {
  ALint v = 0;
  alGetSourcei(source, what, &v);
  return v;
}

// Root mean square of one channel of a stereo mix, scaled to -1..1.
double Rms(const std::vector<int16_t>& mix, int channel) {
  double sum = 0;
  // Left and right alternate in the mix, so stepping by two from the channel index stays on one
  // side, and half the size is the number of frames.
  for (size_t i = channel; i < mix.size(); i += 2) sum += std::pow(mix[i] / 32768.0, 2);
  return std::sqrt(sum / (mix.size() / 2));
}

// The player on the music source of a loopback context, whose mix the test renders itself.
class AudioPlayerStreamTest : public ::testing::Test {
 protected:
  AudioPlayerStreamTest() {
    alGenSources(1, &source);
    player = new AudioPlayerStream();
    player->source = source;
    // Both settings are shared by the whole program, so a file or a reopen request left by an
    // earlier test would otherwise act on this player's first Update.
    current_music_file.Set("");
    music_reopen_requested = false;
  }
  ~AudioPlayerStreamTest() override {
    // The buffers go first: OpenAL refuses to delete a buffer that is still queued on a source.
    player->DeleteBuffers();
    alDeleteSources(1, &source);
    current_music_file.Set("");
  }

  std::string Tone(const std::string& name, int channels, double seconds, double frequency = 440) {
    std::string path = dir.File(name);
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(audiotest::WriteTone(path, 44100, channels, seconds, frequency));
    return path;
  }
  // Updates the player and returns what it logged.
  std::string Update() {
    testsupport::CaptureStreams capture;
    player->Update(0.02);
    return capture.Out();
  }

  testsupport::TempDir dir;
  // Declared before the source and the player, so the context exists when the constructor body
  // creates them and is destroyed only after the player has been released.
  audiotest::LoopbackContext al;
  ALuint source = 0;
  StrongPtr<AudioPlayerStream> player;
};

TEST_F(AudioPlayerStreamTest, StartsClosedWithItsBuffersMade) {
  EXPECT_TRUE(player->at_end);
  EXPECT_EQ(player->file_name, "");
  EXPECT_EQ(player->data_stream, nullptr);
  EXPECT_EQ(player->QueuedBuffers(), 0);
  for (const auto& r : player->records) {
    EXPECT_TRUE(alIsBuffer(r.buffer));
    EXPECT_EQ(r.start, 0);
  }
}

TEST_F(AudioPlayerStreamTest, AFileStreamsThroughTheQueueWithinItsLimits) {
  std::string path = Tone("long.ogg", 2, 4.0);
  current_music_file.Set(path);
  std::string log = Update();
  EXPECT_NE(log.find(") OGGDataStream::OpenFile success " + path + "\n"), std::string::npos) << log;
  EXPECT_EQ(player->file_name, path);
  EXPECT_FALSE(player->at_end);
  EXPECT_EQ(player->sample_rate, 44100);
  EXPECT_EQ(player->channel_count, 2);
  // One Update queues at most 32 buffers, which spreads the decoding of a long file over several
  // frames.
  EXPECT_EQ(player->QueuedBuffers(), 32);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 32);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(player->write_position, 0);

  Update();
  // Another 32 would make 64, but the queue stops at 63. Record indexes wrap at 64, so one record
  // stays free.
  EXPECT_EQ(player->QueuedBuffers(), 63);
  Update();
  EXPECT_EQ(player->QueuedBuffers(), 63);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 63);

  // Each record starts where the one before ended; the ring holds what the decoder gives, in order.
  OGGDataStream reference;
  ASSERT_TRUE(reference.OpenFile(path));
  // 8192 bytes are 4096 samples, or 2048 stereo frames. Even 63 full chunks are 129024 frames,
  // fewer than the 176400 in four seconds, so the file cannot end during the comparison.
  int16_t chunk[4096];
  int64_t position = 0;
  for (int i = 0; i < 63; ++i) {
    EXPECT_EQ(player->records[i].start, position);
    // Read returns bytes, halved here to samples. The position moves by what was returned, which
    // need not be a full chunk.
    int n = reference.Read(8192, chunk) / 2;
    for (int k = 0; k < n; ++k) ASSERT_EQ(player->Sample(position + k), chunk[k]) << position + k;
    position += n;
  }
  EXPECT_EQ(player->queued_position, position);
}

TEST_F(AudioPlayerStreamTest, TheWritePositionFollowsWhatIsHeard) {
  current_music_file.Set(Tone("long.ogg", 2, 4.0));
  Update();
  int64_t heard = 0;
  // The steps range from a few frames to a long gap, so an Update may find no buffer finished or
  // many. The total is 29202 frames, which puts write_position at 58404.
  for (int frames : {1000, 4096, 4096, 20000, 10}) {
    al.Render(frames);
    heard += frames;
    std::string log = Update();
    EXPECT_EQ(player->write_position, 2 * heard);
    EXPECT_EQ(log.find("offset glitch"), std::string::npos) << log;
    EXPECT_EQ(log.find("audio buffering bug"), std::string::npos) << log;
    // first is the oldest record still queued, the one being heard. Its start and the start of the
    // next record must enclose the position; the mask takes index 63 on to 0.
    const auto& playing = player->records[player->first];
    const auto& after = player->records[(player->first + 1) & 63];
    EXPECT_TRUE(playing.start <= 2 * heard && 2 * heard < after.start) << playing.start << " " << after.start;
  }
  // However many buffers a step used up, the refill brings the queue back to its limit.
  EXPECT_EQ(player->QueuedBuffers(), 63);
}

TEST_F(AudioPlayerStreamTest, AStereoTonePlaysOnBothSides) {
  current_music_file.Set(Tone("stereo.ogg", 2, 1.0));
  Update();
  std::vector<int16_t> mix = al.Render(8192);
  EXPECT_GT(Rms(mix, 0), 0.1);
  EXPECT_GT(Rms(mix, 1), 0.1);
}

TEST_F(AudioPlayerStreamTest, AThreeChannelFileIsQueuedAsStereoInItsOwnSides) {
  std::string path = dir.File("three.ogg");
  // Vorbis orders three channels as left, centre, right. Only the last carries the tone, so it
  // must come out on the right with the left silent.
  ASSERT_TRUE(audiotest::WriteOgg(path, 44100, 3, 44100, [](int channel, long i) {
    return channel == 2 ? static_cast<float>(0.5 * std::sin(2 * kPi * 440 * i / 44100)) : 0.0f;
  }));
  current_music_file.Set(path);
  std::string log = Update();
  EXPECT_NE(log.find("Invalid number of channels in the ogg file! The file will not play correctly"),
            std::string::npos);
  EXPECT_EQ(player->channel_count, 2);
  // An odd count would leave half a frame in the ring and swap the sides of what follows.
  EXPECT_EQ(player->queued_position % 2, 0);
  std::vector<int16_t> mix = al.Render(8192);
  EXPECT_LT(Rms(mix, 0), 0.01);
  EXPECT_GT(Rms(mix, 1), 0.1);
}

TEST_F(AudioPlayerStreamTest, AMonoFileFillsTheRingWithOneChannel) {
  current_music_file.Set(Tone("mono.ogg", 1, 1.0));
  Update();
  EXPECT_EQ(player->channel_count, 1);
  al.Render(3000);
  Update();
  // With one channel a frame is one ring sample, so 3000 frames are 3000 and not 6000.
  EXPECT_EQ(player->write_position, 3000);
}

TEST_F(AudioPlayerStreamTest, AtTheEndOfAFileTheTrackStartsAgainWithoutAReset) {
  std::string path = Tone("short.ogg", 2, 0.5);
  current_music_file.Set(path);
  Update();
  // Half a second fits in the first refill, so the decoder is at its end while the source still
  // has it all to play.
  EXPECT_TRUE(player->at_end);
  int64_t decoded = player->queued_position;
  EXPECT_EQ(decoded, 2 * 22050);
  // More than the 22050 frames queued, so the source runs dry and stops. The Update after that
  // only retires the buffers; the one after it opens the file again.
  al.Render(30000);
  std::string log = Update();
  EXPECT_EQ(log.find("OpenFile"), std::string::npos) << log;  // still draining
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
  log = Update();
  EXPECT_NE(log.find(") OGGDataStream::OpenFile success " + path + "\n"), std::string::npos) << log;
  // The second pass is appended: 44100 samples become 88200, where a change of file would start
  // again from 0.
  EXPECT_EQ(player->queued_position, 2 * decoded);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioPlayerStreamTest, AnEntryThatIsNotOggCannotPlay) {
  std::string path = dir.Write("song.mp3", "ID3");
  current_music_file.Set(path);
  std::string log = Update();
  EXPECT_NE(log.find(") Cannot play " + path + "\n"), std::string::npos) << log;
  EXPECT_TRUE(player->at_end);
  EXPECT_EQ(player->data_stream, nullptr);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
}

// Alone, a file that fails stops the music at once with one line; retried on request, it is named on
// three lines at most.
TEST_F(AudioPlayerStreamTest, AFailingFileStopsTheMusicAndIsNamedThreeTimesAtMost) {
  std::string path = dir.Write("garbage.ogg", std::string(5000, 'x'));
  const std::string stop =
      "StopAfterFailures) No track of the play queue plays: the music stops until another track is chosen\n";
  current_music_file.Set(path);
  std::string said;
  for (int reopen = 0; reopen < 5; ++reopen) {
    // The first round opens the file because it is new; the later ones need the request, since the
    // name stays the same. In the other three frames of a round the stopped player must log
    // nothing more.
    music_reopen_requested = reopen > 0;
    for (int frame = 0; frame < 4; ++frame) {
      std::istringstream in(testsupport::WithoutLineNumbers(Update()));
      for (std::string line; std::getline(in, line);) {
        if (line.find("Cannot play") != std::string::npos || line + "\n" == stop) said += line + "\n";
      }
    }
    EXPECT_TRUE(player->stopped);
  }
  const std::string cannot = "OpenCurrent) Cannot play " + path + "\n";
  // Five attempts give five stop lines but only three that name the file, the third saying that it
  // is the last. Attempts four and five add a stop line alone.
  EXPECT_EQ(said, cannot + stop + cannot + stop + "OpenCurrent) Cannot play " + path +
                      " (no more lines about it)\n" + stop + stop + stop);
}

TEST_F(AudioPlayerStreamTest, AChangeOfFileResetsTheRingAndThePositions) {
  current_music_file.Set(Tone("a.ogg", 2, 4.0));
  Update();
  al.Render(10000);
  Update();
  // Playback must have moved on, or the zero expected after the change would prove nothing.
  ASSERT_GT(player->write_position, 0);
  std::string next = Tone("b.ogg", 1, 2.0, 880);
  current_music_file.Set(next);
  std::string log = Update();
  EXPECT_EQ(player->file_name, next);
  EXPECT_EQ(player->write_position, 0);
  EXPECT_EQ(player->channel_count, 1);
  // 32 is the first refill of the new file alone; buffers left over from the old one would make it
  // more.
  EXPECT_EQ(player->QueuedBuffers(), 32);
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 32);
  EXPECT_EQ(player->records[player->first].start, 0);
  EXPECT_EQ(player->Sample(player->queued_position), 0);  // the old file's samples are gone
  al.Render(5000);
  log += Update();
  EXPECT_EQ(player->write_position, 5000);
  EXPECT_EQ(log.find("audio buffering bug"), std::string::npos) << log;
}

// The old queue is dropped with the old file, so a new file plays even when exactly one buffer of
// the old one was still queued.
TEST_F(AudioPlayerStreamTest, ANewFilePlaysAfterOneQueuedBufferOfTheOldOne) {
  current_music_file.Set(Tone("tiny.ogg", 2, 0.002));
  Update();
  ASSERT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 1);
  current_music_file.Set(Tone("next.ogg", 2, 2.0));
  // The first Update queues 32 buffers and the second fills up to 63.
  Update();
  Update();
  EXPECT_EQ(player->QueuedBuffers(), 63);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_GT(Rms(al.Render(4096), 0), 0.1);
}

TEST_F(AudioPlayerStreamTest, AReopenRequestRestartsTheSameFile) {
  std::string path = Tone("a.ogg", 2, 4.0);
  current_music_file.Set(path);
  Update();
  // Taken after a single refill. By the time of the request the queue has grown, so matching this
  // value again shows that the old queue was dropped.
  int64_t first_refill = player->queued_position;
  al.Render(10000);
  Update();
  music_reopen_requested = true;
  std::string log = Update();
  EXPECT_FALSE(music_reopen_requested);
  EXPECT_NE(log.find(") OGGDataStream::OpenFile success " + path + "\n"), std::string::npos) << log;
  EXPECT_EQ(player->write_position, 0);
  EXPECT_EQ(player->queued_position, first_refill);
}

TEST_F(AudioPlayerStreamTest, AnEmptyCurrentFileOpensNothing) {
  // An empty name counts as success with nothing to play, so it is not reported as a failing file.
  EXPECT_TRUE(player->Open(""));
  EXPECT_TRUE(player->at_end);
  std::string log = Update();
  EXPECT_EQ(log.find("Cannot play"), std::string::npos) << log;
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
}

TEST_F(AudioPlayerStreamTest, APausedSourceIsResumedByTheNextUpdate) {
  current_music_file.Set(Tone("a.ogg", 2, 2.0));
  Update();
  alSourcePause(source);
  // A paused source does not advance, so these 5000 frames leave the position at 0. After the
  // resume, 100 frames count as 200 samples.
  al.Render(5000);
  Update();
  EXPECT_EQ(player->write_position, 0);
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_PLAYING);
  al.Render(100);
  Update();
  EXPECT_EQ(player->write_position, 200);
}

TEST_F(AudioPlayerStreamTest, DeleteBuffersLeavesOpenALAndStopsThePlayer) {
  current_music_file.Set(Tone("a.ogg", 2, 2.0));
  Update();
  std::vector<ALuint> buffers;
  // The names are copied first, to ask OpenAL about them once the player has let go of them.
  for (const auto& r : player->records) buffers.push_back(r.buffer);
  player->DeleteBuffers();
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  for (ALuint b : buffers) EXPECT_FALSE(alIsBuffer(b));
  EXPECT_EQ(SourceInt(source, AL_BUFFERS_QUEUED), 0);
  // With its source at 0 the player no longer drives the real one, which lives on until the
  // fixture deletes it. The destructor calls DeleteBuffers again, so a second call must do no
  // harm.
  EXPECT_EQ(player->source, 0u);
  Update();
  EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);
}

}  // namespace
