/*
 * Checks the C++ calls that run Lua hooks: the arguments a script receives, how its result becomes
 * the program's answer, and what is logged when the hook is missing or raises an error. The table
 * kHooks pairs each hook's name with a lambda that makes the call and reduces the outcome to text.
 * The parameterized tests put each row through the same steps, first with hooks defined by the
 * test and then with those of the data folder's init script. Two further tests cover lookup by
 * name and a field of view hook that returns nil.
 */
#include "scripting/lua/scripthooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

using luatest::Eval;
using luatest::RunLua;
using luatest::WithoutLineNumbers;

// The hook's result as the program takes it: "true"/"false", the field of view, or "-" for none.
using HookCall = std::function<std::string(LuaMachine&)>;

std::string Bool(bool b) {
  return b ? "true" : "false";
}

// A row whose call gives the program no result has "-" for both returning and defaults, so for it
// the tests rest on the arguments and the log.
struct HookCase {
  const char* hook;
  HookCall call;
  const char* args;       // as the hook sees them
  const char* returning;  // the result when the hook returns 0.5
  const char* defaults;   // the result when it returns nothing, fails or is missing
  const char* via;        // the function name in the error line
};

// The six components all differ, so a swapped or repeated argument changes the recorded text.
const math3::Vec3<double> kPos(1, 2, 3);
const math3::Vec3<float> kVel(0.5f, -1, 4);

// The three numbers involved are kept apart: 0.75 is the argument, 1.25 the value that stays if
// the hook gives none, and 0.5 what the hook returns. The stream prints them without trailing
// zeros, as the table has them.
std::string Fov(LuaMachine& m) {
  double fov = 1.25;
  CallOverrideFieldOfView(m, 0.75, fov);
  std::ostringstream s;
  s << fov;
  return s.str();
}

// The args column is written in the format of describe below: the first letter of the Lua type, a
// colon and the value, with a space between arguments.
const HookCase kHooks[] = {
    {"on_game_start", [](LuaMachine& m) { return Bool(CallOnGameStart(m)); }, "", "true", "false",
     "CallGlobal"},
    {"on_game_frame",
     [](LuaMachine& m) {
       CallOnGameFrame(m, 0.014285);
       return "-";
     },
     "n:0.014285", "-", "-", "CallGlobal"},
    {"on_object_created",
     [](LuaMachine& m) {
       CallOnObjectCreated(m, 17);
       return "-";
     },
     "n:17", "-", "-", "CallGlobal"},
    {"on_object_death",
     [](LuaMachine& m) {
       CallOnObjectDeath(m, 18);
       return "-";
     },
     "n:18", "-", "-", "CallGlobal"},
    {"on_object_erased",
     [](LuaMachine& m) {
       CallOnObjectErased(m, 19);
       return "-";
     },
     "n:19", "-", "-", "CallGlobal"},
    {"on_object_collision",
     [](LuaMachine& m) {
       CallOnObjectCollision(m, 3, 4);
       return "-";
     },
     "n:3 n:4", "-", "-", "CallGlobal"},
    {"on_chaser_death", [](LuaMachine& m) { return Bool(CallOnDeath(m, kChaserDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"sound_on_chaser_death",
     [](LuaMachine& m) { return Bool(CallSoundOnDeath(m, kChaserDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"on_chewer_death", [](LuaMachine& m) { return Bool(CallOnDeath(m, kChewerDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"sound_on_chewer_death",
     [](LuaMachine& m) { return Bool(CallSoundOnDeath(m, kChewerDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"on_AgileAttacker_death",
     [](LuaMachine& m) { return Bool(CallOnDeath(m, kAgileAttackerDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"sound_on_AgileAttacker_death",
     [](LuaMachine& m) { return Bool(CallSoundOnDeath(m, kAgileAttackerDeathHooks, kPos, kVel)); },
     "n:1 n:2 n:3 n:0.5 n:-1 n:4", "true", "false", "CallGlobal"},
    {"sound_on_chaser_hit",
     [](LuaMachine& m) {
       return Bool(CallSoundOnChaserHit(m, 75, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}));
     },
     "n:75 n:1 n:2 n:3 n:4 n:5 n:6 n:7 n:8 n:9", "true", "false", "CallGlobal"},
    {"load_scenefractal_shader",
     [](LuaMachine& m) {
       // Here the vectors arrive as three Lua tables, unlike the death and hit hooks, which get
       // their vectors spread out into single numbers.
       CallLoadScenefractalShader(m, 1.5f, 20.25, {-1, -2, -3}, {1, 2, 3}, {0, 0.5, 0}, 0.125);
       return "-";
     },
     "n:1.5 n:20.25 t:{-1,-2,-3} t:{1,2,3} t:{0,0.5,0} n:0.125", "-", "-", "CallGlobal"},
    {"on_pre_draw",
     [](LuaMachine& m) {
       // This hook and on_screen_frame are called another way: their errors are logged under the
       // name of a destructor, not CallGlobal.
       CallOnPreDraw(m, 0.02, 0.25);
       return "-";
     },
     "n:0.02 n:0.25", "-", "-", "~LuaFunctionCaller"},
    {"on_screen_frame",
     [](LuaMachine& m) {
       CallOnScreenFrame(m, 0, 0.75);
       return "-";
     },
     "n:0 n:0.75", "-", "-", "~LuaFunctionCaller"},
    {"override_field_of_view", Fov, "n:0.75", "0.5", "1.25", "CallGlobal"},
    {"draw_HUD", [](LuaMachine& m) { return Bool(CallDrawHUD(m, 640, 480, true)); }, "n:640 n:480 b:true",
     "true", "false", "CallGlobal"},
    {"draw_audio_onto_background",
     [](LuaMachine& m) { return Bool(CallDrawAudioOntoBackground(m, 256, 128)); }, "n:256 n:128", "true",
     "false", "CallGlobal"},
    {"on_audio_frame",
     [](LuaMachine& m) {
       CallOnAudioFrame(m, 0.016);
       return "-";
     },
     "n:0.016", "-", "-", "CallGlobal"},
    {"on_key",
     [](LuaMachine& m) {
       CallOnKey(m, 290, 1);
       return "-";
     },
     "n:290 n:1", "-", "-", "CallGlobal"},
    {"on_char",
     [](LuaMachine& m) {
       CallOnChar(m, "q");
       return "-";
     },
     "s:q", "-", "-", "CallGlobal"},
    {"on_exit_game",
     [](LuaMachine& m) {
       CallOnExitGame(m);
       return "-";
     },
     "", "-", "-", "CallGlobal"},
};

// The loop runs to select('#', ...) so that nil arguments are counted too. select(i, ...) returns
// everything from i on, and the local v keeps just the first. The number 17 becomes "n:17", and a
// table of -1, -2, -3 becomes "t:{-1,-2,-3}".
const char* const kRecorder =
    "function describe(...)\n"
    "  local parts = {}\n"
    "  for i = 1, select('#', ...) do\n"
    "    local v = select(i, ...)\n"
    "    local text = type(v) == 'table' and '{' .. table.concat(v, ',') .. '}' or tostring(v)\n"
    "    parts[#parts + 1] = type(v):sub(1, 1) .. ':' .. text\n"
    "  end\n"
    "  return table.concat(parts, ' ')\n"
    "end\n";

class ScriptHooksTest : public luatest::LuaTest, public ::testing::WithParamInterface<HookCase> {
 protected:
  // Defines the hook so that it records its arguments and returns the given Lua expression.
  void Define(LuaMachine& m, const std::string& returning) {
    // The global seen carries the arguments out to Eval. An empty returning leaves a bare return,
    // so the hook gives no result at all, which is not the same as nil. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(RunLua(m.State(), std::string("function ") + GetParam().hook +
                                      "(...) seen = describe(...) return " + returning + " end"));
  }
};

TEST_P(ScriptHooksTest, PassesItsArgumentsAndUsesTheLastResult) {
  // Must be written before the machine is built, because that is when init.lua runs; the hooks
  // from Define need its describe function.
  Write("init.lua", kRecorder);
  LuaMachine m;
  Define(m, "'first', 0.5");
  testsupport::CaptureStreams cap;
  // The field of view row shows that the last result counts: it expects 0.5, not 'first'. For the
  // hooks with a yes or no answer, 0.5 is true, as in Lua.
  EXPECT_EQ(GetParam().call(m), GetParam().returning);
  EXPECT_EQ(Eval(m.State(), "seen"), GetParam().args);
  Define(m, "");
  EXPECT_EQ(GetParam().call(m), GetParam().defaults);
  EXPECT_EQ(lua_gettop(m.State()), 2);
  EXPECT_EQ(cap.Out(), "");
}

TEST_P(ScriptHooksTest, AMissingOrFailingHookLogsAtEveryCallAndLeavesTheDefault) {
  LuaMachine m;
  testsupport::CaptureStreams cap;
  EXPECT_EQ(GetParam().call(m), GetParam().defaults);
  // The second call is there for the log: a missing hook must be reported again, not just the
  // first time.
  EXPECT_EQ(GetParam().call(m), GetParam().defaults);
  // Level 0 keeps error from putting a position before the text, so the log ends in plain
  // "broken".
  ASSERT_TRUE(RunLua(m.State(), std::string("function ") + GetParam().hook + "() error('broken', 0) end"));
  EXPECT_EQ(GetParam().call(m), GetParam().defaults);
  EXPECT_EQ(lua_gettop(m.State()), 2);
  std::string missing = std::string("(N:") + GetParam().via + ") Error 2 running lua function '" +
                        GetParam().hook + "' : attempt to call a nil value\n";
  std::string broken = std::string("(N:") + GetParam().via + ") Error 2 running lua function '" +
                       GetParam().hook + "' : broken\n";
  // Two lines for the missing hook and one for the failing one, in the order of the calls. The N
  // stands where the line number was.
  EXPECT_EQ(WithoutLineNumbers(cap.Out()), missing + missing + broken);
}

TEST_P(ScriptHooksTest, TheDataFolderInitScriptDefinesIt) {
  // Has to come before the machine is built, so that the state loads its init script from this
  // folder.
  GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
  LuaMachine m;
  EXPECT_EQ(Eval(m.State(), std::string("type(") + GetParam().hook + ")"), "function");
  if (std::string(GetParam().hook) == "load_scenefractal_shader") return;  // needs a GL context
  testsupport::CaptureStreams cap;
  // The supplied hooks must act as if they returned nothing, and without logging an error.
  // Capturing starts after the machine is built, so output from the init script itself is not
  // compared.
  EXPECT_EQ(GetParam().call(m), GetParam().defaults);
  EXPECT_EQ(cap.Out(), "");
}

INSTANTIATE_TEST_SUITE_P(Hooks, ScriptHooksTest, ::testing::ValuesIn(kHooks),
                         [](const ::testing::TestParamInfo<HookCase>& case_info) {
                           // gtest allows only letters, digits and underscores in these names and
                           // wants them unique, which the hook names satisfy.
                           return std::string(case_info.param.hook);
                         });

class ScriptHooksLookupTest : public luatest::LuaTest {};

// One machine sees the hook defined, redefined and removed. A function reference kept from the
// first call would go on answering true.
TEST_F(ScriptHooksLookupTest, HooksAreLookedUpByNameAtEveryCall) {
  LuaMachine m;
  ASSERT_TRUE(RunLua(m.State(), "function draw_HUD() return true end"));
  EXPECT_TRUE(CallDrawHUD(m, 1, 1, false));
  ASSERT_TRUE(RunLua(m.State(), "function draw_HUD() return false end"));
  EXPECT_FALSE(CallDrawHUD(m, 1, 1, false));
  ASSERT_TRUE(RunLua(m.State(), "draw_HUD = nil"));
  testsupport::CaptureStreams cap;
  EXPECT_FALSE(CallDrawHUD(m, 1, 1, false));
  EXPECT_NE(cap.Out().find("'draw_HUD' : attempt to call a nil value"), std::string::npos);
}

// Returning nil differs from returning nothing: an explicit nil is a result and reads as 0, while
// a hook with no result leaves 1.25, as its row in kHooks expects.
TEST_F(ScriptHooksLookupTest, AFieldOfViewHookReturningNilSetsZero) {
  LuaMachine m;
  ASSERT_TRUE(RunLua(m.State(), "function override_field_of_view() return nil end"));
  double fov = 1.25;
  CallOverrideFieldOfView(m, 0.75, fov);
  EXPECT_EQ(fov, 0);
}

}  // namespace
