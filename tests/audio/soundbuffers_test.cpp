// Sound effect buffers on OpenAL Soft's null device: the WAV reader, OGG effects, the cache and the
// built-in sounds.
#include "audio/soundbuffers.h"

#include <AL/al.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "glhelper/config/vfs.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/ogg_writer.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav.h"

namespace {

using testsupport::Put16;
using testsupport::Put32;
using testsupport::Wav;

// Overwrites bytes in place without changing the length, so the offsets of the header's other
// fields still hold. The string is taken by value, which leaves the caller's good file as it was
// for the next case.
std::string With(std::string s, size_t at, const std::string& bytes) {
  return s.replace(at, bytes.size(), bytes);
}

std::string With16(std::string s, size_t at, uint32_t v) {
  Put16(s, at, v);
  return s;
}

std::string With32(std::string s, size_t at, uint32_t v) {
  Put32(s, at, v);
  return s;
}

ALint BufferInt(unsigned buffer, ALenum what) {
  // OpenAL leaves the value alone when a query fails, so -1 shows up in a test as a failure and is
  // not mistaken for an empty buffer.
  ALint v = -1;
  alGetBufferi(buffer, what, &v);
  return v;
}

class SoundBuffersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char program[] = "veltrane_game";
    char* argv[] = {program};
    // A command line with nothing but the program's name has no switch to turn sound off. This
    // comes before the manager is made.
    CheckNoSoundSwitch(1, argv);
    openal_device.Set("");
    testsupport::CaptureStreams quiet;
    // A manager of the suite's own: another suite's manager, ending, leaves no device current.
    manager = new AudioManager();
    ASSERT_TRUE(AudioEnabled());
  }
  // The manager's end deletes the buffers, and the names go too: a next run of the suite loads its files
  // again.
  static void TearDownTestSuite() {
    {
      testsupport::CaptureStreams quiet;
      delete manager;
    }
    manager = nullptr;
    GetBuffersStore()->sounds.clear();
  }

  // Creating a buffer needs the context, which is there because the suite's setup runs before its
  // first test object is built. The destructor runs before the suite's teardown, so the context is
  // still there for the deletion too.
  SoundBuffersTest() { alGenBuffers(1, &buffer); }
  ~SoundBuffersTest() override { alDeleteBuffers(1, &buffer); }

  static AudioManager* manager;
  testsupport::TempDir dir;
  ALuint buffer = 0;
};
AudioManager* SoundBuffersTest::manager = nullptr;

// One file and what the reader should make of it. The format index and size are compared only when
// error is empty, so refused files carry zeros there.
struct WavCase {
  const char* label;
  std::string contents;
  // Empty for a good file.
  std::string error;
  int format_index;
  int size;
};

TEST_F(SoundBuffersTest, ReadsGoodWavFilesAndRefusesBrokenOnes) {
  // The good file which the broken ones are made from: a header of 44 bytes and 40 bytes of
  // samples. The cases change its format tag at 20, channels at 22, bits at 34, the data tag at 36
  // and the data size at 40.
  const std::string stereo16 = Wav(16, 2, 22050, std::string(40, '\x11'));
  // The index counts 8 and 16 bits for mono, then for stereo. Sizes are cut to what is in the file
  // and then to whole frames. A stereo frame of 16 bits has 4 bytes, so 10 bytes present give 8
  // and a stated size of 7 gives 4. The last case has two faults and shows which check comes
  // first.
  const WavCase cases[] = {
      {"mono8", Wav(8, 1, 8000, std::string(7, '\x80')), "", 0, 7},
      {"mono16", Wav(16, 1, 44100, std::string(10, '\x01')), "", 1, 10},
      {"stereo8", Wav(8, 2, 11025, std::string(6, '\x7f')), "", 2, 6},
      {"stereo16", stereo16, "", 3, 40},
      {"header only", Wav(16, 2, 22050, ""), "", 3, 0},
      {"data size beyond the file", With32(stereo16, 40, 1000).substr(0, 44 + 10), "", 3, 8},
      {"odd data size", With32(stereo16, 40, 7), "", 3, 4},
      {"43 bytes", Wav(8, 1, 8000, "").substr(0, 43), "file too small", 0, 0},
      {"empty", "", "file too small", 0, 0},
      {"no RIFF", With(stereo16, 0, "RIFX"), "no 'RIFF'", 0, 0},
      {"no WAVE", With(stereo16, 8, "AVI "), "no 'WAVE'", 0, 0},
      {"no fmt", With(stereo16, 12, "LIST"), "no 'fmt '", 0, 0},
      {"float samples", With16(stereo16, 20, 3), "not PCM", 0, 0},
      {"no data", With(stereo16, 36, "fact"), "no 'data'", 0, 0},
      {"24 bits", With16(stereo16, 34, 24), "must use 8 or 16 bits per sample (uses 24)", 0, 0},
      {"3 channels", With16(stereo16, 22, 3), "must use 1 or 2 channels", 0, 0},
      {"tags checked before bits", With16(With(stereo16, 36, "junk"), 34, 24), "no 'data'", 0, 0},
  };
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string path = dir.Write("sound.wav", c.contents);
    testsupport::CaptureStreams capture;
    bool ok = LoadWavToOpenALBuffer(path.c_str(), buffer);
    std::string out = testsupport::WithoutLineNumbers(capture.Out());
    std::string err = capture.Err();
    if (c.error.empty()) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(err, "");
      // The log is compared whole, so a new or reworded message in the reader needs a change here.
      EXPECT_EQ(out, "LoadWavToOpenALBuffer) loading wav file " + path +
                         "\nLoadWavToOpenALBuffer) fmt:" + std::to_string(c.format_index) +
                         " size:" + std::to_string(c.size) + "\nLoadWavToOpenALBuffer) al error= 0\n");
      EXPECT_EQ(BufferInt(buffer, AL_SIZE), c.size);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(err, "error loading '" + path + "': " + c.error + "\n");
      // A refused file stops after the first line: no format is logged and OpenAL is not called
      // for it.
      EXPECT_EQ(out, "LoadWavToOpenALBuffer) loading wav file " + path + "\n");
    }
  }
}

TEST_F(SoundBuffersTest, WavSampleRateAndChannelsReachTheBuffer) {
  std::string path = dir.Write("s.wav", Wav(16, 2, 22050, std::string(40, '\x11')));
  testsupport::CaptureStreams quiet;
  ASSERT_TRUE(LoadWavToOpenALBuffer(path.c_str(), buffer));
  // Reads the values back from OpenAL instead of the log, so a rate or format mixed up on the way
  // there would be noticed.
  EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 22050);
  EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 2);
  EXPECT_EQ(BufferInt(buffer, AL_BITS), 16);
}

// Only regular files: a pipe with no writer would block the open for good, a device never end. The one
// line says why.
TEST_F(SoundBuffersTest, WavFilesThatAreMissingOrNoRegularFilesCannotBeOpened) {
  ASSERT_EQ(mkfifo(dir.File("pipe.wav").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder.wav").c_str(), 0700), 0);
  // The missing file and the folder give the system's own error texts; the pipe and the device get
  // the reader's own reason.
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("missing.wav"), "No such file or directory"},
      {dir.File("pipe.wav"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {dir.File("folder.wav"), "Is a directory"},
  };
  for (const auto& [path, reason] : cases) {
    testsupport::CaptureStreams capture;
    EXPECT_FALSE(LoadWavToOpenALBuffer(path.c_str(), buffer));
    EXPECT_EQ(capture.Err(), "error loading '" + path + "': can't open file (" + reason + ")\n");
  }
}

TEST_F(SoundBuffersTest, OpenALErrorAfterFillingIsAFailedLoad) {
  std::string path = dir.Write("s.wav", Wav(8, 1, 8000, "abcd"));
  testsupport::CaptureStreams capture;
  // A name that was never generated. The file itself is good, so the failure can only come from
  // OpenAL when the samples are handed over.
  EXPECT_FALSE(LoadWavToOpenALBuffer(path.c_str(), 0x7fff0000u));
  EXPECT_EQ(capture.Err(),
            "error loading '" + path + "': OpenAL error " + std::to_string(AL_INVALID_NAME) + "\n");
  EXPECT_NE(testsupport::WithoutLineNumbers(capture.Out())
                .find("LoadWavToOpenALBuffer) al error= " + std::to_string(AL_INVALID_NAME) + "\n"),
            std::string::npos);
}

TEST_F(SoundBuffersTest, NoBufferLoadsNothing) {
  std::string path = dir.Write("s.wav", Wav(8, 1, 8000, "abcd"));
  testsupport::CaptureStreams capture;
  // Buffer 0 is turned away before the file is looked at, which is why neither the loading line
  // nor an error about the broken ogg appears.
  EXPECT_FALSE(LoadWavToOpenALBuffer(path.c_str(), 0));
  EXPECT_FALSE(LoadToOpenALBuffer(dir.Write("s.ogg", "x").c_str(), 0));
  EXPECT_EQ(capture.Out(), "");
  EXPECT_EQ(capture.Err(), "");
}

TEST_F(SoundBuffersTest, ChoosesTheReaderByExtension) {
  std::string upper = dir.Write("LOUD.WAV", Wav(16, 1, 44100, std::string(8, '\x01')));
  // Holds good WAV data, but without the extension the file goes to the OGG reader, which fails on
  // it. The contents do not decide.
  std::string bare = dir.Write("noext", Wav(16, 1, 44100, std::string(8, '\x01')));
  testsupport::CaptureStreams capture;
  EXPECT_TRUE(LoadToOpenALBuffer(upper.c_str(), buffer));
  EXPECT_EQ(BufferInt(buffer, AL_SIZE), 8);
  EXPECT_FALSE(LoadToOpenALBuffer(bare.c_str(), buffer));
  std::string out = testsupport::WithoutLineNumbers(capture.Out());
  EXPECT_NE(out.find("loading wav file " + upper + "\n"), std::string::npos);
  EXPECT_NE(out.find("LoadToOpenALBuffer) Loading OGG file at once: " + bare + "\n"), std::string::npos);
}

TEST_F(SoundBuffersTest, LoadsOggEffectsWhole) {
  std::string path = dir.File("tone.ogg");
  ASSERT_TRUE(audiotest::WriteTone(path, 22050, 1, 1.0, 440));
  testsupport::CaptureStreams quiet;
  ASSERT_TRUE(LoadToOpenALBuffer(path.c_str(), buffer));
  // One second of mono at 22050 samples with 2 bytes each.
  EXPECT_EQ(BufferInt(buffer, AL_SIZE), 22050 * 2);
  EXPECT_EQ(BufferInt(buffer, AL_FREQUENCY), 22050);
  EXPECT_EQ(BufferInt(buffer, AL_CHANNELS), 1);
}

TEST_F(SoundBuffersTest, CachesBuffersByNameAndNeverRetriesAFailure) {
  GetVFS()->SetFolder("fx", dir.Path());
  dir.Write("hit.wav", Wav(16, 1, 44100, std::string(20, '\x02')));
  // Too short to be a sound. Its name must still get a buffer of its own, which stays empty.
  dir.Write("broken.wav", "RIFF");
  testsupport::CaptureStreams capture;
  unsigned hit = GetSoundBuffer("$$fx/hit.wav");
  unsigned broken = GetSoundBuffer("$$fx/broken.wav");
  EXPECT_EQ(GetSoundBuffer("$$fx/hit.wav"), hit);
  EXPECT_EQ(GetSoundBuffer("$$fx/broken.wav"), broken);
  std::string out = capture.Out();
  std::string err = capture.Err();
  EXPECT_NE(hit, 0u);
  EXPECT_NE(broken, 0u);
  EXPECT_NE(hit, broken);
  EXPECT_EQ(BufferInt(hit, AL_SIZE), 20);
  EXPECT_EQ(BufferInt(broken, AL_SIZE), 0);
  // The first and the last place of the line are the same, so the file was loaded once although it
  // was asked for twice. The size checked above shows that it was loaded at all.
  EXPECT_EQ(out.find("loading wav file " + dir.File("hit.wav")),
            out.rfind("loading wav file " + dir.File("hit.wav")));
  // Asking again for the broken file must not add a second line: a failure is remembered under its
  // name like a success.
  EXPECT_EQ(err, "error loading '" + dir.File("broken.wav") + "': file too small\n");
  EXPECT_EQ(GetBuffersStore()->sounds.at("$$fx/hit.wav").buffer, hit);
}

// Effect files of known lengths in seconds, written into dir and loaded from the VFS folder of that
// name: a sound object lasts as long as its effect, so the length must come out the same with a device
// (every file gets a buffer) and without one (none does).
void ExpectEffectLengths(const testsupport::TempDir& dir, const std::string& folder, bool device) {
  struct Case {
    const char* file;
    double seconds;
  };
  // 4000 bytes are 2000 samples of 16 bits, and at 8000 a second they last 0.25 seconds.
  dir.Write("mono16.wav", Wav(16, 1, 8000, std::string(4000, '\x01')));
  // 44100 bytes of 8 bit stereo are 22050 frames, which last 2 seconds at 11025.
  dir.Write("stereo8.wav", Wav(8, 2, 11025, std::string(2 * 11025 * 2, '\x7f')));
  dir.Write("broken.wav", "RIFF");
  ASSERT_TRUE(audiotest::WriteTone(dir.File("tone.ogg"), 22050, 2, 1.0, 440));
  // Sounds are kept by name, so each caller gives a folder name of its own and does not meet the
  // entries of the other.
  GetVFS()->SetFolder(folder, dir.Path());
  testsupport::CaptureStreams quiet;
  for (const Case& c :
       {Case{"mono16.wav", 0.25}, Case{"stereo8.wav", 2.0}, Case{"broken.wav", 0}, Case{"tone.ogg", 1.0}}) {
    SCOPED_TRACE(c.file);
    const std::string name = "$$" + folder + "/" + c.file;
    // With a device even the broken file has a buffer, only with a length of 0. Without one each
    // name gives 0, but the length is still known.
    EXPECT_EQ(GetSoundBuffer(name) != 0, device);
    EXPECT_DOUBLE_EQ(GetSoundSeconds(name), c.seconds);
  }
  EXPECT_DOUBLE_EQ(GetBlipSoundSeconds(), 480.0 / 44100);
}

TEST_F(SoundBuffersTest, EffectLengthsComeFromTheirData) {
  ExpectEffectLengths(dir, "lengths_on", true);
}

// In a suite of its own, outside the one that keeps a manager alive, as this must run while there
// is no device.
TEST(EffectSoundWithoutDeviceTest, KeepsTheLengthsOfItsData) {
  ASSERT_FALSE(AudioEnabled());
  testsupport::TempDir dir;
  ExpectEffectLengths(dir, "lengths_off", false);
}

TEST_F(SoundBuffersTest, StoreDeletesItsBuffersBeforeTheContextGoes) {
  GetVFS()->SetFolder("fx", dir.Path());
  dir.Write("gone.wav", Wav(8, 1, 8000, "ab"));
  testsupport::CaptureStreams quiet;
  unsigned gone = GetSoundBuffer("$$fx/gone.wav");
  ASSERT_TRUE(alIsBuffer(gone));
  DeleteSoundBuffers();
  EXPECT_FALSE(alIsBuffer(gone));
  // The entry itself stays in the store and only its buffer goes back to 0, so the name of a
  // deleted buffer is not kept.
  EXPECT_EQ(GetBuffersStore()->sounds.at("$$fx/gone.wav").buffer, 0u);
}

// The built-in sounds are made once in a process, on the device of its first manager, as the game has
// one: in a process of the statement's own.
TEST_F(SoundBuffersTest, BuildsTheClickBlipAndEngineSounds) {
  // Failures in the child process do not reach the parent by themselves, so they are passed on as
  // exit code 1. The inner block ends before std::exit, which would not run the destructors of the
  // temporary folder and the capture. The sizes are in bytes of 16 bit samples: 100 for the click
  // are 50 samples, 480 blip samples make 960 and 44100 engine samples make 88200.
  EXPECT_EXIT(
      {
        {
          testsupport::TempDir data;
          data.Write("click1.wav", Wav(16, 1, 44100, std::string(100, '\x03')));
          GetVFS()->SetFolder("data", data.Path());
          testsupport::CaptureStreams quiet;
          unsigned click = GetClickSoundBuffer();
          unsigned blip = GetBlipSoundBuffer();
          unsigned engine = GetEngineSoundBuffer();
          EXPECT_EQ(GetClickSoundBuffer(), click);
          EXPECT_EQ(BufferInt(click, AL_SIZE), 100);
          EXPECT_DOUBLE_EQ(GetClickSoundSeconds(), 50.0 / 44100);
          EXPECT_EQ(BufferInt(blip, AL_SIZE), 960);
          EXPECT_EQ(BufferInt(engine, AL_SIZE), 88200);
          EXPECT_EQ(BufferInt(engine, AL_FREQUENCY), 44100);
        }
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SynthesisedSoundsTest, StartAndShapeAsDesigned) {
  std::vector<int16_t> blip = BlipSamples();
  std::vector<int16_t> engine = EngineSamples();
  ASSERT_EQ(blip.size(), 480u);
  ASSERT_EQ(engine.size(), 44100u);
  EXPECT_EQ(blip[0], 0);
  EXPECT_EQ(engine[0], 250);
  // sin(8 pi / 16) = 1 at i = 8; (8/480)^2 * 32766 truncated.
  EXPECT_EQ(blip[8], 9);
  // The envelope ends near full scale.
  EXPECT_GT(blip[456], 29000);
  // Takes the highest positive sample only. The two bounds keep the engine's peak between 1990 and
  // 2000, far quieter than the end of the blip.
  int16_t peak = 0;
  for (int16_t s : engine) peak = std::max<int16_t>(peak, s);
  EXPECT_LE(peak, 2000);
  EXPECT_GE(peak, 1990);
}

}  // namespace
