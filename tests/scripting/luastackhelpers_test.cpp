/*
 * Moves number triples between C++ and Lua tables and converts Lua numbers to int, checking values
 * and stack heights. These tests use a bare state without a LuaMachine, so their stacks start
 * empty.
 */
#include "scripting/lua/luastackhelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <lua.hpp>

#include "tests/scripting/lua_fixture.h"

namespace {

using luatest::Eval;

class LuaStackHelpersTest : public ::testing::Test {
 protected:
  ~LuaStackHelpersTest() override { lua_close(L); }
  lua_State* L = luaL_newstate();
};

TEST_F(LuaStackHelpersTest, PushedTriplesAreArrayTables) {
  luaL_openlibs(L);
  LuaPushFloat3(L, 1.5f, -2, 3);
  lua_setglobal(L, "f");
  LuaPushDouble3(L, 0.125, 4, -5);
  lua_setglobal(L, "d");
  EXPECT_EQ(Eval(L, "table.concat(f, ',') .. ' ' .. #f"), "1.5,-2,3 3");
  EXPECT_EQ(Eval(L, "table.concat(d, ',')"), "0.125,4,-5");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackHelpersTest, ANegativeIndexCountsFromTheTopBeforeAnythingIsPushed) {
  LuaPushFloat3(L, 7, 8, 9);
  lua_pushnil(L);
  float x = -1, y = -1, z = -1;
  // The table lies at -2, under the nil. Entries pushed while reading would shift what -2 refers
  // to, so the index must be resolved first.
  LuaReadFloat3(L, -2, x, y, z);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(z, 9);
  EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(LuaStackHelpersTest, MissingEntriesReadAsZeroOrKeepTheTarget) {
  luaL_openlibs(L);
  ASSERT_EQ(luaL_dostring(L, "return {1, nil, 3}"), 0);
  float x = -1, y = -1, z = -1;
  LuaReadFloat3(L, 1, x, y, z);
  // The plain reader turns the hole into 0, while the optional reader below leaves y at -1.
  EXPECT_EQ(y, 0);
  lua_newtable(L);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, "v");
  x = y = z = -1;
  LuaReadOptionalVec3(L, "v", x, y, z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(z, 3);
  EXPECT_EQ(lua_gettop(L), 2);
}

TEST(LuaNumberToInt, TruncatesTowardZeroAndSaturates) {
  struct Case {
    double in;
    int out;
  };
  // 1e300 and NaN don't fit an int, and casting them directly is undefined behaviour in C++, so
  // they need handling beforehand. Truncation and saturation agree on INT_MAX for 2147483647.5.
  for (const Case& c : {Case{3.9, 3}, Case{-3.9, -3}, Case{0.0, 0}, Case{1e300, INT_MAX},
                        Case{-1e300, INT_MIN}, Case{2147483647.5, INT_MAX}, Case{std::nan(""), 0}}) {
    EXPECT_EQ(LuaNumberToInt(c.in), c.out) << c.in;
  }
}

}  // namespace
