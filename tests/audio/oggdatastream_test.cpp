#include "audio/oggdatastream.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audiodatastream.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/ogg_writer.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "utils/pi.h"

namespace {

// Decodes the whole stream in reads of the given size.
std::vector<int16_t> DecodeAll(AudioDataStream& stream, int bytes = 8192) {
  std::vector<int16_t> out;
  std::vector<int16_t> buffer(static_cast<size_t>(bytes / 2 + 1));
  for (int n; (n = stream.Read(bytes, buffer.data())) > 0;)
    out.insert(out.end(), buffer.begin(), buffer.begin() + n / 2);
  return out;
}

// Root mean square of one channel of interleaved samples, scaled to -1..1.
double Rms(const std::vector<int16_t>& samples, int channels, int channel) {
  double sum = 0;
  size_t frames = samples.size() / channels;
  for (size_t i = 0; i < frames; ++i) sum += std::pow(samples[i * channels + channel] / 32768.0, 2);
  return std::sqrt(sum / frames);
}

class OGGDataStreamTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
};

TEST_F(OGGDataStreamTest, OpensMonoAndStereoFilesWithTheirFormatAndRate) {
  struct Case {
    int channels, rate, format;
  };
  for (Case c : {Case{1, 22050, AL_FORMAT_MONO16}, Case{2, 44100, AL_FORMAT_STEREO16}}) {
    std::string path = dir.File("tone" + std::to_string(c.channels) + ".ogg");
    ASSERT_TRUE(audiotest::WriteTone(path, c.rate, c.channels, 0.5, 440));
    OGGDataStream stream;
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(stream.OpenFile(path));
    std::string out = capture.Out();
    EXPECT_NE(out.find(") OGGDataStream::OpenFile " + path + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find(") ov_open_callbacks\n"), std::string::npos);
    EXPECT_NE(out.find(") ov_info\n"), std::string::npos);
    EXPECT_NE(out.find(") ov_comment\n"), std::string::npos);
    EXPECT_NE(out.find(") OGGDataStream::OpenFile success " + path + "\n"), std::string::npos);
    EXPECT_EQ(out.find("Invalid number of channels"), std::string::npos);
    EXPECT_EQ(stream.GetALFormat(), c.format);
    EXPECT_EQ(stream.GetSampleRate(), c.rate);
    EXPECT_TRUE(stream.HasData());
    std::vector<int16_t> samples = DecodeAll(stream);
    EXPECT_EQ(samples.size(), static_cast<size_t>(c.rate / 2 * c.channels));
    EXPECT_NEAR(Rms(samples, c.channels, 0), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_FALSE(stream.HasData());
    EXPECT_EQ(stream.Read(8192, samples.data()), 0);
  }
}

TEST_F(OGGDataStreamTest, ReadsOnlyWholeFrames) {
  std::string path = dir.File("stereo.ogg");
  ASSERT_TRUE(audiotest::WriteTone(path, 44100, 2, 0.2, 440));
  OGGDataStream stream;
  ASSERT_TRUE(stream.OpenFile(path));
  int16_t buffer[8];
  for (int n; (n = stream.Read(7, buffer)) > 0;) ASSERT_EQ(n, 4);
}

// Each failure leaves one line that names the file and says why; only regular files are read: a pipe with
// no writer would block the open, a device never end.
TEST_F(OGGDataStreamTest, FilesThatDoNotOpenFailWithTheirReason) {
  ASSERT_EQ(mkfifo(dir.File("pipe.ogg").c_str(), 0600), 0);
  const std::string garbage = dir.Write("garbage.ogg", std::string(10000, 'x'));
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("missing.ogg"), "No such file or directory"},
      {garbage, "not an Ogg Vorbis stream"},
      {dir.File("pipe.ogg"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.Path(), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    testsupport::CaptureStreams capture;
    OGGDataStream stream;
    EXPECT_FALSE(stream.OpenFile(path)) << path;
    EXPECT_FALSE(stream.HasData());
    EXPECT_EQ(stream.GetSampleRate(), 0);
    const std::string out = testsupport::WithoutLineNumbers(capture.Out());
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
              "OpenFile) cannot open " + path + ": " + reason + "\n");
  }
}

TEST_F(OGGDataStreamTest, TheFactoryOpensOnlyOggFiles) {
  std::string ogg = dir.File("upper.OGG");
  ASSERT_TRUE(audiotest::WriteTone(ogg, 22050, 1, 0.1, 440));
  EXPECT_NE(OpenAudioDataStream(ogg), nullptr);
  std::string mp3 = dir.File("song.mp3");
  ASSERT_TRUE(audiotest::WriteTone(mp3, 22050, 1, 0.1, 440));
  for (const std::string& other : {mp3, dir.File("noextension"), std::string("/dev/zero")}) {
    testsupport::CaptureStreams capture;
    EXPECT_EQ(OpenAudioDataStream(other), nullptr);
    EXPECT_EQ(testsupport::WithoutLineNumbers(capture.Out()),
              "OpenAudioDataStream) cannot open " + other + ": only .ogg files are read\n");
  }
  EXPECT_EQ(OpenAudioDataStream(dir.File("missing.ogg")), nullptr);
}

// Each link of a chained file is mixed down by its own channel count: a mono link after a five-channel
// one plays on both sides, and nothing is read beyond its one channel. (The encoder leaks with six.)
TEST_F(OGGDataStreamTest, ALinkOfFewerChannelsIsMixedByItsOwnCount) {
  const std::string five = dir.File("five.ogg"), mono = dir.File("mono.ogg");
  ASSERT_TRUE(audiotest::WriteTone(five, 44100, 5, 0.1, 220));
  ASSERT_TRUE(audiotest::WriteTone(mono, 44100, 1, 0.1, 440));
  std::ofstream chained(dir.File("chained.ogg"), std::ios::binary);
  chained << std::ifstream(five, std::ios::binary).rdbuf() << std::ifstream(mono, std::ios::binary).rdbuf();
  chained.close();
  OGGDataStream stream;
  std::vector<int16_t> samples;
  {
    testsupport::CaptureStreams capture;
    ASSERT_TRUE(stream.OpenFile(dir.File("chained.ogg")));
    samples = DecodeAll(stream);
  }
  // The mono link comes last (the decoder may start there).
  ASSERT_GE(samples.size(), 2u * 4410);
  const std::vector<int16_t> tone(samples.end() - 2 * 4410, samples.end());
  const double rms = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(tone, 2, 0), rms, 0.02);
  EXPECT_NEAR(Rms(tone, 2, 1), rms, 0.02);
}

// Files of three or more channels are mixed down to stereo by the Vorbis channel order.
struct DownmixCase {
  const char* name;
  int channels;
  int loud;            // the one channel that carries the tone
  double left, right;  // expected RMS of the mixed channels relative to the tone's
};

class OGGDownmixTest : public OGGDataStreamTest, public ::testing::WithParamInterface<DownmixCase> {};

TEST_P(OGGDownmixTest, MixesEachSpeakerIntoItsSide) {
  const DownmixCase& c = GetParam();
  std::string path = dir.File("multi.ogg");
  ASSERT_TRUE(audiotest::WriteOgg(path, 44100, c.channels, 22050, [&](int channel, long i) {
    return channel == c.loud ? static_cast<float>(0.5 * std::sin(2 * kPi * 440 * i / 44100)) : 0.0f;
  }));
  OGGDataStream stream;
  testsupport::CaptureStreams capture;
  ASSERT_TRUE(stream.OpenFile(path));
  EXPECT_NE(
      capture.Out().find(") Invalid number of channels in the ogg file! The file will not play correctly\n"),
      std::string::npos);
  EXPECT_EQ(stream.GetALFormat(), AL_FORMAT_STEREO16);
  std::vector<int16_t> samples = DecodeAll(stream);
  ASSERT_EQ(samples.size(), 22050u * 2);
  double tone = 0.5 / std::sqrt(2.0);
  EXPECT_NEAR(Rms(samples, 2, 0) / tone, c.left, 0.03);
  EXPECT_NEAR(Rms(samples, 2, 1) / tone, c.right, 0.03);
}

// Each side is normalised by the sum of its weights: 3 channels L C R give 1 + 0.707 per side.
const double kW3 = 1 / (1 + M_SQRT1_2);
// 5 channels FL C FR RL RR: 1 + 0.707 + 0.707 per side.
const double kW5 = 1 / (1 + 2 * M_SQRT1_2);
INSTANTIATE_TEST_SUITE_P(Layouts, OGGDownmixTest,
                         ::testing::Values(DownmixCase{"ThreeLeft", 3, 0, kW3, 0},
                                           DownmixCase{"ThreeCentre", 3, 1, M_SQRT1_2* kW3, M_SQRT1_2* kW3},
                                           DownmixCase{"ThreeRight", 3, 2, 0, kW3},
                                           DownmixCase{"FiveRearRight", 5, 4, 0, M_SQRT1_2* kW5},
                                           DownmixCase{"SevenLowFrequency", 7, 6, 0, 0}),
                         [](const ::testing::TestParamInfo<DownmixCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
