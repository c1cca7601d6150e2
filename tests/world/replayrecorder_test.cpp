// Replay files: the bytes a recording writes, playback of counters, settings, controller values and
// flight inputs, the desync lines of a tampered file, and files that are short, broken or missing.
#include "world/replayrecorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"
#include "world/controller.h"
#include "world/flightinputs.h"
#include "world/gameviewfocus.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace replayrecorder_test {

using luatest::WithoutLineNumbers;

// Little-endian bytes of a 32-bit word.
static std::string Word(uint32_t v) {
  // Shifting puts the low byte first whatever the byte order of the host. Negative arguments wrap
  // to two's complement on conversion, so Word(-3) gives fd ff ff ff.
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// Eight bytes: the four letters and the version word, 01 00 00 00 here.
const std::string kHeader = std::string("Velt") + Word(1);

// Sorted because a directory iterator gives its entries in no fixed order, while the tests compare
// the result with an exact list.
static std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
// In version 2, bit 1 of a step's flag byte announces a flight-input record behind the frame
// record.
const std::string kHeader2 = std::string("Velt") + Word(2);

// memcpy reads the representation without breaking the aliasing rules. For example 0.5f gives
// 0x3f000000.
static uint32_t FloatBits(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return bits;
}

// A flight-input record: mouse motion, then bit 0 steer, bit 1 game mode, bit 2 keys and axes steer.
static std::string FlightRecord(float dx, float dy, bool steer, bool game_mode, bool keys = false) {
  // Three words, 12 bytes. FlightRecord(3.5f, -4, true, false) ends in the word 1, and
  // FlightRecord(0, 0, false, false, true) in the word 4.
  return Word(FloatBits(dx)) + Word(FloatBits(dy)) +
         Word((steer ? 1u : 0u) | (game_mode ? 2u : 0u) | (keys ? 4u : 0u));
}

// One frame record as the file holds it.
struct Frame {
  // The member order is the order in the file, and the tests fill the members by position, so a
  // field moved here changes both the bytes and the meaning of those initializers. Twelve words
  // make a record of 48 bytes.
  int32_t frame_in_level = 0;
  int32_t frame_counter = 0;
  uint32_t check_value = 0;
  int32_t objects = 0;
  int32_t enemy_bullets = 0;
  int32_t player_bullets = 0;
  // Kept as bits so that expected bytes can be stated exactly, with no float conversion in
  // between.
  uint32_t yaw = 0, pitch = 0, roll = 0, throttle = 0;  // float bits
  int32_t shoot = 0;
  int32_t zoom = 0;

  std::string Bytes() const {
    std::string s;
    // The casts give the list one element type, which the deduction in a range-for needs. They
    // also keep the bit patterns of negative counters.
    for (uint32_t w : {uint32_t(frame_in_level), uint32_t(frame_counter), check_value, uint32_t(objects),
                       uint32_t(enemy_bullets), uint32_t(player_bullets), yaw, pitch, roll, throttle,
                       uint32_t(shoot), uint32_t(zoom)})
      s += Word(w);
    return s;
  }
};

// As plain vectors the components are compared exactly, with no tolerance. A quaternion and its
// negation count as different here, although they describe the same rotation.
static std::vector<double> Components(const math3::Quaternion<double>& q) {
  return {q.w, q.x, q.y, q.z};
}

// 17 bytes: the flag byte 1 and four words. Version-2 tests reuse the words by cutting off the
// flag byte or replacing it with 3.
static std::string SettingsRecord(int32_t difficulty, int32_t arena, int32_t visualizer, int32_t death) {
  return std::string(1, '\x01') + Word(difficulty) + Word(arena) + Word(visualizer) + Word(death);
}

// The world, controller, settings and window context are shared by the whole process, so the
// fixture puts them in a known state before a test and cleans up after it. The recorders are made
// by the tests themselves.
class ReplayRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = GetWorld();
    world->frame_in_level = 0;
    world->frame_counter = 0;
    world->check_value = 0;
    world->enemy_bullets->Clear();
    world->player_bullets->Clear();
    // The world may already hold objects, so their count is taken here and used in the expected
    // frame records instead of a fixed number.
    objects = static_cast<int32_t>(world->objects->Count());
    GlobController()->state = ControllerState();
    GlobController()->steering_source = 0;
    ASSERT_NE(GetContextWrapper(), nullptr);
    GetContextWrapper()->quit = false;
    // Neutral flight inputs: focus, game mode, and a pointer that has not moved.
    SetGameViewFocus(true);
    game_mode_button.Set(1);
    // Pointer motion counts from the last sync. Without this, a pointer position left by an
    // earlier test would show up as motion in the first step, and a file expected to be version 1
    // would become version 2.
    view().SyncMousePosition();
    ReleaseFlightInputs();
  }

  void TearDown() override {
    // Several tests rely on the defaults without setting them: difficulty 1, arena 0, visualizer 3
    // and death type 1, as in SettingsRecord(1, 0, 3, 1). A value left behind would change their
    // expected bytes.
    for (gu::DataRefAbstract* s : std::vector<gu::DataRefAbstract*>{&game_difficulty, &game_arena,
                                                                    &game_music_visualizer, &game_death_type})
      s->ResetToDefault();
    world->enemy_bullets->Clear();
    world->player_bullets->Clear();
    GlobController()->state = ControllerState();
    GlobController()->steering_source = 0;
    GetContextWrapper()->quit = false;
    SetGameViewFocus(true);
    game_mode_button.Set(1);
    ReleaseFlightInputs();
  }

  // Looked up anew at each call because one test replaces the world's player; a stored reference
  // would still mean the old one.
  FlightView& view() { return GetWorld()->player->flight_view; }

  // Sets what the devices give for the coming step: pointer motion, focus, game mode and the
  // controller's steering source.
  void Devices(int dx, bool focus, int game_mode, int source = 0) {
    // The pointer is moved relative to where it stands, while focus, mode and steering source are
    // set outright. A test that wants the motion of a single step must sync the pointer between
    // steps.
    GetContextWrapper()->mouse.x += dx;
    SetGameViewFocus(focus);
    game_mode_button.Set(game_mode);
    GlobController()->steering_source = source;
  }

  std::string Read(const std::string& path) const {
    // Binary mode and raw stream iterators keep every byte, whitespace and zeros included. A file
    // that can't be opened reads as an empty string, so a comparison with real contents fails.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Plays one step as the world holder does: the pre-frame byte, then the frame record.
  std::string PlayStep(ReplayRecorder& r) {
    // The order follows the file: the flag byte and any settings come first, then the frame record
    // and any flight-input record. The returned log has its line numbers removed, so edits to the
    // recorder's source don't break the expected text.
    testsupport::CaptureStreams cap;
    r.PlayPreFrame();
    r.PlayFrame();
    return WithoutLineNumbers(cap.Out());
  }

  testsupport::TempDir dir;
  World* world = nullptr;
  // Object count at the start of the test, which a frame record must match if playback is to log
  // no difference.
  int32_t objects = 0;
};

// With neutral flight inputs the file is a version-1 file byte for byte.
TEST_F(ReplayRecorderTest, RecordingWritesHeaderSettingsWhenPendingAndFrameRecords) {
  const std::string path = dir.File("rec.vrp");
  game_difficulty.Set(2);
  game_arena.Set(5);
  game_music_visualizer.Set(3);
  game_death_type.Set(0);
  ReplayRecorder r;
  // Starts before RecordTo so that the line with the file name is part of the log checked at the
  // end.
  testsupport::CaptureStreams cap;
  r.RecordTo(path.c_str());
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kRecording);

  // Values with distinct bytes make the byte order visible: 1000 is 0x3e8 and is written e8 03 00
  // 00, and 0xdeadbeef is written ef be ad de.
  world->frame_in_level = 7;
  world->frame_counter = 1000;
  world->check_value = 0xdeadbeef;
  // The two counts differ so that swapped bullet fields would be noticed.
  world->enemy_bullets->bullets.resize(1);
  world->player_bullets->bullets.resize(2);
  ControllerState& c = GlobController()->state;
  // These floats are exact in binary: 0.5 is 0x3f000000, -0.25 is 0xbe800000, 1 is 0x3f800000 and
  // 2 is 0x40000000.
  c = {0.5f, -0.25f, 1.0f, 2.0f, 1, 0};
  // The first step of a recording writes the settings without being told of a change, so playback
  // knows them from the start.
  r.RecordPreFrame();
  r.RecordFrame();

  world->frame_in_level = 8;
  // A negative counter must survive as its two's complement. This step has no settings pending, so
  // its flag byte is 0.
  world->frame_counter = -3;
  c = {0, 0, 0, 0, 0, 1};
  r.RecordPreFrame();
  r.RecordFrame();

  // Only the arena changes, but the record written for it carries all four settings again: 2, 6,
  // 3, 0.
  game_arena.Set(6);
  r.MarkSettingsChanged();
  r.RecordPreFrame();
  r.RecordFrame();
  // The file appears under its name only when the recording ends, so it can't be read before this
  // call.
  r.Close();
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);

  // The first step is spelled out byte by byte, so a mistake in Word or Frame can't hide by
  // appearing on both sides. The explicit lengths are needed because a string built from a bare
  // literal would stop at its first zero byte.
  const std::string step1 =
      std::string("\x01\x02\x00\x00\x00\x05\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00", 17) +
      std::string("\x07\x00\x00\x00\xe8\x03\x00\x00\xef\xbe\xad\xde", 12) + Word(objects) +
      std::string(
          "\x01\x00\x00\x00\x02\x00\x00\x00"
          "\x00\x00\x00\x3f\x00\x00\x80\xbe\x00\x00\x80\x3f\x00\x00\x00\x40"
          "\x01\x00\x00\x00\x00\x00\x00\x00",
          32);
  // Catches a miscounted literal before the comparison: 1 flag byte, 16 bytes of settings and 48
  // of frame record make 65.
  ASSERT_EQ(step1.size(), 1u + 16u + 48u);
  // Serves for the second and the third step, since the world and the controller don't change
  // between them. Check value and bullet counts still hold what the first step set.
  const std::string frame2 = Frame{8, -3, 0xdeadbeef, objects, 1, 2, 0, 0, 0, 0, 0, 1}.Bytes();
  const std::string expected = std::string("Velt\x01\x00\x00\x00", 8) + step1 + std::string(1, '\0') +
                               frame2 + SettingsRecord(2, 6, 3, 0) + frame2;
  EXPECT_EQ(Read(path), expected);
  const std::string out = WithoutLineNumbers(cap.Out());
  EXPECT_EQ(out, "(N:RecordTo) filename=" + path +
                     "\n(N:RecordPreFrame) recording settings\n(N:RecordPreFrame) recording settings\n");
}

TEST_F(ReplayRecorderTest, PlaybackAppliesSettingsBeforeTheFrameThenRestoresCountersAndController) {
  // The check value, object count and bullet counts match the world as SetUp left it, so the log
  // must stay free of difference lines.
  Frame f{12, 345, 0, objects, 0, 0, 0x3f000000, 0xbe800000, 0x3f800000, 0x40000000, 1, 1};
  const std::string path = dir.Write(
      "play.vrp", kHeader + SettingsRecord(3, 9, 2, 0) + f.Bytes() + std::string(1, '\0') + f.Bytes());
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  ASSERT_EQ(r.GetMode(), ReplayRecorder::kPlaying);

  // Starts after PlayFrom, which logs the file name. The two halves of the step are called
  // separately here so that the state between them can be looked at.
  testsupport::CaptureStreams cap;
  r.PlayPreFrame();
  EXPECT_EQ(game_difficulty.Get(), 3);
  EXPECT_EQ(game_arena.Get(), 9);
  EXPECT_EQ(game_music_visualizer.Get(), 2);
  EXPECT_EQ(game_death_type.Get(), 0);
  EXPECT_EQ(world->frame_counter, 0) << "the frame record comes after the settings";
  r.PlayFrame();
  EXPECT_EQ(WithoutLineNumbers(cap.Out()), "(N:PlayPreFrame) loading settings\n");
  EXPECT_EQ(world->frame_in_level, 12);
  EXPECT_EQ(world->frame_counter, 345);
  const ControllerState& c = GlobController()->state;
  EXPECT_EQ(c.yaw, 0.5f);
  EXPECT_EQ(c.pitch, -0.25f);
  EXPECT_EQ(c.roll, 1.0f);
  EXPECT_EQ(c.throttle, 2.0f);
  EXPECT_EQ(c.shoot, 1);
  EXPECT_EQ(c.zoom, 1);

  // A step without a settings record leaves the settings alone.
  game_arena.Set(1);
  // The arena was set to 1, away from the 9 of the first step, so settings applied a second time
  // would show.
  EXPECT_EQ(PlayStep(r), "");
  EXPECT_EQ(game_arena.Get(), 1);
  // All bytes have been read, but playback goes on: the end is noticed only when the next step
  // finds no flag byte.
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kPlaying);
  EXPECT_FALSE(GetContextWrapper()->quit);

  // The end of the file ends playback and the program.
  EXPECT_EQ(PlayStep(r), "");
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);
  EXPECT_TRUE(GetContextWrapper()->quit);
}

// A played file sets only values the game offers: a difficulty or respawn place beyond them keeps the
// setting's value, with a line; any arena and visualizer pass, as the world holder wraps them.
TEST_F(ReplayRecorderTest, RecordedSettingsOutOfRangeAreNotApplied) {
  Frame f{1, 2, 0, objects, 0, 0, 0, 0, 0, 0, 0, 0};
  const std::string path =
      dir.Write("garbage.vrp", kHeader + SettingsRecord(2073235611, -2147483647 - 1, 99999, -1) + f.Bytes() +
                                   SettingsRecord(4, 3, 2, 1) + f.Bytes());
  // Known values that differ from the recorded ones, so that a setting kept and a setting
  // overwritten can be told apart.
  game_difficulty.Set(2);
  game_death_type.Set(0);
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  // Each value is judged by itself: the arena and the visualizer of the same record are applied
  // although its difficulty and death type are refused.
  EXPECT_EQ(PlayStep(r),
            "(N:PlayPreFrame) loading settings\n"
            "(N:PlayPreFrame) setting game/difficulty=2073235611 is out of range 0..4, not applied\n"
            "(N:PlayPreFrame) setting game/death_type=-1 is out of range 0..1, not applied\n");
  EXPECT_EQ(game_difficulty.Get(), 2);
  // The smallest int is written as a difference because 2147483648 doesn't fit an int literal.
  EXPECT_EQ(game_arena.Get(), -2147483647 - 1);
  EXPECT_EQ(game_music_visualizer.Get(), 99999);
  EXPECT_EQ(game_death_type.Get(), 0);
  // The second record holds the highest allowed difficulty and death type, 4 and 1, which shows
  // that the limits are inclusive.
  EXPECT_EQ(PlayStep(r), "(N:PlayPreFrame) loading settings\n");
  EXPECT_EQ(game_difficulty.Get(), 4);
  EXPECT_EQ(game_death_type.Get(), 1);
  // The viewer's own values come back before the settings are saved.
  r.RestoreSettings();
  // Restoring works while the file is still playing. The values are those from before the first
  // record, even though two records have been read by now.
  EXPECT_EQ(game_difficulty.Get(), 2);
  EXPECT_EQ(game_death_type.Get(), 0);
}

// A recording replaces an old replay of its name only when it ends; until then the old one is whole.
TEST_F(ReplayRecorderTest, ARecordingReplacesItsFileOnlyWhenItEnds) {
  // A complete one-step replay, so that any early write to the file would change its contents.
  const std::string old_replay = kHeader + SettingsRecord(1, 0, 3, 1) + Frame{}.Bytes();
  const std::string path = dir.Write("kept.vrp", old_replay);
  {
    ReplayRecorder r;
    testsupport::CaptureStreams cap;
    r.RecordTo(path.c_str());
    ASSERT_EQ(r.GetMode(), ReplayRecorder::kRecording);
    for (int step = 0; step < 3; ++step) {
      r.RecordPreFrame();
      r.RecordFrame();
    }
    EXPECT_EQ(Read(path), old_replay);
    r.Close();
  }
  const std::string recorded = Read(path);
  EXPECT_EQ(recorded.substr(0, 8), std::string("Velt\x01\x00\x00\x00", 8));
  // 8 bytes of header, 17 of flag and settings and 48 of frame for the first step, then twice 1 +
  // 48: 171 bytes.
  EXPECT_EQ(recorded.size(), 8u + 17u + 48u + 2u * 49u);
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"kept.vrp"});
  // A recording that never ends (its process killed) leaves the old file as it was.
  const pid_t child = fork();
  if (child == 0) {
    // Allocated and never deleted, because a destructor would end the recording and replace the
    // file, the very thing a killed process doesn't do.
    ReplayRecorder* r = new ReplayRecorder;
    r->RecordTo(path.c_str());
    r->RecordPreFrame();
    r->RecordFrame();
    // _exit skips static destructors, exit handlers and the flushing of stdio buffers. A return or
    // exit() here would run the rest of the test program or its cleanup a second time in the
    // child.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  // Waits until the child is gone, so the file and the folder are looked at in their final state.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(Read(path), recorded);
  // What it left beside is removed at the next start.
  EXPECT_EQ(NamesIn(dir.Path()).size(), 2u);
  testsupport::CaptureStreams cap;
  utils::RemoveStaleSaves(dir.Path());
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"kept.vrp"});
}

TEST_F(ReplayRecorderTest, ARecordingPlaysBackWithoutDesync) {
  const std::string path = dir.File("round.vrp");
  // Most of these values have no exact binary form, so equality after playback shows that the bits
  // were kept and not rounded through text.
  std::vector<ControllerState> inputs = {{0.1f, 0.2f, -0.3f, 0.4f, 1, 0}, {-1, 1, 0, 0.5f, 0, 1}};
  {
    // The block ends the recording: the recorder's destructor puts the file in place before it is
    // played below.
    ReplayRecorder r;
    r.RecordTo(path.c_str());
    for (size_t i = 0; i < inputs.size(); ++i) {
      world->frame_counter = static_cast<int32_t>(100 + i);
      world->check_value = static_cast<uint32_t>(i * 77);
      GlobController()->state = inputs[i];
      r.RecordPreFrame();
      r.RecordFrame();
    }
  }
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Playback only compares the check value with the record and doesn't restore it, so the test
    // must supply the same 0 and 77 as during recording. The frame counter does come from the
    // file.
    world->check_value = static_cast<uint32_t>(i * 77);
    // Cleared so that the values checked below can only come from the file.
    GlobController()->state = ControllerState();
    // The first step also logs that settings are loaded, so the test looks for the words of a
    // difference instead of an empty log.
    const std::string out = PlayStep(r);
    EXPECT_EQ(out.find("differs"), std::string::npos) << out;
    EXPECT_EQ(out.find("desync"), std::string::npos) << out;
    EXPECT_EQ(world->frame_counter, static_cast<int32_t>(100 + i));
    EXPECT_EQ(GlobController()->state.yaw, inputs[i].yaw);
    EXPECT_EQ(GlobController()->state.zoom, inputs[i].zoom);
  }
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kPlaying);
}

// Devices are neutral with no motion, focus held, game mode on and source 0. A case departs from
// that in the second step.
struct FlightCase {
  const char* name;
  int dx;  // pointer motion in the second step
  bool focus;
  int game_mode;
  int source;
  bool settings;  // the second step carries a settings record too
};

class ReplayFlightRecording : public ReplayRecorderTest, public ::testing::WithParamInterface<FlightCase> {};

// Steps: neutral, the case's inputs, a pointer motion, neutral again. The first step that is not
// neutral makes the file a version-2 file; each such step sets bit 1 and appends its record.
TEST_P(ReplayFlightRecording, SetsBitOneAppendsTheRecordAndRaisesTheVersionOnce) {
  const FlightCase& c = GetParam();
  const std::string path = dir.File("flight.vrp");
  ReplayRecorder r;
  testsupport::CaptureStreams quiet;
  r.RecordTo(path.c_str());
  std::vector<FlightInputs> held;
  auto step = [&] {
    r.RecordPreFrame();
    r.RecordFrame();
    // The step flies with what was recorded, then looks at the pointer again.
    held.push_back(TakeFlightInputs(view()));
    // Starts the motion of the next step from here. Otherwise the -7 of the third step would be
    // mixed with the motion of the second, for example 12.
    view().SyncMousePosition();
  };
  step();
  Devices(c.dx, c.focus, c.game_mode, c.source);
  if (c.settings) r.MarkSettingsChanged();
  step();
  // Focus, game mode and steering source go back to neutral, so only the motion is left to make
  // this step write a record.
  Devices(-7, true, 1);
  step();
  Devices(0, true, 1);
  step();
  r.Close();

  const std::string frame = Frame{0, 0, 0, objects}.Bytes();
  // The default settings without their flag byte, as the flag differs from step to step.
  const std::string settings = SettingsRecord(1, 0, 3, 1).substr(1);
  // For MouseMotion the flag bytes are 1, 2, 2, 0; with settings in the second step they are 1, 3,
  // 2, 0. Within a step the order is flag, settings, frame, flight inputs. The header says version
  // 2 although the first step was recorded before anything needed it.
  const std::string expected =
      kHeader2 + '\x01' + settings + frame + (c.settings ? '\x03' + settings : std::string(1, '\x02')) +
      frame + FlightRecord(static_cast<float>(c.dx), 0, c.focus, c.game_mode != 0, c.source == 1) + '\x02' +
      frame + FlightRecord(-7, 0, true, true) + '\x00' + frame;
  EXPECT_EQ(Read(path), expected);
  ASSERT_EQ(held.size(), 4u);
  // The step must fly with exactly what the file says, or playback would take a different path
  // from the recording.
  EXPECT_TRUE(held[0].IsNeutral());
  EXPECT_EQ(held[1].mouse_motion.x, static_cast<float>(c.dx));
  EXPECT_EQ(held[1].steer, c.focus);
  EXPECT_EQ(held[1].game_mode, c.game_mode != 0);
  EXPECT_EQ(held[1].steering_source, c.source);
  EXPECT_EQ(held[2].mouse_motion.x, -7.0f);
  EXPECT_TRUE(held[3].IsNeutral());
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReplayFlightRecording,
                         ::testing::Values(FlightCase{"MouseMotion", 12, true, 1, 0, false},
                                           FlightCase{"NoFocus", 0, false, 1, 0, false},
                                           FlightCase{"EditorMode", 0, true, 0, 0, false},
                                           FlightCase{"KeysSteer", 0, true, 1, 1, false},
                                           FlightCase{"AllWithSettings", -3, false, 0, 1, true}),
                         luatest::CaseName());

// Playback holds the recorded inputs for the step, and neutral ones for a step without a record,
// whatever the devices say.
TEST_F(ReplayRecorderTest, PlaybackSubstitutesTheFlightInputsOfVersionTwoFiles) {
  // Three steps with flags 0, 2 and 3. The replace call turns the flag byte of the settings record
  // from 1 into 3, so both settings and flight inputs belong to that step.
  const std::string path =
      dir.Write("flight.vrp", kHeader2 + '\x00' + Frame{1, 10, 0, objects}.Bytes() + '\x02' +
                                  Frame{2, 11, 0, objects}.Bytes() + FlightRecord(3.5f, -4, true, false) +
                                  SettingsRecord(2, 7, 1, 0).replace(0, 1, 1, '\x03') +
                                  Frame{3, 12, 0, objects}.Bytes() + FlightRecord(0, 0, false, false, true));
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  ASSERT_EQ(r.GetMode(), ReplayRecorder::kPlaying);
  // Set once and left for the whole playback. All four inputs are away from neutral, so one
  // leaking through from the devices would fail a check.
  Devices(25, false, 0, 1);

  EXPECT_EQ(PlayStep(r), "");
  EXPECT_TRUE(TakeFlightInputs(view()).IsNeutral());
  EXPECT_EQ(world->frame_counter, 10);

  EXPECT_EQ(PlayStep(r), "");
  // The third word of this record is 1: steering is on, game mode is off, and with bit 2 clear the
  // source is 0.
  FlightInputs in = TakeFlightInputs(view());
  EXPECT_EQ(in.mouse_motion, math3::Vec2<float>(3.5f, -4));
  EXPECT_TRUE(in.steer);
  EXPECT_FALSE(in.game_mode);
  EXPECT_EQ(in.steering_source, 0);
  EXPECT_EQ(world->frame_counter, 11);

  EXPECT_EQ(PlayStep(r), "(N:PlayPreFrame) loading settings\n");
  EXPECT_EQ(game_arena.Get(), 7);
  EXPECT_EQ(game_difficulty.Get(), 2);
  in = TakeFlightInputs(view());
  EXPECT_EQ(in.mouse_motion, math3::Vec2<float>());
  // The word is 4 here, so only the keys bit is set: source 1, with steer and game mode both off.
  EXPECT_FALSE(in.steer);
  EXPECT_FALSE(in.game_mode);
  EXPECT_EQ(in.steering_source, 1);
  EXPECT_EQ(world->frame_counter, 12);

  EXPECT_EQ(PlayStep(r), "");
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);
  EXPECT_TRUE(GetContextWrapper()->quit);
}

// Version 1 knows no flight-input records: a flag byte other than 1 means nothing more follows it.
TEST_F(ReplayRecorderTest, VersionOneFilesKeepTheirMeaningAndFlyNeutral) {
  // The frame records follow flags 2 and 3 directly. Read as bits, the 3 would take the first 16
  // bytes of the second frame record for settings, and the counter would no longer be 11.
  const std::string path = dir.Write("old.vrp", kHeader + '\x02' + Frame{1, 10, 0, objects}.Bytes() + '\x03' +
                                                    Frame{2, 11, 0, objects}.Bytes());
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  Devices(25, false, 0, 1);
  for (int32_t counter : {10, 11}) {
    EXPECT_EQ(PlayStep(r), "");
    EXPECT_EQ(world->frame_counter, counter);
    EXPECT_TRUE(TakeFlightInputs(view()).IsNeutral());
  }
  EXPECT_EQ(game_arena.Get(), 0);
  // Both steps used up exactly one flag byte and one frame record, so playback hasn't run into the
  // end of the file early.
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kPlaying);
}

// The player flies a recorded game with mouse steering, keys steering, lost focus and the editor's mode,
// then the same steps again from the file while the devices do something else: the same flight, no
// desync.
TEST_F(ReplayRecorderTest, ThePlayersFlightPlaysBackFromTheFile) {
  constexpr int kSteps = 60;
  constexpr double kStep = 0.014285;
  const std::string path = dir.File("player.vrp");
  // Holds on to the fixture's player while the world's pointer is given to new ones.
  StrongPtr<Player> original = world->player;
  // One loop serves both passes, so the steps differ only in what the devices give and in the mode
  // of the recorder.
  auto run = [&](ReplayRecorder& r, bool playing) {
    // A new player in both passes gives the same starting pose; otherwise the second flight would
    // start where the first ended.
    world->player = new Player();
    world->player->flight_view.SyncMousePosition();
    world->frame_in_level = 0;
    world->check_value = 0;
    std::vector<math3::Pose<double>> poses;
    std::string log;
    for (int i = 0; i < kSteps; ++i) {
      if (playing) {
        // The devices follow another pattern than during recording, and the controller is cleared,
        // so a matching flight has to come from the file.
        Devices(i % 3 == 0 ? 9 : -2, i % 5 != 0, i % 7 != 0, i % 2);
        GlobController()->state = ControllerState();
      } else {
        // Focus is lost in steps 20 to 30, the editor's mode starts at step 40, and keys steer in
        // steps 9 to 24 and 51 to 59. The pointer moves by -5 in every fourth step and by i in the
        // others.
        Devices(i % 4 == 0 ? -5 : i, i < 20 || i > 30, i < 40, (i > 8 && i < 25) || i > 50 ? 1 : 0);
        // The first value cycles through -0.2, 0 and 0.2, and zoom alternates, so neighbouring
        // steps differ.
        GlobController()->state = {0.2f * static_cast<float>(i % 3) - 0.2f, 0.1f, 0.5f, 1.0f, 0, i % 2};
      }
      testsupport::CaptureStreams cap;
      // All four calls are made in both passes; those that don't belong to the recorder's mode do
      // nothing. They come before the update so that the step flies with the recorded inputs.
      r.PlayPreFrame();
      r.PlayFrame();
      r.RecordPreFrame();
      r.RecordFrame();
      log += WithoutLineNumbers(cap.Out());
      // Cleared once it has been written or compared, so what the update leaves there belongs to
      // the next step's record alone.
      world->check_value = 0;
      world->player->Update(world, kStep);
      world->frame_in_level += 1;
      // Keeping the pose of each step lets a failure name the step where the two flights part.
      poses.push_back(world->player->flight_view.current);
    }
    EXPECT_EQ(log.find("differs"), std::string::npos) << log;
    EXPECT_EQ(log.find("desync"), std::string::npos) << log;
    return poses;
  };
  std::vector<math3::Pose<double>> recorded;
  {
    ReplayRecorder r;
    testsupport::CaptureStreams quiet;
    r.RecordTo(path.c_str());
    recorded = run(r, false);
  }
  // The first step already moves the pointer by -5, so the recording can't stay version 1.
  EXPECT_EQ(Read(path).substr(0, 8), kHeader2);
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  const std::vector<math3::Pose<double>> played = run(r, true);
  // Put back before the assertion, which would leave the test on failure with a replaced player in
  // the shared world.
  world->player = original;
  ASSERT_EQ(played.size(), recorded.size());
  for (size_t i = 0; i < played.size(); ++i) {
    EXPECT_EQ(Components(played[i].orientation), Components(recorded[i].orientation)) << i;
    EXPECT_EQ(played[i].position, recorded[i].position) << i;
  }
  // A craft that never moved would pass the comparison above, so this makes sure that the inputs
  // had an effect.
  EXPECT_NE(Components(recorded.front().orientation), Components(recorded.back().orientation))
      << "the craft turned";
}

struct DesyncCase {
  const char* name;
  uint32_t check_value;
  // Relative to the world's count, which is known only at run time.
  int32_t extra_objects;
  int32_t enemy_bullets;
  int32_t player_bullets;
  // Expected log, with N_OBJ standing for the recorded object count and OBJ for the world's.
  const char* lines;
};

class ReplayDesync : public ReplayRecorderTest, public ::testing::WithParamInterface<DesyncCase> {};

// The world holds check value 5, one enemy bullet and two player bullets.
TEST_P(ReplayDesync, EachDifferenceIsLoggedThenTheFrameOnce) {
  const DesyncCase& d = GetParam();
  // 42 is the frame in the level, the number the closing log line names; the counter 9 isn't
  // logged.
  Frame f{42, 9, d.check_value, objects + d.extra_objects, d.enemy_bullets, d.player_bullets};
  const std::string path = dir.Write("tampered.vrp", kHeader + std::string(1, '\0') + f.Bytes());
  world->check_value = 5;
  world->enemy_bullets->bullets.resize(1);
  world->player_bullets->bullets.resize(2);
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  std::string expected = d.lines;
  // N_OBJ goes first because OBJ is part of it: searching for OBJ first would hit the tail of
  // N_OBJ. With 10 objects and 3 extra the text becomes "13 vs 10". Cases without these words are
  // left alone.
  for (std::string n : {"N_OBJ", "OBJ"}) {
    const size_t at = expected.find(n);
    if (at != std::string::npos)
      expected.replace(at, n.size(), std::to_string(n == "OBJ" ? objects : objects + d.extra_objects));
  }
  EXPECT_EQ(PlayStep(r), expected);
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kPlaying) << "a difference changes nothing else";
  // Playback reports the difference but doesn't take over the recorded check value.
  EXPECT_EQ(world->check_value, 5u);
}

// The cases change one field at a time; the last changes all four and fixes the order of the
// lines, with a single frame line at the end.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReplayDesync,
    ::testing::Values(
        DesyncCase{"Same", 5, 0, 1, 2, ""},
        DesyncCase{"CheckValue", 6, 0, 1, 2, "(N:PlayFrame) replay desync \n(N:PlayFrame) at frame 42\n"},
        DesyncCase{"Objects", 5, 3, 1, 2,
                   "(N:PlayFrame) n_objects differs N_OBJ vs OBJ\n(N:PlayFrame) at frame 42\n"},
        DesyncCase{"EnemyBullets", 5, 0, 4, 2,
                   "(N:PlayFrame) n_ebullets differs 4 vs 1\n(N:PlayFrame) at frame 42\n"},
        DesyncCase{"PlayerBullets", 5, 0, 1, 0,
                   "(N:PlayFrame) n_fbullets differs0 vs 2\n(N:PlayFrame) at frame 42\n"},
        DesyncCase{"All", 0, -1, 0, 9,
                   "(N:PlayFrame) replay desync \n(N:PlayFrame) n_objects differs N_OBJ vs OBJ\n"
                   "(N:PlayFrame) n_ebullets differs 0 vs 1\n(N:PlayFrame) n_fbullets differs9 vs "
                   "2\n(N:PlayFrame) at frame 42\n"}),
    luatest::CaseName());

struct ShortCase {
  const char* name;
  std::string body;  // after the header
  // Version 1 unless a case names another. kHeader is defined earlier in the same file, so it is
  // initialized before the cases copy it.
  std::string header = kHeader;
};

class ReplayShortFile : public ReplayRecorderTest, public ::testing::WithParamInterface<ShortCase> {};

// Playback reads what there is, applies no partial record, closes and asks the program to quit.
TEST_P(ReplayShortFile, EndsPlaybackInTheFirstStep) {
  const std::string path = dir.Write("short.vrp", GetParam().header + GetParam().body);
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  // Opening checks only the header, so a file with nothing behind it still starts to play and ends
  // in the first step.
  ASSERT_EQ(r.GetMode(), ReplayRecorder::kPlaying);
  // A marker no file here contains: it must survive, which shows that no frame record reached the
  // controller.
  GlobController()->state.yaw = 0.75f;
  PlayStep(r);
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);
  EXPECT_TRUE(GetContextWrapper()->quit);
  // This holds for NoFlightRecord too, whose frame record is complete: a frame isn't applied until
  // the flight record its flag announces has been read.
  EXPECT_EQ(GlobController()->state.yaw, 0.75f);
  EXPECT_EQ(world->frame_counter, 0);
  EXPECT_EQ(game_arena.Get(), 0);
  EXPECT_EQ(game_difficulty.Get(), 1);
  // No recorded or neutral flight inputs are left behind: the devices count again.
  SetGameViewFocus(false);
  // Neutral inputs would have steer on, so the false can only come from the focus just taken away.
  EXPECT_FALSE(TakeFlightInputs(view()).steer);
  // Nothing more happens once closed.
  GetContextWrapper()->quit = false;
  EXPECT_EQ(PlayStep(r), "");
  EXPECT_FALSE(GetContextWrapper()->quit);
}

// The cuts fall just short where it matters: 47 of 48 frame bytes and 11 of 12 flight bytes.
// CutSettings keeps the flag and two whole words, so difficulty and arena are readable but must
// not be applied. SettingsNoFrame holds the defaults, so applying it leaves the checked values as
// they are.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayShortFile,
    ::testing::Values(ShortCase{"HeaderOnly", ""}, ShortCase{"FlagOnly", std::string(1, '\0')},
                      ShortCase{"CutFrame", std::string(1, '\0') + std::string(47, 'x')},
                      ShortCase{"CutSettings", SettingsRecord(3, 4, 5, 6).substr(0, 9)},
                      ShortCase{"SettingsNoFrame", SettingsRecord(1, 0, 3, 1)},
                      ShortCase{"NoFlightRecord", std::string(1, '\x02') + Frame().Bytes(), kHeader2},
                      ShortCase{"CutFlightRecord",
                                std::string(1, '\x02') + Frame().Bytes() +
                                    FlightRecord(1, 2, true, true).substr(0, 11),
                                kHeader2}),
    luatest::CaseName());

TEST_F(ReplayRecorderTest, SettingsRecordCutShortIsReportedAndNotApplied) {
  // 12 bytes are the flag, two whole words and three bytes of the third. The arena's word is
  // complete, yet it must not be applied alone.
  const std::string path = dir.Write("cut.vrp", kHeader + SettingsRecord(3, 4, 5, 6).substr(0, 12));
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  EXPECT_EQ(PlayStep(r),
            "(N:PlayPreFrame) loading settings\n(N:PlayPreFrame) settings record cut short, not applied\n");
  EXPECT_EQ(game_arena.Get(), 0);
}

// A file's settings apply to its playback alone: RestoreSettings gives back the values from before the
// first settings record, once, also after the file has ended.
TEST_F(ReplayRecorderTest, RestoreSettingsGivesBackTheValuesFromBeforePlayback) {
  const auto settings = [] {
    return std::vector<int>{game_difficulty.Get(), game_arena.Get(), game_music_visualizer.Get(),
                            game_death_type.Get()};
  };
  // None of these equals the value in the first record, so a restored setting can be told from a
  // played one.
  game_difficulty.Set(2);
  game_arena.Set(1);
  game_music_visualizer.Set(0);
  game_death_type.Set(0);
  const std::string path =
      dir.Write("settings.vrp", kHeader + SettingsRecord(4, 5, 6, 1) + Frame{0, 0, 0, objects}.Bytes() +
                                    SettingsRecord(3, 7, 2, 1) + Frame{1, 1, 0, objects}.Bytes());
  ReplayRecorder r;
  r.PlayFrom(path.c_str());
  // Two steps come from the file; the third finds its end and closes it.
  for (int step = 0; step < 3; ++step) PlayStep(r);
  ASSERT_EQ(r.GetMode(), ReplayRecorder::kIdle);
  // Closing doesn't restore anything: the values of the last record stay until RestoreSettings is
  // called.
  EXPECT_EQ(settings(), std::vector<int>({3, 7, 2, 1}));
  r.RestoreSettings();
  EXPECT_EQ(settings(), std::vector<int>({2, 1, 0, 0}));
  // A value chosen after restoring must stay, so the second call has to do nothing.
  game_difficulty.Set(4);
  r.RestoreSettings();
  EXPECT_EQ(game_difficulty.Get(), 4);

  // A recording changes no setting, so it has none to give back.
  ReplayRecorder rec;
  rec.RecordTo(dir.File("rec.vrp").c_str());
  rec.RecordPreFrame();
  rec.RecordFrame();
  rec.RestoreSettings();
  // The 4 is the viewer's later choice and the rest are the restored values, all untouched by the
  // recording.
  EXPECT_EQ(settings(), std::vector<int>({4, 1, 0, 0}));
}

struct HeaderCase {
  const char* name;
  std::string contents;
  const char* message;
};

class ReplayBadHeader : public ReplayRecorderTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ReplayBadHeader, IsReportedAndTheGameRunsWithoutPlayback) {
  const std::string path = dir.Write("bad.vrp", GetParam().contents);
  ReplayRecorder r;
  testsupport::CaptureStreams cap;
  r.PlayFrom(path.c_str());
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:PlayFrom) filename=" + path + "\n(N:PlayFrom) " + GetParam().message + "\n");
  EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);
  // A refused file differs from one that ends early: the recorder never starts playing, so these
  // calls neither read anything nor ask the program to quit.
  r.PlayPreFrame();
  r.PlayFrame();
  EXPECT_FALSE(GetContextWrapper()->quit);
  EXPECT_EQ(world->frame_counter, 0);
}

// WrongMagic differs only in the case of its first letter. A file shorter than the header counts
// as a bad signature, even if its four letters are right. Versions are refused on both sides of 1
// and 2.
INSTANTIATE_TEST_SUITE_P(
    Files, ReplayBadHeader,
    ::testing::Values(
        HeaderCase{"WrongMagic", std::string("velt") + Word(1) + Frame().Bytes(), "invalid file signature"},
        HeaderCase{"Empty", "", "invalid file signature"},
        HeaderCase{"ShorterThanHeader", "Velt\x01", "invalid file signature"},
        HeaderCase{"VersionZero", std::string("Velt") + Word(0) + Frame().Bytes(), "invalid file version"},
        HeaderCase{"VersionThree", std::string("Velt") + Word(3) + Frame().Bytes(), "invalid file version"},
        HeaderCase{"VersionMinusOne", std::string("Velt") + Word(0xffffffff), "invalid file version"}),
    luatest::CaseName());

// Playback names the file and says why; a recording's writer reports its failure on the error stream.
TEST_F(ReplayRecorderTest, AFileThatCannotOpenLeavesTheRecorderIdle) {
  const std::string missing = dir.File("no/such/folder/x.vrp");
  // A pipe with no writer would block the open for good.
  const std::string pipe = dir.File("pipe.vrp");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    bool record;
    std::string path, reason;
  };
  // The reason is empty for the recording because its failure doesn't go to the captured output,
  // where only the file name line is expected.
  const std::vector<Case> cases = {{true, missing, ""},
                                   {false, missing, "No such file or directory"},
                                   {false, pipe, "not a regular file"},
                                   {false, "/dev/zero", "not a regular file"},
                                   {false, dir.Path(), "Is a directory"}};
  for (const Case& c : cases) {
    ReplayRecorder r;
    testsupport::CaptureStreams cap;
    if (c.record) {
      r.RecordTo(c.path.c_str());
    } else {
      r.PlayFrom(c.path.c_str());
    }
    // All four calls are made whatever was tried, since a recorder that failed to open must ignore
    // recording and playing alike and leave the program running.
    r.RecordPreFrame();
    r.RecordFrame();
    r.PlayPreFrame();
    r.PlayFrame();
    const std::string fn = c.record ? "RecordTo" : "PlayFrom";
    EXPECT_EQ(WithoutLineNumbers(cap.Out()),
              "(N:" + fn + ") filename=" + c.path + "\n" +
                  (c.record ? "" : "(N:PlayFrom) cannot open " + c.path + ": " + c.reason + "\n"));
    EXPECT_EQ(r.GetMode(), ReplayRecorder::kIdle);
    EXPECT_FALSE(GetContextWrapper()->quit);
  }
}

// Each per-step operation acts only in its own mode.
TEST_F(ReplayRecorderTest, RecordAndPlayOperationsIgnoreTheOtherMode) {
  const std::string path = dir.File("mode.vrp");
  ReplayRecorder rec;
  rec.RecordTo(path.c_str());
  // If these acted during a recording they would try to read, find no data and ask the program to
  // quit.
  rec.PlayPreFrame();
  rec.PlayFrame();
  EXPECT_EQ(rec.GetMode(), ReplayRecorder::kRecording);
  EXPECT_FALSE(GetContextWrapper()->quit);
  rec.Close();
  // Only the header is there: playing calls add no step to a recording, and without a flight input
  // it stays version 1.
  EXPECT_EQ(Read(path), kHeader);

  const std::string played = dir.Write("played.vrp", kHeader + std::string(1, '\0') + Frame().Bytes());
  ReplayRecorder play;
  play.PlayFrom(played.c_str());
  // Recording calls on a played file must not write to it, which the unchanged bytes below
  // confirm.
  play.MarkSettingsChanged();
  play.RecordPreFrame();
  play.RecordFrame();
  play.Close();
  EXPECT_EQ(Read(played), kHeader + std::string(1, '\0') + Frame().Bytes());
}

// Two calls must give the same pointer, since callers share its state. The tests above use
// recorders of their own, so this one is still idle.
TEST(GlobReplayRecorder, IsOneIdleRecorder) {
  ReplayRecorder* r = GlobReplayRecorder();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, GlobReplayRecorder());
  EXPECT_EQ(r->GetMode(), ReplayRecorder::kIdle);
}

}  // namespace replayrecorder_test
