// The audio manager on OpenAL Soft's null device, which plays in real time. A program of its own:
// OpenAL reads its log level once, before the first device opens.
#include "audio/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/efx.h"
#include "glhelper/config/globalsmanager.h"
#include "glhelper/config/vfs.h"
#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/audio/ogg_writer.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Warnings on the error stream: OpenAL then reports the objects left undeleted at shut-down.
const bool kLogWarnings = setenv("ALSOFT_LOGLEVEL", "2", 1) == 0;

// The lines of a log with the "(line:function) " prefixes taken off.
std::vector<std::string> Lines(const std::string& text) {
  // Only text ended by a newline becomes a line; an unfinished rest is dropped.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    size_t close = line.find(") ");
    // Takes off a prefix only when the line opens with a bracket: "(12:Build) creating reverb"
    // becomes "creating reverb", while a bracket later in the line is left alone.
    if (!line.empty() && line[0] == '(' && close != std::string::npos) line = line.substr(close + 2);
    lines.push_back(line);
  }
  return lines;
}

// Evaluates a Lua expression in the core state and returns it as text, so numbers, strings and
// type names can all be compared the same way. An expression that fails to compile or to run gives
// "<error>".
std::string Eval(const std::string& expression) {
  lua_State* L = GetCoreLua()->State();
  std::string code = "return tostring(" + expression + ")";
  std::string out = "<error>";
  if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) out = lua_tostring(L, -1);
  // Clears the stack in both cases, since a failed call leaves its error message there. The text
  // was copied into out before this.
  lua_settop(L, 0);
  return out;
}

// Returns void because ASSERT_EQ needs that; a failing script ends this helper and marks the test
// failed, but the calling test goes on.
void RunLua(const std::string& code) {
  lua_State* L = GetCoreLua()->State();
  ASSERT_EQ(luaL_dostring(L, code.c_str()), 0);
  lua_settop(L, 0);
}

// Starts from 0, so a query that OpenAL rejects reads as 0 instead of an undefined value.
ALint SourceInt(ALuint source, ALenum what) {
  ALint v = 0;
  alGetSourcei(source, what, &v);
  return v;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The scripts count the audio frames in a data folder of their own.
class AudioManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Checks that the environment variable was set; the warnings that several tests look for
    // depend on it.
    ASSERT_TRUE(kLogWarnings);
    // One folder for the process: the suite may run again in it.
    if (!data) data = new testsupport::TempDir();
    // The script and its folder are put in place before the Lua state is asked for, because
    // on_audio_frame has to be defined by the time a manager updates.
    data->Write("init.lua",
                "audio_frames = {}\nfunction on_audio_frame(dt) audio_frames[#audio_frames + 1] = dt end\n");
    GetVFS()->SetFolder("data", data->Path());
    GetCoreLua();
  }

  // Puts back the process-wide state that an earlier test may have changed: the sound switch, the
  // device name, the music file, the pause value and the list of frames. It builds no manager, so
  // a test can still alter these before it calls Build().
  AudioManagerTest() {
    char program[] = "veltrane_game";
    char* argv[] = {program};
    // With nothing but the program name there is no "--nosound", which turns sound on again after
    // a test that switched it off.
    CheckNoSoundSwitch(1, argv);
    openal_device.Set("");
    current_music_file.Set("");
    pause_music_button.data = nullptr;
    RunLua("audio_frames = {}");
  }
  // The body runs before the members are destroyed, so the music file is cleared while the
  // manager, if there is one, still exists.
  ~AudioManagerTest() override { current_music_file.Set(""); }

  // Updates every 20 ms until the music has played past a position, for five seconds at most.
  void PlayUntilPast(int64_t position) {
    // Running out of the 250 rounds is not reported here, so callers check the position again
    // afterwards. The manager must have a current stream.
    for (int i = 0; i < 250 && manager->GetCurrentStream()->write_position <= position; ++i) {
      Sleep(20);
      manager->Update(0.02);
    }
  }

  // Builds the manager and returns what it logged on standard output; OpenAL's own warnings on the
  // error stream are kept in al_warnings.
  std::string Build() {
    testsupport::CaptureStreams capture;
    manager = std::make_unique<AudioManager>();
    std::string out = capture.Out();
    std::string errors;
    for (const std::string& line : Lines(capture.Err())) {
      // A match of rfind at position 0 means that the line starts with the prefix. Such lines are
      // kept for the tests to inspect; other error lines fail the test below.
      if (line.rfind("AL lib: ", 0) == 0)
        al_warnings += line + "\n";
      else
        errors += line + "\n";
    }
    EXPECT_EQ(errors, "");
    return out;
  }

  static testsupport::TempDir* data;
  std::unique_ptr<AudioManager> manager;
  std::string al_warnings;
};
testsupport::TempDir* AudioManagerTest::data = nullptr;

TEST_F(AudioManagerTest, OpensTheDefaultDeviceAndLogsIt) {
  std::vector<std::string> expected = {"AudioManager::AudioManager()", "OpenAL devices : { "};
  const ALCchar* devices = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  ASSERT_NE(devices, nullptr);
  // The device list is a run of zero-terminated strings closed by an empty one, so each step skips
  // one name and its terminator.
  for (const ALCchar* d = devices; *d; d += std::strlen(d) + 1)
    expected.push_back(std::string(" '") + d + "'");
  expected.push_back("}");
  expected.push_back(std::string("OpenAL default device: ") +
                     alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER));
  expected.push_back("Opening default device");
  std::vector<std::string> lines = Lines(Build());
  // Two more lines are read after the expected ones, the version and the reverb, so the log must
  // be long enough before it is indexed.
  ASSERT_GE(lines.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  std::string version = lines[expected.size()];
  EXPECT_EQ(version, std::string("OpenAL: version ") + alGetString(AL_VERSION) + " renderer " +
                         alGetString(AL_RENDERER) + " vendor " + alGetString(AL_VENDOR));
  EXPECT_EQ(lines[expected.size() + 1], "creating reverb");
  EXPECT_NE(manager->device, nullptr);
  EXPECT_EQ(alcGetCurrentContext(), manager->context);
  EXPECT_TRUE(AudioEnabled());
  EXPECT_TRUE(EFXAvailable());
  // A new manager starts with its effects paused, which is why tests call ResumeAll() first, while
  // the music has no pause of its own yet.
  EXPECT_TRUE(manager->paused);
  EXPECT_FALSE(manager->music_paused);
  EXPECT_EQ(manager->music_fade, 0.0f);
  // OpenAL's own default is 343.3, so this value shows that the manager has set the speed of sound
  // itself.
  EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 40.0f);
}

// OpenAL ignores a value outside a parameter's range and keeps the old one, here the default of a
// new effect. The table therefore lists the default constants for the gain and the late reverb
// delay, and the values the manager sets for the rest.
TEST_F(AudioManagerTest, MakesTheReverbWithTheTwoOutOfRangeParametersLeftAtTheirDefaults) {
  Build();
  ASSERT_NE(manager->reverb_slot, 0u);
  EXPECT_TRUE(efx::alIsAuxiliaryEffectSlot(manager->reverb_slot));
  ASSERT_TRUE(efx::alIsEffect(manager->reverb_effect));
  ALint type = 0;
  efx::alGetEffecti(manager->reverb_effect, AL_EFFECT_TYPE, &type);
  EXPECT_EQ(type, AL_EFFECT_REVERB);
  struct Case {
    ALenum parameter;
    float value;
  };
  const Case cases[] = {
      {AL_REVERB_DENSITY, 0.6f},
      {AL_REVERB_DIFFUSION, 0.5f},
      {AL_REVERB_GAIN, AL_REVERB_DEFAULT_GAIN},
      {AL_REVERB_GAINHF, 0.9f},
      {AL_REVERB_DECAY_TIME, 4.0f},
      {AL_REVERB_DECAY_HFRATIO, 0.1f},
      {AL_REVERB_REFLECTIONS_GAIN, 0.95f},
      {AL_REVERB_REFLECTIONS_DELAY, 0.01f},
      {AL_REVERB_LATE_REVERB_GAIN, 2.0f},
      {AL_REVERB_LATE_REVERB_DELAY, AL_REVERB_DEFAULT_LATE_REVERB_DELAY},
  };
  // The rejected values are also visible as warnings, which Build() collected from the error
  // stream.
  EXPECT_NE(al_warnings.find("\"Reverb gain out of range\""), std::string::npos) << al_warnings;
  EXPECT_NE(al_warnings.find("\"Reverb late reverb delay out of range\""), std::string::npos);
  for (const Case& c : cases) {
    // Starts at -1, which no row of the table expects, so a query that writes nothing cannot pass
    // by chance.
    float value = -1;
    efx::alGetEffectf(manager->reverb_effect, c.parameter, &value);
    EXPECT_FLOAT_EQ(value, c.value) << std::hex << c.parameter;
  }
}

// Together with the music source this makes 32 sources. The music source must not be in the effect
// pool, where pausing the effects would reach it.
TEST_F(AudioManagerTest, MakesThirtyOneLoopingEffectSourcesAndTheMusicSource) {
  Build();
  ASSERT_EQ(manager->effect_sources.size(), 31u);
  for (const EffectSource& e : manager->effect_sources) {
    EXPECT_TRUE(alIsSource(e.id));
    EXPECT_FALSE(e.in_use);
    EXPECT_EQ(SourceInt(e.id, AL_LOOPING), 1);
    EXPECT_NE(e.id, manager->music_source);
  }
  EXPECT_TRUE(alIsSource(manager->music_source));
  ASSERT_NE(manager->GetCurrentStream(), nullptr);
  // The stream plays on the manager's source and the analyzer listens to that same stream, so the
  // two cannot drift to different music.
  EXPECT_EQ(manager->GetCurrentStream()->source, manager->music_source);
  EXPECT_TRUE(manager->HasMusicStream());
  EXPECT_EQ(manager->analyzer.stream, manager->GetCurrentStream());
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioManagerTest, ADeviceNameThatNoDeviceHasLeavesAudioDisabled) {
  openal_device.Set("no such device");
  std::vector<std::string> lines = Lines(Build());
  ASSERT_GE(lines.size(), 2u);
  // The failure has to be the last thing logged: no second attempt with the default device
  // follows.
  EXPECT_EQ(lines[lines.size() - 2], "Opening device 'no such device'");
  EXPECT_EQ(lines.back(), "Failed to open device");
  EXPECT_EQ(manager->device, nullptr);
  EXPECT_FALSE(AudioEnabled());
  EXPECT_TRUE(manager->effect_sources.empty());
  EXPECT_FALSE(manager->HasMusicStream());
  EXPECT_EQ(manager->GetCurrentStream(), nullptr);
}

TEST_F(AudioManagerTest, NoSoundOpensNothingAndStillCallsTheScriptsEveryFrame) {
  char program[] = "veltrane_game", other[] = "--portable", nosound[] = "--nosound";
  char* argv[] = {program, other, nosound};
  CheckNoSoundSwitch(3, argv);
  EXPECT_EQ(Build(), "");
  EXPECT_EQ(manager->device, nullptr);
  EXPECT_FALSE(AudioEnabled());
  EXPECT_TRUE(manager->effect_sources.empty());
  EXPECT_FALSE(manager->HasMusicStream());
  // Neither call may touch OpenAL here, and the manager stays in its paused state even after
  // ResumeAll().
  manager->PauseAll();
  manager->ResumeAll();
  EXPECT_TRUE(manager->paused);
  // A number stands where the scripts expect a table; Update() has to replace it with one.
  RunLua("audio_visualizer_in = 5");
  // These steps are exact binary fractions, so Lua prints them back without rounding noise.
  for (double dt : {0.5, 0.25, 0.125}) manager->Update(dt);
  EXPECT_EQ(Eval("#audio_frames"), "3");
  EXPECT_EQ(Eval("audio_frames[1] .. ' ' .. audio_frames[2] .. ' ' .. audio_frames[3]"), "0.5 0.25 0.125");
  EXPECT_EQ(Eval("type(audio_visualizer_in)"), "table");
  EXPECT_FLOAT_EQ(manager->music_fade, 0.175f);
}

// The switch sits in the place of the program name, where it must not count, so audio stays
// enabled.
TEST_F(AudioManagerTest, OnlyAnArgumentAfterTheProgramNameMeansNoSound) {
  char nosound[] = "--nosound", other[] = "--tests";
  char* argv[] = {nosound, other};
  CheckNoSoundSwitch(2, argv);
  Build();
  EXPECT_TRUE(AudioEnabled());
}

// The counterpart to the replaced number in the test without sound: a table that is already there
// keeps its contents through an update.
TEST_F(AudioManagerTest, AnExistingVisualizerTableIsKept) {
  Build();
  RunLua("audio_visualizer_in = {7}");
  manager->Update(0.01);
  EXPECT_EQ(Eval("audio_visualizer_in[1]"), "7");
  EXPECT_EQ(Eval("#audio_frames"), "1");
}

// Each one-second update adds a fifth. After five of them the float sum may miss 1 by a rounding
// error, hence the tolerance on fades[4]; the later updates must end at exactly 1 and not go
// beyond it.
TEST_F(AudioManagerTest, TheMusicFadesInOverFiveSeconds) {
  Build();
  std::vector<float> fades;
  for (int i = 0; i < 7; ++i) {
    manager->Update(1.0);
    fades.push_back(manager->music_fade);
  }
  EXPECT_FLOAT_EQ(fades[0], 0.2f);
  EXPECT_FLOAT_EQ(fades[3], 0.8f);
  EXPECT_GE(fades[4], 1.0f - 1e-6f);
  EXPECT_EQ(fades[6], 1.0f);
  float gain = 0;
  alGetSourcef(manager->music_source, AL_GAIN, &gain);
  // The test sets no volume, so 1.5 is the one in force when it runs.
  EXPECT_FLOAT_EQ(gain, AudioManager::MusicGain(1.5f, 1.0f));
}

// Neither curve is linear: half the fade gives less than a hundredth of the full gain, and raising
// the volume from 1 to 1.5 multiplies the gain by about twelve. A volume or a fade of 0 gives
// silence.
TEST(AudioManagerGainTest, FollowsTheVolumeAndTheFade) {
  struct Case {
    float volume, fade, gain;
  };
  for (Case c : {Case{1.0f, 1.0f, 0.1f}, Case{0.0f, 1.0f, 0.0f}, Case{1.5f, 1.0f, 1.2258f},
                 Case{1.0f, 0.0f, 0.0f}, Case{1.0f, 0.5f, 0.1f * 0.0066931f}}) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.fade);
    EXPECT_NEAR(AudioManager::MusicGain(c.volume, c.fade), c.gain, 1e-4);
  }
  // At volume 1 and full fade the result must be exactly 0.1, without the tolerance used above.
  EXPECT_EQ(AudioManager::MusicGain(1.0f, 1.0f), 0.1f);
}

TEST_F(AudioManagerTest, PauseAllAndResumeAllActOnAChangeOnly) {
  Build();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // A tenth of a second of silence: 4410 samples of two bytes make the 8820 bytes passed on. The
  // sources loop, so they stay in the playing state however short the buffer is.
  std::vector<int16_t> silence(4410);
  alBufferData(buffer, AL_FORMAT_MONO16, silence.data(), 8820, 44100);
  EffectSource& used = manager->effect_sources[0];
  EffectSource& free = manager->effect_sources[1];
  for (EffectSource* e : {&used, &free}) alSourcei(e->id, AL_BUFFER, static_cast<ALint>(buffer));
  // Only this source is marked as in use; the other has a buffer too, so the mark alone explains
  // why it is not started.
  used.in_use = true;

  // The manager begins paused, so this first call is a real change and starts the marked source.
  manager->ResumeAll();
  EXPECT_FALSE(manager->paused);
  EXPECT_EQ(SourceInt(used.id, AL_SOURCE_STATE), AL_PLAYING);
  EXPECT_EQ(SourceInt(free.id, AL_SOURCE_STATE), AL_INITIAL);
  manager->PauseAll();
  EXPECT_TRUE(manager->paused);
  EXPECT_EQ(SourceInt(used.id, AL_SOURCE_STATE), AL_PAUSED);
  // A second pause sends no pause: a source started meanwhile keeps playing.
  alSourcePlay(free.id);
  manager->PauseAll();
  EXPECT_EQ(SourceInt(free.id, AL_SOURCE_STATE), AL_PLAYING);
  manager->ResumeAll();
  EXPECT_EQ(SourceInt(used.id, AL_SOURCE_STATE), AL_PLAYING);
  // Paused behind the manager's back. As the manager already counts as resumed, the next
  // ResumeAll() does nothing and the source stays paused.
  alSourcePause(used.id);
  manager->ResumeAll();
  EXPECT_EQ(SourceInt(used.id, AL_SOURCE_STATE), AL_PAUSED);
  // The order matters: a playing or paused source does not accept a change of buffer, and a buffer
  // still attached to a source cannot be deleted.
  for (EffectSource* e : {&used, &free}) alSourceStop(e->id);
  for (EffectSource* e : {&used, &free}) alSourcei(e->id, AL_BUFFER, 0);
  alDeleteBuffers(1, &buffer);
}

TEST_F(AudioManagerTest, TheMusicPauseValueHoldsTheMusicAndItsAnalysis) {
  std::string path = data->File("music.ogg");
  ASSERT_TRUE(audiotest::WriteTone(path, 44100, 2, 3.0, 440));
  Build();
  current_music_file.Set(path);
  StrongPtr<AudioPlayerStream> player = manager->GetCurrentStream();
  manager->Update(0.01);
  // Waits for the first audio to be written, so that there is a position and an energy to hold.
  PlayUntilPast(0);
  EXPECT_GT(player->write_position, 0);
  EXPECT_GT(manager->analyzer.GetEnergy(), 0.0f);

  pause_music_button.Set(1);
  manager->Update(0.01);
  EXPECT_TRUE(manager->music_paused);
  EXPECT_EQ(SourceInt(manager->music_source, AL_SOURCE_STATE), AL_PAUSED);
  int64_t held = player->write_position;
  float energy = manager->analyzer.GetEnergy();
  // Long enough in real time for music that was still running to move on, which would show in the
  // position or the energy.
  Sleep(150);
  manager->Update(0.01);
  EXPECT_EQ(player->write_position, held);
  EXPECT_EQ(manager->analyzer.GetEnergy(), energy);

  pause_music_button.Set(0);
  manager->Update(0.01);
  EXPECT_FALSE(manager->music_paused);
  EXPECT_EQ(SourceInt(manager->music_source, AL_SOURCE_STATE), AL_PLAYING);
  PlayUntilPast(held);
  EXPECT_GT(player->write_position, held);
  // Playback goes on from where it was held; the upper bound of 88200 catches a jump far ahead
  // after the pause.
  EXPECT_LT(player->write_position, held + 2 * 44100);
}

TEST_F(AudioManagerTest, ShutDownDeletesEveryObjectBeforeTheContextAndTheDevice) {
  std::string path = data->File("music.ogg");
  ASSERT_TRUE(audiotest::WriteTone(path, 44100, 2, 3.0, 440));
  Build();
  current_music_file.Set(path);
  manager->Update(0.01);
  // Makes sure that buffers are queued, so the shut-down has something to release.
  ASSERT_GT(SourceInt(manager->music_source, AL_BUFFERS_QUEUED), 0);
  // Holds the stream past the manager's end. Its source can then read 0 only if the manager
  // detached it, not because the stream was destroyed.
  StrongPtr<AudioPlayerStream> player = manager->GetCurrentStream();
  testsupport::CaptureStreams capture;
  manager.reset();
  std::string err = capture.Err();
  // The capture began just before the reset, so the destructor's own line must come first.
  EXPECT_EQ(err.find("AudioManager::~AudioManager()\n"), 0u) << err;
  // OpenAL Soft warns about objects "not deleted" when a device closes with some left; no such
  // text means that the objects went before the device.
  EXPECT_EQ(err.find("not deleted"), std::string::npos) << err;
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_FALSE(AudioEnabled());
  EXPECT_EQ(player->source, 0u);
}

// OpenAL reads its configuration once per process, so the manager is built in a child process of
// its own, on a device that allows ten sources: the music source and nine effect sources.
TEST(AudioManagerSourcesTest, AFailingSourceIsReportedAndThePoolKeepsTheSourcesMadeBefore) {
  testsupport::TempDir dir;
  std::string config = dir.Write("alsoft.conf", "[general]\nsources = 10\n");
  // Runs only in the child that EXPECT_EXIT starts, so the limit of ten sources does not reach the
  // other tests. The exit code carries the result: 0 when nine effect sources exist and the last
  // one is valid.
  auto build = [&config] {
    setenv("ALSOFT_CONF", config.c_str(), 1);
    auto manager = std::make_unique<AudioManager>();
    return manager->effect_sources.size() == 9 && alIsSource(manager->effect_sources[8].id);
  };
  // 40965 is 0xA005, AL_OUT_OF_MEMORY. Counting from 0, #9 is the tenth effect source, the first
  // one beyond the limit.
  EXPECT_EXIT(std::exit(build() ? 0 : 1), ::testing::ExitedWithCode(0),
              "(^|\n)OpenAL error 40965 making source #9\n");
}

// The child's exit code names the outcome: 1 when a second call gives another manager, 2 when a
// call after the globals are gone succeeds, and 0 when that call throws GlobalDestroyedError.
TEST(AudioManagerGlobalTest, IsBuiltOnceAndGoesWithTheOtherGlobals) {
  EXPECT_EXIT(
      {
        AudioManager* first = GetAudioManager();
        if (GetAudioManager() != first) std::exit(1);
        DestroyGlobals__();
        try {
          // Must throw instead of quietly building a new manager after the globals were destroyed.
          GetAudioManager();
        } catch (const GlobalDestroyedError&) {
          std::exit(0);
        }
        std::exit(2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
