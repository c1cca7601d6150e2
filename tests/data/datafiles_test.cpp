// Checks the shipped data files the world and audio read: the seed file, the sound effects, the default
// playlist and its music, and the levels.
#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "arena/generatorparams.h"
#include "arena/shapemaker.h"
#include "audio/audio.h"
#include "audio/audioplayerstream.h"
#include "audio/m3u.h"
#include "audio/soundbuffers.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/config/vfs.h"
#include "settings/settings.h"
#include "tests/audio/al_loopback.h"
#include "tests/support/capture.h"
#include "world/levelfile.h"
#include "world/levellists.h"

namespace datafiles_test {

const std::string kData = std::string(VELTRANE_SOURCE_DIR) + "/data/";

// A file that can't be opened gives an empty string, so callers check the size or content
// themselves.
static std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the index-th 32-bit word, low byte first: bytes 78 56 34 12 give 0x12345678. The cast to
// uint8_t keeps a byte of 0x80 or more from spreading its sign over the higher bits. The index is
// not checked against the length.
static uint32_t Word(const std::string& bytes, size_t index) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[4 * index + static_cast<size_t>(i)]);
  return v;
}

TEST(DataFilesSeedFile, HoldsAFullPoolWithTheBuiltInSeedsFirst) {
  const std::string bytes = ReadAll(kData + "sd.dat");
  // Fatal, because Word below reads by index without a bounds check.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(ShapeMaker::kSeedFileBytes));
  testsupport::CaptureStreams quiet;
  const ShapeMaker fresh;
  // With no built-in seeds the comparison loop would pass without comparing anything.
  ASSERT_FALSE(fresh.seeds.empty());
  for (size_t i = 0; i < fresh.seeds.size(); ++i) EXPECT_EQ(Word(bytes, i), fresh.seeds[i]) << i;
  // Every seed passed the acceptance test when the pool was filled: none is left empty.
  for (size_t i = 0; i < static_cast<size_t>(ShapeMaker::kPoolSize); ++i) ASSERT_NE(Word(bytes, i), 0u) << i;
}

// On the program's audio manager (OpenAL Soft's null driver under the tests).
class ShippedSounds : public ::testing::TestWithParam<const char*> {
 protected:
  // As the manager's end does; a next run of the suite loads the names again.
  static void TearDownTestSuite() {
    // The buffers go first, then the names that led to them, so that no later lookup finds a
    // deleted buffer.
    DeleteSoundBuffers();
    GetBuffersStore()->sounds.clear();
  }
};

TEST_P(ShippedSounds, LoadAsMonoSixteenBitBuffers) {
  {
    // The inner scope ends this capture before the next one starts, so messages from starting the
    // audio manager don't count as errors of loading the sound.
    testsupport::CaptureStreams quiet;
    ASSERT_NE(GetAudioManager(), nullptr);
  }
  ASSERT_TRUE(AudioEnabled());
  GetVFS()->SetFolder("data", kData);
  testsupport::CaptureStreams cap;
  const ALuint buffer = GetSoundBuffer(std::string("$$data/") + GetParam());
  EXPECT_EQ(cap.Err(), "");
  ALint channels = 0, bits = 0, size = 0;
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  alGetBufferi(buffer, AL_BITS, &bits);
  alGetBufferi(buffer, AL_SIZE, &size);
  EXPECT_EQ(channels, 1) << "OpenAL positions mono buffers only";
  EXPECT_EQ(bits, 16);
  // AL_SIZE is in bytes: at 16 bits and one channel this asks for more than 500 samples, so an
  // empty or cut-off sound fails.
  EXPECT_GT(size, 1000);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedSounds,
                         ::testing::Values("click1.wav", "spawn1.wav", "chewer_death.wav"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           // Test names can't hold a dot, so "click1.wav" becomes "click1".
                           std::string name = p.param;
                           return name.substr(0, name.find('.'));
                         });

// Every track of the default playlist plays through the music source and is heard.
TEST(ShippedPlaylist, EveryTrackPlaysThroughTheMusicStream) {
  GetVFS()->SetFolder("data", kData);
  std::vector<std::string> entries;
  LoadM3U("$$data/music_playlists/default_playlist.m3u", entries);
  ASSERT_EQ(entries.size(), 3u);
  // Comes before the source is generated, since OpenAL calls need a current context.
  audiotest::LoopbackContext al;
  ALuint source = 0;
  alGenSources(1, &source);
  {
    StrongPtr<AudioPlayerStream> player(new AudioPlayerStream());
    player->source = source;
    for (const std::string& entry : entries) {
      SCOPED_TRACE(entry);
      // The player is told of a track only through this setting. One player serves all entries, so
      // each pass after the first also tests switching from one track to the next.
      current_music_file.Set(entry);
      testsupport::CaptureStreams cap;
      player->Update(0.02);
      EXPECT_FALSE(player->at_end) << cap.Out() << cap.Err();
      EXPECT_EQ(player->channel_count, 2);
      EXPECT_EQ(player->sample_rate, 44100);
      double sum = 0;
      // Sound is rendered only on request, so the test sets the pace: 20 blocks of 4096 frames,
      // each followed by an Update that lets the stream refill what was played.
      for (int i = 0; i < 20; ++i) {
        for (int16_t s : al.Render(4096)) sum += std::fabs(s / 32768.0);
        player->Update(0.02);
      }
      // The mean absolute level over 20 * 4096 * 2 = 163840 samples, full scale being 1. The sum
      // must pass about 1638, so silence or a few stray clicks fail.
      EXPECT_GT(sum / (20 * 4096 * 2), 0.01) << "the track is heard";
    }
    player->DeleteBuffers();
  }
  alDeleteSources(1, &source);
  current_music_file.Set("");
  GetVFS()->SetFolder("data", kData);
}

// The levels as the level list and the level loader read them.
TEST(ShippedLevels, ParseIntoGoodArenasWithTheirScriptsAndVideoValues) {
  GetVFS()->SetFolder("data", kData);
  Levels levels;
  levels.LoadList();
  ASSERT_GE(levels.names.size(), 3u);
  int without_transform = 0;
  for (const std::string& name : levels.names) {
    SCOPED_TRACE(name);
    EXPECT_NE(levels.DisplayName(name).find(' '), std::string::npos) << "NN_Display_Name.txt";
    // An empty entry path is opened as "" and fails the check below, without going through
    // Translate.
    std::ifstream in(levels.EntryPath(name) == "" ? "" : GetVFS()->Translate(levels.EntryPath(name)));
    ASSERT_TRUE(in.good());
    gu::StyleManager style;
    testsupport::CaptureStreams cap;
    style.Load(in);
    GeneratorParams params;
    // The defaults go in before the level is read, so params holds defined values whatever the
    // file sets.
    params.SetDefaults();
    const LevelFile level = ReadLevelFile(style, params);
    EXPECT_EQ(cap.Err(), "");
    EXPECT_TRUE(IsGoodIFS(params));
    if (!level.has_transform) ++without_transform;
    EXPECT_GT(level.abf, 0);
    EXPECT_GT(level.brightness, 0);
    if (!level.script_file.empty()) {
      // rfind from position 0 can match only at the start, which makes this a prefix test.
      EXPECT_EQ(level.script_file.rfind("$$data/levels/", 0), 0u) << level.script_file;
      EXPECT_TRUE(std::ifstream(GetVFS()->Translate(level.script_file)).good()) << level.script_file;
    }
  }
  // Counted over the whole list: a second level without a transform fails this, and so does giving
  // one to the last level that lacks it, which would leave that path untested here.
  EXPECT_EQ(without_transform, 1) << "one level takes the old-level path";
}

}  // namespace datafiles_test
