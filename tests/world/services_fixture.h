// Shared by the tests of the world's services: a world whose creation hook notes every object made.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scripting/lua/corelua.h"
#include "settings/settings.h"
#include "tests/scripting/lua_fixture.h"
#include "world/gameobjectfactory.h"
#include "world/world.h"

namespace worldtest {

// A 32-bit draw as a number in [0, 1).
inline double Uniform(uint32_t draw) {
  return draw * (1.0 / 4294967296.0);
}

// Every creation hook call lands in the Lua list `created`.
class ServicesTest : public luatest::LuaTest {
 protected:
  static void SetUpTestSuite() { GlobGameObjectFactory()->PropagateInheritance(); }

  ServicesTest() : L(GetCoreLua()->State()) {
    EXPECT_TRUE(
        luatest::RunLua(L, "created = {} function on_object_created(id) table.insert(created, id) end"));
  }
  ~ServicesTest() override {
    luatest::RunLua(L, "on_object_created = nil");
    game_difficulty.ResetToDefault();
  }

  std::string Created() { return luatest::Eval(L, "table.concat(created, ',')"); }
  // The ids of the objects, in the form of Created().
  std::string Ids() {
    std::string out;
    for (const auto& entry : w.objects->objects)
      out += (out.empty() ? "" : ",") + std::to_string(entry.first);
    return out;
  }
  void ClearObjects() {
    w.objects->Clear();
    ASSERT_TRUE(luatest::RunLua(L, "created = {}"));
  }
  // Pushes the value of a Lua expression onto the core state's stack.
  void Push(const std::string& expression) {
    ASSERT_TRUE(luatest::RunLua(L, "pushed = " + expression));
    lua_getglobal(L, "pushed");
  }

  lua_State* L;
  World w;
};

}  // namespace worldtest
