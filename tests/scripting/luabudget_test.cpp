// The time and memory limits of a script call.
#include "scripting/luabudget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

class LuaBudgetTest : public testing::Test {
 protected:
  void SetUp() override { Open(16 << 20, 0.2); }
  void TearDown() override { CloseBudgetedState(L); }

  void Open(size_t memory, double seconds) {
    if (L) CloseBudgetedState(L);
    L = NewBudgetedState(memory, seconds);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    GuardProtectedCalls(L);
  }

  // "" when the code ran, else its error.
  std::string Run(const std::string& code) {
    std::string error;
    if (luaL_loadstring(L, code.c_str()) != 0 || BudgetedPcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1);
    lua_settop(L, 0);
    return error;
  }

  lua_State* L = nullptr;
};

// However the script tries to catch the error, the call ends, and the next one gets its own time.
TEST_F(LuaBudgetTest, ACallThatNeverEndsIsStopped) {
  const char* const loops[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "while true do xpcall(function() while true do end end, function(e) return e end) end",
      "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
      "local f = coroutine.wrap(function() while true do pcall(error, 'x') end end) f()",
  };
  for (const char* code : loops) {
    // coroutine.wrap puts its position before the text.
    EXPECT_THAT(Run(code), testing::EndsWith("script ran longer than 0.2 seconds")) << code;
    EXPECT_EQ(Run("return 0"), "");
  }
  EXPECT_EQ(Run("while true do end"), "script ran longer than 0.2 seconds");
  EXPECT_EQ(Run("local n = 0 for i = 1, 1000 do n = n + i end assert(n == 500500)"), "");
}

TEST_F(LuaBudgetTest, MemoryBeyondTheLimitIsALuaError) {
  Open(4 << 20, 600);
  EXPECT_EQ(Run("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end"), "not enough memory");
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(Run("local t = {} for i = 1, 1000 do t[i] = string.rep('y', 100) .. i end assert(#t == 1000)"),
            "");
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), 16 << 10);
}

// Calls into a state made otherwise have no limits to keep.
TEST(LuaBudget, OtherStatesCallPlainly) {
  lua_State* L = luaL_newstate();
  luaL_loadstring(L, "return 1 + 1");
  EXPECT_EQ(BudgetedPcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_close(L);
}

}  // namespace
