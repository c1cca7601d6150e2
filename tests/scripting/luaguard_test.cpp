/*
 * Calls C functions wrapped in LuaGuarded through pcall and checks that a C++ exception arrives as
 * a Lua error message, while Lua errors and normal results pass through unchanged. A fresh state
 * is opened for each case and closed at its end.
 */
#include "scripting/limits/luaguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/scripting/lua_fixture.h"

namespace {

int Throws(lua_State*) {
  throw std::runtime_error("thrown by C++");
}

// An int has no what() text, so the guard has to supply a fixed message for it.
int ThrowsSomethingElse(lua_State*) {
  throw 42;
}

int RaisesLuaError(lua_State* L) {
  return luaL_error(L, "raised by Lua");
}

int Doubles(lua_State* L) {
  lua_pushnumber(L, 2 * luaL_checknumber(L, 1));
  return 1;
}

struct GuardCase {
  const char* name;
  lua_CFunction guarded;
  const char* result;  // what pcall reports: the error message, or the result
};

class LuaGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LuaGuardTest, NoExceptionReachesLua) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "f", GetParam().guarded);
  // pcall returns a status followed by the message or result, and select(2, ...) drops the status.
  // One comparison thus serves failures and successes: Doubles turns 21 into "42".
  EXPECT_EQ(luatest::Eval(L, "select(2, pcall(f, 21))"), GetParam().result);
  lua_close(L);
}

INSTANTIATE_TEST_SUITE_P(Cases, LuaGuardTest,
                         ::testing::Values(GuardCase{"StdException", LuaGuarded<Throws>, "thrown by C++"},
                                           GuardCase{"OtherException", LuaGuarded<ThrowsSomethingElse>,
                                                     "unknown C++ exception"},
                                           GuardCase{"LuaError", LuaGuarded<RaisesLuaError>, "raised by Lua"},
                                           GuardCase{"Returns", LuaGuarded<Doubles>, "42"}),
                         luatest::CaseName());

}  // namespace
