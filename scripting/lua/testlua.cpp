// The Lua self-test of "--tests": its output on the log shows what the calls and reads give.
#include "scripting/lua/testlua.h"

#include <string>

#include "scripting/limits/luaprotected.h"
#include "scripting/limits/scriptorigin.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/luatablescope.h"
#include "scripting/lua/scriptlog.h"
#include "utils/log.h"

namespace {

int assigned = 0;

// The two sides of one assignment; the order of their log lines is the order of evaluation.
int& expr1() {
  VLOG("expr1");
  return assigned;
}

int expr2() {
  VLOG("expr2");
  return 1;
}

}  // namespace

void TestLua() {
  expr1() = expr2();
  LuaMachine lua;
  // The field access throws LuaRaised when its Lua work fails.
  try {
    // The user's own file in the working folder, not a level's: it may lie anywhere.
    lua.DoFile("test.lua", ScriptOrigin::ChosenByPlayer);
    // The globals table is the stack top of a built state.
    {
      LuaTableScope foo(lua, "foo", true);
      for (int i = 1; i <= 4; ++i) lua.SetField(i, "bla" + std::to_string(i));
      LuaTableScope bar(lua, "bar", true);
      for (int i = 1; i <= 4; ++i) lua.SetField(i, "bar" + std::to_string(i));
    }
    {
      std::string first, second;
      lua.Call("foofunc", 1, 2.0, std::string(" bla bla bla "), true, false) >> first >> second;
      VLOG("result: '" << first << "', '" << second << "'");
      lua.CallGlobal("foofunc", 1, 2.0, std::string(" bla bla bla "), true, false) >> first >> second;
      VLOG("result: '" << first << "', '" << second << "'");
    }
    {
      LuaTableScope foo(lua, "foo", true);
      lua.Call("wtf", 1.0, 2.0, std::string("wtf call success"));
      VLOG("read test: " << lua.GetString("append"));
    }
    {
      LuaTableScope table(lua, "read_table_test", true);
      const std::string name = lua.GetString("name");
      const double e3 = lua.GetNumber(3), e2 = lua.GetNumber(2), e1 = lua.GetNumber(1);
      VLOG("read test2: " << e1 << " " << e2 << " " << e3 << " " << name);
    }
  } catch (const LuaRaised& raised) {
    LogLuaRaised(__FUNCTION__, raised, "running", "the self-test", lua.State());
  }
}
