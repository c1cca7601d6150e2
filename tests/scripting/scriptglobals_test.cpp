/*
 * Tests the values that pass between the program and Lua globals: the controller table, the pause
 * flag and the audio visualizer's tables. Each test sets a global with a chunk, calls the C++
 * functions on the fixture's machine, and reads the outcome through Eval or from the returned
 * struct. For the controller the order is export, hook, import, since the hook reads and changes
 * the table that the import then takes back. Most tests end by checking that the Lua stack is
 * still two high, so an access that leaves a value behind is noticed.
 */
#include "scripting/lua/scriptglobals.h"

#include <gtest/gtest.h>

#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/scripthooks.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

using luatest::Eval;
using luatest::RunLua;

class ScriptGlobalsTest : public luatest::LuaTest {
 protected:
  // gtest builds a new fixture for each test, so a replaced global or a metatable set on _G ends
  // with the test that made it.
  LuaMachine m;
};

TEST_F(ScriptGlobalsTest, TheControllerGoesThroughOnGameFrameAndBack) {
  // The hook joins the fields into seen before it overwrites them, so seen shows what the export
  // wrote and state later shows what the import read.
  ASSERT_TRUE(
      RunLua(m.State(),
             "function on_game_frame(dt)\n"
             "  seen = table.concat({controller.yaw, controller.pitch, controller.roll,\n"
             "                       controller.throttle, controller.shoot, controller.zoom}, ',')\n"
             "  controller.shoot = 0; controller.zoom = 1; controller.roll = 'x'; controller.yaw = nil\n"
             "end"));
  ControllerState state;
  state.yaw = 0.5f;
  state.pitch = -0.25f;
  state.roll = 1;
  state.throttle = 0.75f;
  state.shoot = 1;
  ExportControllerToLua(m, state);
  CallOnGameFrame(m, 0.014285);
  ImportControllerFromLua(m, state);
  EXPECT_EQ(Eval(m.State(), "seen"), "0.5,-0.25,1,0.75,1,0");
  EXPECT_EQ(state.yaw, 0.5f);  // nil keeps the value
  EXPECT_EQ(state.pitch, -0.25f);
  // A value of the wrong type is not treated like nil: 'x' turns the earlier 1 into 0, while the
  // nil yaw above leaves 0.5 in place.
  EXPECT_EQ(state.roll, 0);  // not a number
  EXPECT_EQ(state.shoot, 0);
  EXPECT_EQ(state.zoom, 1);
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST_F(ScriptGlobalsTest, AControllerThatIsNoTableIsReplaced) {
  ASSERT_TRUE(RunLua(m.State(), "controller = 3"));
  ControllerState state;
  state.throttle = 2;
  ImportControllerFromLua(m, state);
  // The replacement table is empty, so each field reads as nil and the state keeps its values.
  EXPECT_EQ(state.throttle, 2);
  EXPECT_EQ(Eval(m.State(), "type(controller) .. ' ' .. tostring(next(controller))"), "table nil");
  ExportControllerToLua(m, state);
  EXPECT_EQ(Eval(m.State(), "controller.throttle"), "2");
}

// A script can make the program's writes need more memory than is left: a controller whose hash part
// is full (2^18 keys) needs 20 MiB more for a new field, far past the room the program has between
// calls, and the state's memory is full. Each access fails as a logged error, the stack is left as it
// was, and the state goes on (before, the write raised outside any protected call: "PANIC", status 1).
TEST_F(ScriptGlobalsTest, AccessesThatNeedMoreMemoryThanIsLeftAreLoggedErrors) {
  // The .. '' makes the keys strings, which go into the hash part; integer keys could go into the
  // array part. With 2^18 keys the hash part is exactly full, so adding yaw has to double it.
  ASSERT_TRUE(RunLua(m.State(), "controller = {} for i = 1, 2^18 do controller[i .. ''] = i end"));
  size_t filled = 0;
  // Takes what is left of the memory limit in halving steps, repeating each size until it is
  // refused. With 5 bytes left, for example, the 4-byte step takes 4 and the 1-byte step takes the
  // last. The total is kept for the refund.
  for (size_t bytes = kLuaMemoryLimit; bytes > 0; bytes >>= 1) {
    while (ChargeScriptMemory(m.State(), bytes)) filled += bytes;
  }
  testsupport::CaptureStreams cap;
  ControllerState state;
  state.yaw = 0.5f;
  ExportControllerToLua(m, state);
  ImportControllerFromLua(m, state);
  SetGamePaused(m, true);
  EXPECT_EQ(lua_gettop(m.State()), 2);
  // The refund has to come before the next Eval, which needs memory of its own to load its chunk.
  RefundScriptMemory(ScriptMemoryAccount(m.State()), filled);
  // One line for three calls: the export's write is logged, while the import and SetGamePaused add
  // nothing.
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()),
            "(N:ExportControllerToLua) Error 4 writing global 'controller' : not enough memory\n");
  ExportControllerToLua(m, state);
  EXPECT_EQ(Eval(m.State(), "controller.yaw"), "0.5");
}

TEST_F(ScriptGlobalsTest, GamePausedIsARawGlobal) {
  // __newindex runs when a plain write meets a key that _G lacks, so a first write of game_paused
  // that was not raw would raise this error.
  ASSERT_TRUE(RunLua(m.State(), "setmetatable(_G, {__newindex = function() error('not raw') end})"));
  SetGamePaused(m, true);
  EXPECT_EQ(Eval(m.State(), "rawget(_G, 'game_paused')"), "true");
  SetGamePaused(m, false);
  EXPECT_EQ(Eval(m.State(), "game_paused"), "false");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST_F(ScriptGlobalsTest, AudioVisualizerInIsMadeATableAndKept) {
  // Nil and a value of another type are handled alike: both give way to an empty table, for which
  // next returns nil.
  for (const char* before : {"audio_visualizer_in = nil", "audio_visualizer_in = 'text'"}) {
    ASSERT_TRUE(RunLua(m.State(), before));
    EnsureAudioVisualizerIn(m);
    EXPECT_EQ(Eval(m.State(), "type(audio_visualizer_in) .. ' ' .. tostring(next(audio_visualizer_in))"),
              "table nil")
        << before;
  }
  ASSERT_TRUE(RunLua(m.State(), "kept = {1}; audio_visualizer_in = kept"));
  EnsureAudioVisualizerIn(m);
  // Gives 1 only if the global is still the very same table with its one element. A new table
  // would make the comparison, and so the result, false.
  EXPECT_EQ(Eval(m.State(), "audio_visualizer_in == kept and #kept"), "1");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

struct OutCase {
  const char* name;
  const char* script;
  double speed, offset_x, offset_y;
  math3::Vec3<double> phase;
};

class AudioVisualizerOutTest : public ScriptGlobalsTest, public ::testing::WithParamInterface<OutCase> {};

// Both reads run on the same global, and afterwards background_phase must be a table even where
// the script set audio_visualizer_out to nil or to a number.
TEST_P(AudioVisualizerOutTest, FieldsReadAsNumbersAndMissingTablesAreCreated) {
  const OutCase& c = GetParam();
  ASSERT_TRUE(RunLua(m.State(), c.script));
  AudioVisualizerOut out = ReadAudioVisualizerOut(m);
  math3::Vec3<double> phase = ReadBackgroundPhase(m);
  EXPECT_EQ(out.background_update_speed, c.speed);
  EXPECT_EQ(out.background_offset_x, c.offset_x);
  EXPECT_EQ(out.background_offset_y, c.offset_y);
  EXPECT_EQ(phase.x, c.phase.x);
  EXPECT_EQ(phase.y, c.phase.y);
  EXPECT_EQ(phase.z, c.phase.z);
  EXPECT_EQ(Eval(m.State(), "type(audio_visualizer_out.background_phase)"), "table");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

// Numbers are read with Lua's conversion, so the string '-1.5' counts as -1.5, while 'left' and {}
// give 0. The phase is converted one component at a time: {1, nil, 'x'} becomes 1, 0, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioVisualizerOutTest,
    ::testing::Values(
        OutCase{"Missing", "audio_visualizer_out = nil", 0, 0, 0, {0, 0, 0}},
        OutCase{"ANumber", "audio_visualizer_out = 7", 0, 0, 0, {0, 0, 0}},
        OutCase{"Set",
                "audio_visualizer_out = {background_update_speed = 2, background_offset_x = 0.25,\n"
                "  background_offset_y = '-1.5', background_phase = {1, 2, 3}}",
                2,
                0.25,
                -1.5,
                {1, 2, 3}},
        OutCase{"NotNumbers",
                "audio_visualizer_out = {background_offset_x = 'left', background_offset_y = {},\n"
                "  background_phase = {1, nil, 'x'}}",
                0,
                0,
                0,
                {1, 0, 0}},
        OutCase{"PhaseNotATable", "audio_visualizer_out = {background_phase = 5}", 0, 0, 0, {0, 0, 0}}),
    luatest::CaseName());

}  // namespace
