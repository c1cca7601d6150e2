/*
 * Runs Lua functions through a caller object that gathers arguments with << and makes the call in
 * its destructor. The fixture's init.lua defines recorders that leave their arguments in the
 * globals seen and box_seen, and the tests read these back with Eval. Stack heights are compared
 * with 2, the number of values a built LuaMachine keeps on its stack.
 */
#include "scripting/lua/luafunctioncaller.h"

#include <gtest/gtest.h>

#include "scripting/lua/luamachine.h"
#include "scripting/lua/luatablescope.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

using luatest::Eval;
using luatest::RunLua;
using luatest::WithoutLineNumbers;

class LuaFunctionCallerTest : public luatest::LuaTest {
 protected:
  LuaFunctionCallerTest() {
    Write("init.lua",
          "function record(...) seen = table.concat({...}, ',') return 'ignored' end\n"
          "box = {}\n"
          "function box.record(...) box_seen = table.concat({...}, ',') end\n"
          "function fails(a) error('failed with ' .. a) end\n");
  }
};

TEST_F(LuaFunctionCallerTest, CallsWithTheNumbersWhenItGoesOutOfScope) {
  LuaMachine m;
  {
    LuaFunctionCaller call(m.State(), "record");
    call << 1.5 << -2;
    // Still nil, because the call waits for the closing brace that destroys the object.
    EXPECT_EQ(Eval(m.State(), "seen"), "nil");
  }
  EXPECT_EQ(Eval(m.State(), "seen"), "1.5,-2");
  // A temporary dies at the end of its statement, so record runs at once with no arguments and
  // seen becomes an empty string.
  LuaFunctionCaller(m.State(), "record");
  EXPECT_EQ(Eval(m.State(), "seen"), "");
  EXPECT_EQ(lua_gettop(m.State()), 2);
}

TEST_F(LuaFunctionCallerTest, LooksTheFunctionUpInTheTableAtTheStackTop) {
  LuaMachine m;
  {
    LuaTableScope box(m, "box", false);
    // The open scope has box on the stack top, so the name resolves to box.record and the global
    // record stays uncalled.
    LuaFunctionCaller(m.State(), "record") << 3;
    EXPECT_EQ(lua_gettop(m.State()), 3);
  }
  EXPECT_EQ(Eval(m.State(), "box_seen"), "3");
  EXPECT_EQ(Eval(m.State(), "seen"), "nil");
}

// The debug setting is global. Resetting it in a destructor also covers the early return of a
// failed ASSERT_TRUE, so later tests start from 0.
struct RestoreDebug {
  ~RestoreDebug() { debug.Set(0); }
};

TEST_F(LuaFunctionCallerTest, ErrorsAreLoggedAndNeverAbort) {
  LuaMachine m;
  RestoreDebug restore;
  // With this setting LuaMachine's own calls abort on an error; calls made through the caller
  // object must still only log.
  debug.Set(1);
  testsupport::CaptureStreams cap;
  LuaFunctionCaller(m.State(), "fails") << 2;
  LuaFunctionCaller(m.State(), "on_pre_draw") << 0.5 << 1;
  ASSERT_TRUE(
      RunLua(m.State(), "setmetatable(_G, {__index = function(t, k) error('no global ' .. k, 0) end})"));
  // Here the lookup itself raises, through __index. Level 0 in error() adds no position, so the
  // log shows the bare message.
  LuaFunctionCaller(m.State(), "on_screen_frame");
  EXPECT_EQ(lua_gettop(m.State()), 2);
  EXPECT_EQ(
      WithoutLineNumbers(cap.Out()),
      "(N:~LuaFunctionCaller) Error 2 running lua function 'fails' : " + Data() +
          "/init.lua:4: failed with 2\n"
          "(N:~LuaFunctionCaller) Error 2 running lua function 'on_pre_draw' : attempt to call a nil value\n"
          "(N:~LuaFunctionCaller) Error 2 running lua function 'on_screen_frame' : no global "
          "on_screen_frame\n");
}

}  // namespace
