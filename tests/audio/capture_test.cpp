// Live capture input on OpenAL Soft's null device, which has no capture backend: the device list and
// the real device path's failure, and a fake capture stream injected through the factory for the rest.
#include "tests/support/capture.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/alcdatastream.h"
#include "audio/audio.h"
#include "glhelper/config/vfs.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/audio/log_lines.h"
#include "tests/audio/ogg_writer.h"
#include "tests/support/temp_dir.h"
#include "utils/pi.h"

namespace {

// What the fake devices share with the test: samples waiting, reads seen, devices opened and closed.
struct FakeBackend {
  // Read() takes samples from the front, so they come out in the order they were pushed.
  std::deque<int16_t> waiting;
  // Byte counts as returned, not as asked for; a read that finds nothing adds a 0.
  std::vector<int> reads;
  // One name per attempt in call order, refused devices included.
  std::vector<std::string> opened;
  // Back at 0 once every device that opened has been destroyed.
  int open_devices = 0;
};
// The factory passes no arguments to a fake, so the fakes reach the test's state through this
// pointer. It is set only while a fixture lives.
FakeBackend* backend = nullptr;

// A mono 16-bit device driven by the test: it hands out what the test put into backend->waiting
// and records each open and read. Destroying it is the only way it closes.
class FakeCapture : public AudioDataStream {
 public:
  ~FakeCapture() override {
    // A device that refused to open was never counted, so it must not be subtracted.
    if (open_) --backend->open_devices;
  }
  int GetALFormat() override { return AL_FORMAT_MONO16; }
  // Differs from the 44100 of the music file, so the analyser's rate shows which stream it
  // follows.
  int GetSampleRate() override { return 41100; }
  bool OpenFile(std::string name) override {
    backend->opened.push_back(name);
    open_ = name != "Broken Mic";
    if (open_) ++backend->open_devices;
    return open_;
  }
  bool HasData() override { return open_; }
  int Read(int bytes, void* buffer) override {
    // Two bytes a sample: a request for 8192 bytes gives at most 4096 samples, and fewer when
    // fewer wait.
    int k = std::min<int>(static_cast<int>(backend->waiting.size()), bytes / 2);
    auto* out = static_cast<int16_t*>(buffer);
    for (int i = 0; i < k; ++i) {
      out[i] = backend->waiting.front();
      backend->waiting.pop_front();
    }
    backend->reads.push_back(2 * k);
    return 2 * k;
  }

 private:
  bool open_ = false;
};

// A clock that stands still, so the analyser gets no passing time from it.
double NoTime() {
  return 0;
}

class CaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Shared by all tests of the suite. The script is written and the "data" folder mapped before
    // GetCoreLua() is called.
    data = new testsupport::TempDir();
    data->Write("init.lua", "function on_audio_frame(dt) end\n");
    GetVFS()->SetFolder("data", data->Path());
    GetCoreLua();
  }
  static void TearDownTestSuite() {
    delete data;
    data = nullptr;
  }

  CaptureTest() {
    char program[] = "veltrane_game";
    char* argv[] = {program};
    // These settings are global and outlive a test: without this reset, the --nosound given by one
    // test would carry over into the next.
    CheckNoSoundSwitch(1, argv);
    openal_device.Set("");
    current_music_file.Set("");
    backend = &fake;
  }
  ~CaptureTest() override {
    // The manager must go before backend is cleared: a fake it still owns counts itself down
    // through that pointer. Left to the member destructors, this would happen after the body, with
    // backend already null.
    manager.reset();
    // The factory is global too, and tests that build without fakes need the real device path.
    SetCaptureStreamFactory(nullptr);
    backend = nullptr;
  }

  // Builds the manager and keeps what its construction printed in log. The factory is set first so
  // that it is in place for the whole life of the manager.
  void Build(bool fake_devices) {
    if (fake_devices) SetCaptureStreamFactory([] { return std::make_unique<FakeCapture>(); });
    testsupport::CaptureStreams capture;
    manager = std::make_unique<AudioManager>();
    log = testsupport::WithoutLineNumbers(capture.Out());
    manager->analyzer.clock = NoTime;
  }

  // The log of one choice.
  std::string Choose(const std::string& name) {
    testsupport::CaptureStreams capture;
    manager->SetCaptureDevice(name);
    return testsupport::WithoutLineNumbers(capture.Out());
  }

  // Queues count equal samples; nothing moves until the stream is drained.
  void Deliver(int count, int16_t value) {
    for (int i = 0; i < count; ++i) fake.waiting.push_back(value);
  }

  static testsupport::TempDir* data;
  FakeBackend fake;
  std::unique_ptr<AudioManager> manager;
  std::string log;
};
testsupport::TempDir* CaptureTest::data = nullptr;

TEST_F(CaptureTest, ListsTheCaptureDevicesAfterNone) {
  Build(false);
  std::vector<std::string> expected = {"None"};
  // The expected log is put together from the same OpenAL queries, so the test holds whatever
  // devices the library reports.
  std::string lines = "GetCaptureDevicesList) OpenAL capture devices : { \n";
  const ALCchar* devices = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
  if (!devices) lines = "GetCaptureDevicesList) [null pointer from alcGetString]\n" + lines;
  // The list is a run of NUL-terminated names closed by an empty one: for "A\0B\0\0" the step of
  // length plus one goes from A to B, then to the empty name that ends the loop.
  for (const ALCchar* d = devices; d && *d; d += std::strlen(d) + 1) {
    expected.push_back(d);
    lines += std::string("GetCaptureDevicesList)  ") + d + "\n";
  }
  const ALCchar* def = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
  lines += "GetCaptureDevicesList) }\nGetCaptureDevicesList) OpenAL default capture device: " +
           std::string(def ? def : "") + "\n";
  EXPECT_EQ(manager->capture_device_names, expected);
  EXPECT_NE(log.find(lines), std::string::npos) << log;
}

TEST_F(CaptureTest, NoSoundListsNoDevices) {
  char program[] = "veltrane_game";
  char nosound[] = "--nosound";
  char* argv[] = {program, nosound};
  // Has to precede Build(), which constructs the manager. The list then lacks even the "None"
  // entry.
  CheckNoSoundSwitch(2, argv);
  Build(false);
  EXPECT_TRUE(manager->capture_device_names.empty());
}

TEST_F(CaptureTest, ADeviceThatDoesNotOpenReturnsToThePlayer) {
  Build(false);
  EXPECT_EQ(Choose("No Such Mic"),
            "SetCaptureDevice) SetCaptureDevice No Such Mic\nOpenFile) Failed to open capture device No Such "
            "Mic !\n");
  EXPECT_EQ(manager->capture_device_name, "");
  EXPECT_EQ(manager->capture_stream.get(), nullptr);
  EXPECT_EQ(manager->analyzer.stream.get(), manager->player_stream.get());
  // The name is not current, so choosing it again retries.
  EXPECT_NE(Choose("No Such Mic"), "");
}

TEST_F(CaptureTest, ChoosesReopensAndClosesDevices) {
  Build(true);
  EXPECT_EQ(Choose("Mic A"), "SetCaptureDevice) SetCaptureDevice Mic A\n");
  ASSERT_NE(manager->capture_stream.get(), nullptr);
  // Kept to check later that a change of device reuses this same object.
  AudioCaptureStream* stream = manager->capture_stream.get();
  EXPECT_EQ(manager->capture_device_name, "Mic A");
  EXPECT_EQ(manager->analyzer.stream.get(), stream);
  EXPECT_EQ(stream->sample_rate, 41100);
  EXPECT_EQ(stream->channel_count, 1);
  EXPECT_EQ(fake.open_devices, 1);

  // Choosing the current device does nothing: no log line and no second open.
  EXPECT_EQ(Choose("Mic A"), "");
  EXPECT_EQ(fake.opened.size(), 1u);

  // The 100 samples from Mic A must survive the change to Mic B: the stream stays, its position
  // stays at 100, and index 99 still reads 7. One open device shows that Mic A was closed.
  Deliver(100, 7);
  stream->Drain();
  EXPECT_EQ(Choose("Mic B"), "SetCaptureDevice) SetCaptureDevice Mic B\n");
  EXPECT_EQ(manager->capture_stream.get(), stream);
  EXPECT_EQ(stream->write_position, 100);
  EXPECT_EQ(stream->Sample(99), 7);
  EXPECT_EQ(fake.open_devices, 1);

  // A failed open does not fall back to Mic B: that device is closed as well and the analyser
  // returns to the player.
  EXPECT_EQ(Choose("Broken Mic"), "SetCaptureDevice) SetCaptureDevice Broken Mic\n");
  EXPECT_EQ(manager->capture_device_name, "");
  EXPECT_EQ(manager->capture_stream.get(), nullptr);
  EXPECT_EQ(manager->analyzer.stream.get(), manager->player_stream.get());
  EXPECT_EQ(fake.open_devices, 0);

  Choose("Mic A");
  EXPECT_EQ(Choose("None"), "SetCaptureDevice) SetCaptureDevice None\n");
  EXPECT_EQ(manager->capture_stream.get(), nullptr);
  EXPECT_EQ(manager->analyzer.stream.get(), manager->player_stream.get());
  EXPECT_EQ(fake.open_devices, 0);
  // "None" never reaches a device, and the repeated choice of Mic A left no entry.
  EXPECT_EQ(fake.opened, (std::vector<std::string>{"Mic A", "Mic B", "Broken Mic", "Mic A"}));
}

TEST_F(CaptureTest, DrainsTheDeviceIntoTheRingInReadBufferChunks) {
  Build(true);
  Choose("Mic A");
  for (int i = 0; i < 10000; ++i) fake.waiting.push_back(static_cast<int16_t>(i));
  manager->Update(0.02);
  // 10000 samples are 20000 bytes: two full reads of 8192 leave 3616. The short read ends the
  // drain, with no further empty read.
  EXPECT_EQ(fake.reads, (std::vector<int>{8192, 8192, 3616}));
  AudioCaptureStream* stream = manager->capture_stream.get();
  EXPECT_EQ(stream->write_position, 10000);
  EXPECT_EQ(stream->Sample(0), 0);
  // The first sample of the second chunk (8192 / 2 = 4096), so a gap or overlap at the seam would
  // show here.
  EXPECT_EQ(stream->Sample(4096), 4096);
  EXPECT_EQ(stream->Sample(9999), 9999);
  fake.reads.clear();
  manager->Update(0.02);
  // An empty device costs one read and leaves the position alone.
  EXPECT_EQ(fake.reads, (std::vector<int>{0}));
  EXPECT_EQ(stream->write_position, 10000);
}

TEST_F(CaptureTest, AnalyserFollowsTheCaptureWhileTheMusicPlays) {
  std::string music = data->File("music.ogg");
  ASSERT_TRUE(audiotest::WriteTone(music, 44100, 2, 5.0, 440));
  current_music_file.Set(music);
  Build(true);
  Choose("Mic A");
  // A 1000 Hz tone at the capture rate, just under 0.1 s long.
  for (int i = 0; i < 4000; ++i)
    fake.waiting.push_back(static_cast<int16_t>(16000 * std::sin(2 * kPi * 1000 * i / 41100.0)));
  testsupport::CaptureStreams quiet;
  int64_t music_before = manager->player_stream->write_position;
  // The music fills its queue as the null device plays it, in real time.
  for (int frame = 0; frame < 250 && manager->player_stream->write_position <= music_before; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    manager->Update(0.02);
  }
  EXPECT_EQ(manager->analyzer.sample_rate, 41100);
  // Equals the samples captured, so the position counts the capture stream and not the music
  // playing beside it.
  EXPECT_EQ(manager->analyzer.last_position, 4000);
  EXPECT_GT(manager->analyzer.GetEnergy(), 0.0f);
  EXPECT_GT(manager->player_stream->write_position, music_before);

  manager->SetCaptureDevice("None");
  EXPECT_EQ(manager->analyzer.stream.get(), manager->player_stream.get());
  // The two streams count their positions separately, so the analyser must take over the player's
  // position; keeping 4000 would point at an unrelated place in the music. The band energy of the
  // capture is gone too.
  EXPECT_EQ(manager->analyzer.last_position, manager->player_stream->write_position);
  EXPECT_EQ(manager->analyzer.BandEnergy(300), 0.0f);
}

}  // namespace
