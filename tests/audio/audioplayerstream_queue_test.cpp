// The music player with the play queue (whose rows need a GL context): the next track at the end of
// a file, and files that cannot play.
#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "audio/audioplayerstream.h"
#include "audio/playlistnode.h"
#include "settings/settings.h"
#include "tests/audio/al_loopback.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/ogg_writer.h"
#include "tests/audio/playlist_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// The program's queue, choosing the file the player follows, and the player on a loopback context.
class AudioPlayerStreamQueue
    : public testsupport::PlaylistFixture<testsupport::KindFixture<testsupport::DisplayTest>> {
 protected:
  void SetUp() override {
    PlaylistFixture::SetUp();
    queue->current_file.Bind(current_music_file.GetData());
    current_music_file.Set("");
    SetPlaylistNode(queue.get());
    alGenSources(1, &source);
    player = new AudioPlayerStream();
    player->source = source;
  }
  void TearDown() override {
    SetPlaylistNode(nullptr);
    player->DeleteBuffers();
    alDeleteSources(1, &source);
    current_music_file.Set("");
    PlaylistFixture::TearDown();
  }

  std::string Tone(const std::string& name, int channels, double seconds) {
    std::string path = dir.File(name);
    EXPECT_TRUE(audiotest::WriteTone(path, 44100, channels, seconds, 440));
    return path;
  }
  ALint SourceState() const {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }
  std::string Update() {
    testsupport::CaptureStreams capture;
    player->Update(0.02);
    return capture.Out();
  }
  // Renders past the end of what is queued and lets the player see the source stop.
  void PlayOut() {
    al.Render(static_cast<int>(player->queued_position / player->channel_count) + 1000);
    Update();
  }

  testsupport::TempDir dir;
  audiotest::LoopbackContext al;
  ALuint source = 0;
  StrongPtr<AudioPlayerStream> player;
};

TEST_F(AudioPlayerStreamQueue, AtTheEndOfAFileTheQueueMovesToTheNextTrack) {
  std::string first = Tone("a.ogg", 2, 0.3), second = Tone("b.ogg", 1, 2.0);
  Add({first, second});
  ASSERT_EQ(current_music_file.Get(), first);
  Update();
  int64_t decoded = player->queued_position;
  PlayOut();
  EXPECT_EQ(current_music_file.Get(), first);
  std::string log = Update();
  EXPECT_EQ(current_music_file.Get(), second);
  EXPECT_EQ(Playing(), std::vector<int>{1});
  EXPECT_NE(log.find(") OGGDataStream::OpenFile success " + second + "\n"), std::string::npos) << log;
  EXPECT_EQ(player->file_name, second);
  // The ring and the positions run on.
  EXPECT_GT(player->queued_position, decoded);
  EXPECT_EQ(player->records[player->first].start, decoded);
  EXPECT_EQ(SourceState(), AL_PLAYING);
}

TEST_F(AudioPlayerStreamQueue, AQueueOfOneFileRepeatsItWithoutAReset) {
  std::string only = Tone("a.ogg", 2, 0.3);
  Add({only});
  Update();
  int64_t decoded = player->queued_position;
  PlayOut();
  std::string log = Update();
  EXPECT_EQ(current_music_file.Get(), only);
  EXPECT_NE(log.find(") OGGDataStream::OpenFile success " + only + "\n"), std::string::npos) << log;
  EXPECT_EQ(player->queued_position, 2 * decoded);
}

TEST_F(AudioPlayerStreamQueue, AnEntryThatCannotPlayShowsTheErrorAndTheNextTrackPlays) {
  std::string mp3 = dir.Write("song.mp3", "ID3");
  std::string good = Tone("good.ogg", 2, 1.0);
  Add({mp3, good});
  ASSERT_EQ(current_music_file.Get(), mp3);
  std::string log = Update();
  EXPECT_NE(log.find(") Cannot play " + mp3 + "\n"), std::string::npos) << log;
  EXPECT_EQ(Lines()[0]->text.Get(), "Error loading " + mp3);
  EXPECT_EQ(current_music_file.Get(), good);
  EXPECT_EQ(player->file_name, good);
  EXPECT_EQ(SourceState(), AL_PLAYING);
}

// A broken entry between two good tracks: the song keys step over it in the direction they move, and
// a track played to its end moves on forward.
TEST_F(AudioPlayerStreamQueue, ABrokenTrackIsSkippedInTheDirectionThePlayerMoves) {
  const std::string first = Tone("a.ogg", 1, 0.3), third = Tone("c.ogg", 1, 0.3);
  const std::string broken = dir.Write("b.ogg", std::string(5000, 'x'));
  Add({first, broken, third});
  Update();
  ASSERT_EQ(player->file_name, first);
  enum Move { kNextKey, kPrevKey, kTrackEnd };
  struct Case {
    Move move;
    std::string plays;
  };
  const std::vector<Case> walk = {
      {kNextKey, third}, {kPrevKey, first}, {kTrackEnd, third}, {kPrevKey, first}, {kNextKey, third}};
  for (size_t i = 0; i < walk.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    if (walk[i].move == kTrackEnd) {
      PlayOut();
    } else {
      // What the song keys do.
      music_reopen_requested = true;
      walk[i].move == kPrevKey ? queue->PrevTrack() : queue->NextTrack();
    }
    // The broken entry fails in one update and is skipped in the next.
    std::string log = Update();
    log += Update();
    // Tried on the way: the lines saying it cannot play end after three.
    EXPECT_NE(log.find(") OGGDataStream::OpenFile " + broken + "\n"), std::string::npos) << log;
    EXPECT_EQ(current_music_file.Get(), walk[i].plays);
    EXPECT_EQ(player->file_name, walk[i].plays);
    EXPECT_EQ(SourceState(), AL_PLAYING);
  }
  EXPECT_FALSE(player->stopped);
}

// Tracks that fail are skipped; once each has failed in a row the music stops, with one line, until
// another track is chosen.
TEST_F(AudioPlayerStreamQueue, WhenEveryTrackFailedOnceTheMusicStops) {
  ASSERT_EQ(mkfifo(dir.File("pipe.ogg").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder.ogg").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.ogg").c_str()), 0);
  const Files bad = {dir.Write("garbage.ogg", std::string(5000, 'x')),
                     dir.File("pipe.ogg"),
                     dir.File("folder.ogg"),
                     dir.File("zero.ogg"),
                     dir.Write("song.mp3", "ID3"),
                     dir.File("missing.ogg")};
  Add(bad);
  std::string log;
  for (int frame = 0; frame < 20; ++frame) log += testsupport::WithoutLineNumbers(Update());
  std::string expected;
  for (const std::string& file : bad) expected += "OpenCurrent) Cannot play " + file + "\n";
  expected +=
      "StopAfterFailures) No track of the play queue plays: the music stops until another track is chosen\n";
  std::string said;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find("Cannot play") != std::string::npos || line.find("StopAfterFailures") == 0)
      said += line + "\n";
  }
  EXPECT_EQ(said, expected);
  EXPECT_TRUE(player->stopped);
  EXPECT_EQ(current_music_file.Get(), bad.back());
  // A track chosen anew is tried again.
  const std::string good = Tone("good.ogg", 2, 0.2);
  Add({good});
  current_music_file.Set(good);
  Update();
  EXPECT_FALSE(player->stopped);
  EXPECT_EQ(SourceState(), AL_PLAYING);
}

TEST_F(AudioPlayerStreamQueue, AnEmptyQueueAsksForTheNextTrackEveryFrame) {
  for (int i = 0; i < 3; ++i) {
    std::string log = Update();
    EXPECT_EQ(log.find("Cannot play"), std::string::npos) << log;
  }
  EXPECT_EQ(current_music_file.Get(), "");
  EXPECT_TRUE(player->at_end);
}

}  // namespace
