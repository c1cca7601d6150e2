// The time and memory limits of a script call.
#include "scripting/limits/timeandmemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "scripting/limits/scriptwatchdog.h"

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
      "while true do load(function() while true do end end) end",
      "local f = coroutine.wrap(function() while true do pcall(error, 'x') end end) f()",
      // A message handler runs under the limit too, whatever error it handles.
      "xpcall(function() while true do end end, function() while true do end end)",
      "while true do xpcall(function() while true do end end, function() while true do end end) end",
      "xpcall(function() error('x') end, function() while true do end end)",
      "while true do pcall(pcall, function() while true do end end) end",
      "while true do coroutine.wrap(function() xpcall(function() while true do end end, "
      "function() while true do end end) end)() end",
      "local co = coroutine.create(function() while true do pcall(coroutine.yield) end end) "
      "while true do coroutine.resume(co) end",
  };
  for (const char* code : loops) {
    // coroutine.wrap puts its position before the text.
    EXPECT_THAT(Run(code), testing::EndsWith("script ran longer than 0.2 seconds")) << code;
    EXPECT_EQ(Run("return 0"), "");
  }
  EXPECT_EQ(Run("while true do end"), "script ran longer than 0.2 seconds");
  EXPECT_EQ(Run("local n = 0 for i = 1, 1000 do n = n + i end assert(n == 500500)"), "");
}

// A stopped call's garbage is collected as it returns, outside any call's time: the next call does
// not pay for freeing it.
TEST_F(LuaBudgetTest, AStoppedCallsGarbageIsCollectedWhenItReturns) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  const int before = lua_gc(L, LUA_GCCOUNT, 0);
  EXPECT_EQ(Run("local keep = {} for i = 1, 8 do keep[i] = string.rep('x', 2^20) end keep = nil "
                "while true do end"),
            "script ran longer than 0.2 seconds");
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), before + 1024);
}

TEST_F(LuaBudgetTest, MemoryBeyondTheLimitIsALuaError) {
  Open(4 << 20, 600);
  EXPECT_EQ(Run("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end"), "not enough memory");
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(Run("local t = {} for i = 1, 1000 do t[i] = string.rep('y', 100) .. i end assert(#t == 1000)"),
            "");
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), 16 << 10);
}

const char kRefusal[] =
    "refused, with a long text to make: ................................................................."
    "...................................................................................................";

// Charges its argument's bytes, or raises kRefusal as the bindings raise their refusals.
int ChargeOrRefuse(lua_State* L) {
  if (!ChargeScriptMemory(L, static_cast<size_t>(luaL_checknumber(L, 1)))) return luaL_error(L, kRefusal);
  return 0;
}

// At the limit a refused charge still raises its own message, not "not enough memory"; the room made
// for it stays small however often a script is refused.
TEST_F(LuaBudgetTest, ARefusedChargeKeepsItsMessageAtTheLimit) {
  Open(4 << 20, 600);
  lua_register(L, "charge", ChargeOrRefuse);
  ASSERT_EQ(Run("message = false"), "");
  ASSERT_EQ(luaL_loadstring(L, "local ok, e = pcall(charge, 1) message = e"), 0);
  ASSERT_EQ(luaL_loadstring(L, "for i = 1, 50 do pcall(charge, 1) end big = string.rep('x', 2000)"), 0);
  // Every byte counted, with the collector stopped so that nothing frees room behind the test.
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCSTOP, 0);
  for (size_t b = size_t{4} << 20; b > 0; b >>= 1) {
    while (ChargeScriptMemory(L, b)) {
    }
  }
  lua_pushvalue(L, 1);
  ASSERT_EQ(BudgetedPcall(L, 0, 0, 0), 0);
  lua_getglobal(L, "message");
  EXPECT_STREQ(lua_tostring(L, -1), kRefusal);
  lua_settop(L, 2);
  ASSERT_NE(BudgetedPcall(L, 0, 0, 0), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  lua_settop(L, 0);
  lua_gc(L, LUA_GCRESTART, 0);
}

// Sleeps for its argument's seconds: a call that waits and uses no CPU time.
int WaitInC(lua_State* L) {
  std::this_thread::sleep_for(std::chrono::duration<double>(luaL_checknumber(L, 1)));
  return 0;
}

// Spins for its argument's seconds of wall time, looking at the time limit as C loops do.
int SpinInC(lua_State* L) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(luaL_checknumber(L, 1));
  while (std::chrono::steady_clock::now() < end) CheckScriptTime(L);
  return 0;
}

// The limit counts the CPU time of the thread that runs the call: waiting costs it nothing, until a
// call has waited kWallFactor times its limit.
TEST_F(LuaBudgetTest, TheLimitCountsTheCallsOwnWork) {
  lua_register(L, "wait", WaitInC);
  lua_register(L, "spin", SpinInC);
  EXPECT_EQ(Run("wait(0.5)"), "");
  EXPECT_EQ(Run("spin(5)"), "script ran longer than 0.2 seconds");
  EXPECT_EQ(Run("wait(0.1) spin(0.05) wait(0.1) spin(0.05)"), "");
  EXPECT_EQ(Run("wait(0.2 * " + std::to_string(kWallFactor) + " + 0.5)"),
            "script ran longer than 0.2 seconds");
}

std::atomic<bool> backstopped{false};
std::atomic<int> spins{0};
std::string backstop_call;
int spins_while_stopping = 0;

// A C loop that looks at nothing: only the backstop sees it, and lets it go.
int UnstoppableLoop(lua_State*) {
  while (!backstopped.load()) spins.fetch_add(1);
  return 0;
}

void RecordTheBackstop(const char* what) {
  backstop_call = what;
  const int before = spins.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  spins_while_stopping = spins.load() - before;
  backstopped.store(true);
}

// A call that goes on after it was told to stop meets the backstop, with its thread parked meanwhile.
TEST_F(LuaBudgetTest, ACallThatCannotBeStoppedMeetsTheBackstop) {
  backstopped.store(false);
  spins.store(0);
  backstop_call.clear();
  spins_while_stopping = -1;
  SetScriptBackstop(RecordTheBackstop, 3);
  lua_register(L, "unstoppable", UnstoppableLoop);
  ASSERT_EQ(luaL_loadstring(L, "unstoppable()"), 0);
  EXPECT_EQ(BudgetedPcall(L, 0, 0, 0, "on_frame"), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "script ran longer than 0.2 seconds");
  lua_settop(L, 0);
  SetScriptBackstop(nullptr, 1);
  EXPECT_TRUE(backstopped.load());
  EXPECT_EQ(backstop_call, "on_frame");
  EXPECT_EQ(spins_while_stopping, 0);
  EXPECT_EQ(Run("return 0"), "");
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
