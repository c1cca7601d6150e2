/*
 * Drives LuaMachine through its whole life: building a state and running init.lua, loading files
 * and strings, calling functions with typed arguments, reporting errors, rebuilding and closing.
 * The fixture writes scripts into a data folder before the machine is constructed, because
 * construction already runs init.lua. Two rules recur: the stack returns to its two base values
 * after an operation, and a failure becomes a single log line unless the debug setting is
 * non-zero, when the process aborts after logging. The parameterised suites run one test body over
 * tables of cases that hold the expected log text.
 */
#include "scripting/lua/luamachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tolua++.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "scripting/lua/luatablescope.h"
#include "scripting/packages/scriptvectors.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace luamachine_test {

using luatest::Eval;
using luatest::WithoutLineNumbers;

// Every occurrence of "@D" replaced by the data folder.
static std::string InData(std::string text, const std::string& data) {
  // The search resumes behind the inserted path, so a path that itself contains "@D" is not
  // expanded again and the loop ends.
  for (size_t at = text.find("@D"); at != std::string::npos; at = text.find("@D", at + data.size()))
    text.replace(at, 2, data);
  return text;
}

// True when the call left no result: a read keeps its target.
static bool NoResults(LuaStackStream results) {
  // A failed call yields an empty stream, and reading from that leaves the string as it was. A
  // function that really returned "unchanged" would be mistaken for a failure.
  std::string r = "unchanged";
  results >> r;
  return r == "unchanged";
}

class LuaMachineTest : public luatest::LuaTest {};

TEST_F(LuaMachineTest, BuildRunsInitLuaFirstThenSetsSearchPathsAndKeepsGlAndGlobalsOnTheStack) {
  Write("init.lua",
        "seen_path, seen_cpath, seen_gl, seen_io = package.path, package.cpath, type(gl), type(io)\n");
  LuaMachine m;
  lua_State* L = m.State();
  // Slot 1 holds the gl table and slot 2 the globals table. Later tests compare with this height
  // of 2 to show that nothing was left behind.
  ASSERT_EQ(lua_gettop(L), 2);
  lua_getglobal(L, "gl");
  EXPECT_TRUE(lua_istable(L, 1));
  // A raw comparison tests identity, so a copy of the table with equal contents would not pass.
  EXPECT_TRUE(lua_rawequal(L, 1, -1));
  lua_pop(L, 1);
  EXPECT_TRUE(lua_rawequal(L, 2, LUA_GLOBALSINDEX));

  // The search paths are replaced rather than extended: just one pattern inside the data folder
  // remains for Lua files and one for shared libraries.
  EXPECT_EQ(Eval(L, "package.path"), Data() + "/?.lua");
  EXPECT_EQ(Eval(L, "package.cpath"), Data() + "/?.so");
  // init.lua ran with Lua's own search paths and with the io library still there.
  EXPECT_EQ(Eval(L, "seen_path").find(Data()), std::string::npos);
  EXPECT_EQ(Eval(L, "seen_cpath").find(Data()), std::string::npos);
  EXPECT_EQ(Eval(L, "seen_gl"), "table");
  EXPECT_EQ(Eval(L, "seen_io"), "table");
  // init.lua could still see io, but it is gone once the build ends, so scripts loaded later can't
  // reach it by that global.
  EXPECT_EQ(Eval(L, "io"), "nil");
  EXPECT_TRUE(m.OwnsState());
  EXPECT_TRUE(m.ScriptRan());
}

// One way init.lua can turn out, with the flag and the log it must lead to. The log is what
// follows the path translation line, so it is empty for a clean run.
struct InitCase {
  const char* name;
  const char* init;  // null: no init.lua
  bool script_ran;
  const char* log;  // "@D" stands for the data folder
};

class LuaMachineInitTest : public LuaMachineTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(LuaMachineInitTest, InitLuaDecidesTheScriptRanFlagAndErrorsAreLogged) {
  const InitCase& c = GetParam();
  if (c.init) {
    Write("init.lua", c.init);
  } else {
    RemoveInit();
  }
  // The capture has to start before the machine exists, since the constructor loads init.lua and
  // logs its errors.
  testsupport::CaptureStreams cap;
  LuaMachine m;
  EXPECT_EQ(m.ScriptRan(), c.script_ran);
  EXPECT_EQ(lua_gettop(m.State()), 2);
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            InData("VFS translate '@D/init.lua' unchanged\n" + std::string(c.log), Data()));
  EXPECT_EQ(cap.Err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LuaMachineInitTest,
    ::testing::Values(
        InitCase{"Loads", "x = 1", true, ""},
        InitCase{
            "Missing", nullptr, false,
            "(N:DoFile) Error 6 loading lua file '@D/init.lua' : cannot open @D/init.lua: No such file or "
            "directory\n"},
        InitCase{"SyntaxError", "x = = 1", false,
                 "(N:DoFile) Error 3 loading lua file '@D/init.lua' : @D/init.lua:1: unexpected symbol near "
                 "'='\n"},
        InitCase{"RunTimeError", "\nerror('boom')", true,
                 "(N:DoFile) Error 2 running lua file '@D/init.lua' : @D/init.lua:2: boom\n"}),
    luatest::CaseName());

TEST_F(LuaMachineTest, ScriptRanIsSetByEveryLoadedChunkOnly) {
  RemoveInit();
  testsupport::CaptureStreams quiet;
  LuaMachine m;
  ASSERT_FALSE(m.ScriptRan());
  quiet.Out();
  testsupport::CaptureStreams cap;
  // A chunk that doesn't compile and a file that doesn't exist both fail before anything is
  // loaded, so the flag stays false.
  EXPECT_FALSE(m.DoString("x = = 1", "user command"));
  EXPECT_FALSE(m.DoFile("$$data/none.lua"));
  EXPECT_FALSE(m.ScriptRan());
  // This one compiles and then raises. DoString returns false, yet the flag turns true, because it
  // follows loading and not success.
  EXPECT_FALSE(m.DoString("error('loaded, then failed')", "user command"));
  EXPECT_TRUE(m.ScriptRan());
}

// Closing runs no Lua finalizer, yet frees every block the state took and deletes the objects tolua
// owns (this program's leak checker sees what is left).
TEST_F(LuaMachineTest, ClosingFreesTheStateAndTheObjectsToluaOwns) {
  LuaMachine m;
  lua_State* L = m.State();
  tolua_pushusertype(L, new scriptmath::Vec3d(1, 2, 3), "Vec3d");
  // Registering the object hands its ownership to tolua, so the test has no delete of its own.
  tolua_register_gc(L, lua_gettop(L));
  lua_setglobal(L, "v");
  // The chunk adds the result of v + v, a table, a string and a closure, so blocks of several
  // kinds are alive when m is destroyed.
  ASSERT_TRUE(m.DoString("w = v + v; kept = {w, 'text', function() return w end}", "level"));
}

TEST_F(LuaMachineTest, ReinitLeavesNothingOfTheOldState) {
  Write("init.lua", "builds = (builds or 0) + 1\n");
  Write("mod.lua", "return {}\n");
  LuaMachine m;
  // Marks are planted in the globals, a standard library table, gl and the loaded modules. The
  // metatable makes a missing global read as a string, so a surviving one would spoil the nil
  // checks below.
  ASSERT_TRUE(
      m.DoString("level_global = 1; string.extra = 2; gl.extra = 3; require('mod')\n"
                 "setmetatable(_G, {__index = function() return 'from the old state' end})",
                 "level"));
  // The registry is a separate table that clearing the globals would not touch, so it gets its own
  // mark. lua_setfield pops the number again.
  lua_pushnumber(m.State(), 4);
  lua_setfield(m.State(), LUA_REGISTRYINDEX, "mark");
  m.Reinit();
  // Fetch the pointer anew: Reinit builds another state, and one taken earlier would not follow.
  lua_State* L = m.State();
  EXPECT_EQ(lua_gettop(L), 2);
  for (const char* gone :
       {"level_global", "string.extra", "gl.extra", "package.loaded.mod", "getmetatable(_G)"}) {
    EXPECT_EQ(Eval(L, gone), "nil") << gone;
  }
  lua_getfield(L, LUA_REGISTRYINDEX, "mark");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  // init.lua adds 1 to the old value or to 0. A global kept from the first build would give 2
  // here.
  EXPECT_EQ(Eval(L, "builds"), "1");
  EXPECT_EQ(Eval(L, "io"), "nil");
  EXPECT_EQ(Eval(L, "package.path"), Data() + "/?.lua");
  EXPECT_TRUE(m.ScriptRan());
}

// Ownership decides who closes the state. A machine built around an existing lua_State leaves it
// open when destroyed or rebuilt, so whoever created it must close it.
TEST_F(LuaMachineTest, ABorrowedStateStaysOpenAndReinitBuildsAnOwnedOne) {
  Write("init.lua", "built = true");
  lua_State* borrowed = luaL_newstate();
  luaL_openlibs(borrowed);
  {
    LuaMachine m(borrowed);
    EXPECT_EQ(m.State(), borrowed);
    EXPECT_FALSE(m.OwnsState());
    // init.lua exists, yet wrapping a state does not run it; the script runs only once Reinit
    // builds a state.
    EXPECT_FALSE(m.ScriptRan());
    m.Reinit();
    EXPECT_NE(m.State(), borrowed);
    EXPECT_TRUE(m.OwnsState());
    EXPECT_EQ(Eval(m.State(), "built"), "true");
  }
  // The machine is destroyed by now, so a working evaluation shows that the borrowed state
  // outlived both Reinit and the destructor.
  EXPECT_EQ(Eval(borrowed, "1 + 1"), "2");
  lua_close(borrowed);
}

// One failing operation and the log line it must produce. The line break is left out of log and
// added by the test.
struct ErrorCase {
  const char* name;
  std::function<bool(LuaMachine&)> run;  // true when the caller saw false or no results
  const char* log;
};

class LuaMachineErrorTest : public LuaMachineTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LuaMachineErrorTest, ErrorsAreOneLogLineAndTheStackIsKept) {
  Write("init.lua",
        "function fails() error('bad hook') end\n"
        "function fails_with_table() error({}) end\n"
        "not_a_function = 5\n");
  Write("bad.lua", "x = = 1");
  Write("fail.lua", "\n\nerror('boom')");
  LuaMachine m;
  testsupport::CaptureStreams cap;
  EXPECT_TRUE(GetParam().run(m));
  EXPECT_EQ(lua_gettop(m.State()), 2);
  // Comparing the whole output also catches a second log line or a missing line break.
  EXPECT_EQ(WithoutLineNumbers(cap.Out()), InData(GetParam().log, Data()) + "\n");
  EXPECT_EQ(cap.Err(), "");
}

// File cases start with a load or run error from DoFile, string cases carry the chunk name given
// to DoString, and call cases report under the method that made the call. A missing function is
// not special: calling nil raises an ordinary Lua error with code 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LuaMachineErrorTest,
    ::testing::Values(
        ErrorCase{
            "FileMissing", [](LuaMachine& m) { return !m.DoFile("$$data/none.lua"); },
            "(N:DoFile) Error 6 loading lua file '@D/none.lua' : cannot open @D/none.lua: No such file or "
            "directory"},
        ErrorCase{
            "FileSyntax", [](LuaMachine& m) { return !m.DoFile("$$data/bad.lua"); },
            "(N:DoFile) Error 3 loading lua file '@D/bad.lua' : @D/bad.lua:1: unexpected symbol near '='"},
        ErrorCase{"FileRunning", [](LuaMachine& m) { return !m.DoFile("$$data/fail.lua"); },
                  "(N:DoFile) Error 2 running lua file '@D/fail.lua' : @D/fail.lua:3: boom"},
        ErrorCase{"StringSyntax", [](LuaMachine& m) { return !m.DoString("x = = 1", "user command"); },
                  "(N:DoString) Error 3 loading lua string 'user command' : [string \"user command\"]:1: "
                  "unexpected symbol near '='"},
        ErrorCase{
            "StringRunning", [](LuaMachine& m) { return !m.DoString("error('boom')", "user command"); },
            "(N:DoString) Error 2 running lua string 'user command' : [string \"user command\"]:1: boom"},
        ErrorCase{
            "GlobalMissing", [](LuaMachine& m) { return NoResults(m.CallGlobal("on_game_start")); },
            "(N:CallGlobal) Error 2 running lua function 'on_game_start' : attempt to call a nil value"},
        ErrorCase{
            "GlobalNotAFunction", [](LuaMachine& m) { return NoResults(m.CallGlobal("not_a_function", 1)); },
            "(N:CallGlobal) Error 2 running lua function 'not_a_function' : attempt to call a number value"},
        ErrorCase{"GlobalRaises", [](LuaMachine& m) { return NoResults(m.CallGlobal("fails", 1.5, true)); },
                  "(N:CallGlobal) Error 2 running lua function 'fails' : @D/init.lua:1: bad hook"},
        ErrorCase{"ErrorValueNotAString",
                  [](LuaMachine& m) { return NoResults(m.CallGlobal("fails_with_table")); },
                  "(N:CallGlobal) Error 2 running lua function 'fails_with_table' : (error object is not a "
                  "string)"},
        ErrorCase{"CallMissing", [](LuaMachine& m) { return NoResults(m.Call("no_such", 1, 2)); },
                  "(N:Call) Error 2 running lua function 'no_such' : attempt to call a nil value"},
        ErrorCase{"CallInMissingTable",
                  [](LuaMachine& m) {
                    // With true as its last argument the scope creates the absent table, so Call
                    // looks for wtf in an empty table and finds nil. The scope closes when the
                    // lambda returns, before the test measures the stack.
                    LuaTableScope scope(m, "no_table", true);
                    return NoResults(m.Call("wtf", 1, 2, "x"));
                  },
                  "(N:Call) Error 2 running lua function 'wtf' : attempt to call a nil value"}),
    luatest::CaseName());

// A strict globals table raises as soon as an undefined name is read. That read has to happen
// under the same protection as the call, or the error would escape to Lua's panic handler and end
// the process.
TEST_F(LuaMachineTest, ErrorsWhileLookingUpAFunctionAreReportedLikeErrorsOfTheCall) {
  LuaMachine m;
  ASSERT_TRUE(m.DoString(
      "setmetatable(_G, {__index = function(t, k) error('undefined global ' .. k, 0) end})", "strict"));
  testsupport::CaptureStreams cap;
  EXPECT_TRUE(NoResults(m.CallGlobal("on_game_start")));
  EXPECT_EQ(lua_gettop(m.State()), 2);
  EXPECT_EQ(WithoutLineNumbers(cap.Out()),
            "(N:CallGlobal) Error 2 running lua function 'on_game_start' : undefined global on_game_start\n");
}

TEST_F(LuaMachineTest, TheLookupOfCallGlobalHonoursMetamethodsOfTheGlobals) {
  LuaMachine m;
  ASSERT_TRUE(
      m.DoString("setmetatable(_G, {__index = function(t, k) return function() return k end end})", "meta"));
  std::string result;
  // __index answers with a new function that returns the key it was asked for, so the result
  // proves which name was looked up. A raw lookup would have found nil.
  m.CallGlobal("made_by_index") >> result;
  EXPECT_EQ(result, "made_by_index");
}

// describe returns "type:value" for its arguments, joined by spaces. It counts them with
// select('#', ...), which includes nils, and asks select for the type again because v has become a
// string for tables. foo.wtf serves the lookup inside a table.
const char* const kDescribe =
    "function describe(...)\n"
    "  local parts = {}\n"
    "  for i = 1, select('#', ...) do\n"
    "    local v = select(i, ...)\n"
    "    if type(v) == 'table' then v = '{' .. table.concat(v, ',') .. '}' end\n"
    "    parts[#parts + 1] = type(select(i, ...)) .. ':' .. tostring(v)\n"
    "  end\n"
    "  return table.concat(parts, ' ')\n"
    "end\n"
    "foo = {}\n"
    "function foo.wtf(a, b, c) return c .. (a + b) end\n";

TEST_F(LuaMachineTest, ArgumentsArePushedByTheirKind) {
  Write("init.lua", kDescribe);
  LuaMachine m;
  std::string text = "a literal";
  std::string seen;
  // The C++ type picks the Lua type: integers and floating-point values become numbers, both
  // string forms become strings, and a Vec3 becomes a three-entry array table.
  m.CallGlobal("describe", 7, 2.5f, 0.25, true, text, "c text", math3::Vec3<double>(1, 2, 3)) >> seen;
  EXPECT_EQ(seen,
            "number:7 number:2.5 number:0.25 boolean:true string:a literal string:c text table:{1,2,3}");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST_F(LuaMachineTest, CallLooksTheFunctionUpInTheTableAtTheStackTop) {
  Write("init.lua", kDescribe);
  LuaMachine m;
  std::string seen;
  m.Call("describe", 1, 2.0, std::string("x"), true, false) >> seen;
  // Lua 5.1 has one number type, so 2.0 prints as 2, just like an integer.
  EXPECT_EQ(seen, "number:1 number:2 string:x boolean:true boolean:false");
  {
    LuaTableScope foo(m, "foo", true);
    // The scope put foo on the stack top, so wtf is found there: "wtf call " joined with 1 + 2
    // gives "wtf call 3". The result has been popped, so the height is 3: the two base values and
    // foo.
    m.Call("wtf", 1, 2, "wtf call ") >> seen;
    EXPECT_EQ(lua_gettop(m.State()), 3);
  }
  EXPECT_EQ(seen, "wtf call 3");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

// An operation that must end the process. The log is matched as a pattern anywhere in the output,
// so it holds just the stable part, with the parenthesis escaped.
struct AbortCase {
  const char* name;
  void (*run)(LuaMachine&);
  const char* log;  // a regular expression
};

// No temporary data folder here: the child process of a death test never removes one.
class LuaMachineDebugTest : public ::testing::TestWithParam<AbortCase> {};

TEST_P(LuaMachineDebugTest, ANonZeroDebugSettingAbortsAfterTheLogLine) {
  testsupport::CaptureStreams quiet;  // the missing init.lua
  LuaMachine m;
  quiet.Out();
  // The block runs in a child process, so neither the redirected output nor the debug setting
  // reaches the tests that follow, and no reset is needed.
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the log line goes where the death test looks
        debug.Set(1);
        GetParam().run(m);
      },
      ::testing::KilledBySignal(SIGABRT), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LuaMachineDebugTest,
    ::testing::Values(
        AbortCase{"DoFile", [](LuaMachine& m) { m.DoFile("$$data/none.lua"); },
                  "DoFile\\) Error 6 loading lua file"},
        AbortCase{"DoString", [](LuaMachine& m) { m.DoString("error('x')", "user command"); },
                  "DoString\\) Error 2 running lua string 'user command'"},
        AbortCase{"CallGlobal", [](LuaMachine& m) { m.CallGlobal("missing_hook"); },
                  "CallGlobal\\) Error 2 running lua function 'missing_hook' : attempt to call a nil value"},
        AbortCase{"Call", [](LuaMachine& m) { m.Call("missing_hook", 1); },
                  "Call\\) Error 2 running lua function 'missing_hook'"}),
    luatest::CaseName());

}  // namespace luamachine_test
