// Shared by the object tests: a bare Lua state to build tables in, and the registry's start-up step.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/lua/luamachine.h"
#include "tests/scripting/lua_fixture.h"
#include "world/gameobject.h"

namespace worldtest {

class LuaTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GlobGameObjectFactory()->PropagateInheritance(); }

  LuaTableTest() : L(luaL_newstate()), m(L) { luaL_openlibs(L); }
  ~LuaTableTest() override { lua_close(L); }

  // Pushes the value of a Lua expression (a table, normally) as the stack top.
  void Push(const std::string& expression) {
    ASSERT_TRUE(luatest::RunLua(L, "pushed = " + expression));
    lua_getglobal(L, "pushed");
  }
  std::string Eval(const std::string& expression) { return luatest::Eval(L, expression); }

  // Creates an object from the script table's text and reads one member back as a script sees it, a
  // table member as its values joined by ",".
  std::string CreateAndRead(const std::string& table, const std::string& member) {
    Push(table);
    PGameObject object = GlobGameObjectFactory()->NewFromLua(&m);
    lua_pop(L, 1);
    if (!object) return "<no object>";
    Push("{" + member + " = 'unset'}");
    EXPECT_TRUE(object->GetDataMembers(&m));
    lua_setglobal(L, "got");
    const std::string v = "got." + member;
    return Eval("type(" + v + ") == 'table' and table.concat(" + v + ", ',') or " + v);
  }

  lua_State* L;
  LuaMachine m;
};

}  // namespace worldtest
