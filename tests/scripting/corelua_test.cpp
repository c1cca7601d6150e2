#include "scripting/lua/corelua.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/scripting/lua_fixture.h"

namespace {

using luatest::Eval;

class CoreLuaTest : public luatest::LuaTest {};

TEST_F(CoreLuaTest, OneStateBuiltOnFirstAccessAndRebuiltInPlace) {
  // What happens once a process runs in a fresh one (the statement's own), so the test runs again alike.
  EXPECT_EXIT(
      {
        Write("init.lua", "first_build = true");
        CoreLua* lua = GetCoreLua();
        EXPECT_EQ(GetCoreLua(), lua);
        EXPECT_EQ(Eval(lua->State(), "first_build"), "true");
        EXPECT_EQ(lua_gettop(lua->State()), 2);
        ASSERT_TRUE(lua->DoString("level_global = 1", "level"));
        Write("init.lua", "second_build = true");
        lua->Reinit();
        EXPECT_EQ(GetCoreLua(), lua);
        EXPECT_EQ(Eval(lua->State(), "tostring(level_global) .. ' ' .. tostring(second_build)"), "nil true");
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
