// The time and memory limits of a script call.
#include "scripting/limits/timeandmemory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/scriptwatchdog.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

class TimeAndMemoryTest : public testing::Test {
 protected:
  void SetUp() override { Open(16 << 20, 0.2); }
  void TearDown() override {
    CloseBudgetedState(L);
    EndScriptFrame();
  }

  void Open(size_t memory, double seconds) {
    if (L) CloseBudgetedState(L);
    L = NewBudgetedState(memory, seconds);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    BoundLibraryCalls(L);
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
TEST_F(TimeAndMemoryTest, ACallThatNeverEndsIsStopped) {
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
TEST_F(TimeAndMemoryTest, AStoppedCallsGarbageIsCollectedWhenItReturns) {
  lua_gc(L, LUA_GCCOLLECT, 0);
  const int before = lua_gc(L, LUA_GCCOUNT, 0);
  EXPECT_EQ(Run("local keep = {} for i = 1, 8 do keep[i] = string.rep('x', 2^20) end keep = nil "
                "while true do end"),
            "script ran longer than 0.2 seconds");
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), before + 1024);
}

TEST_F(TimeAndMemoryTest, MemoryBeyondTheLimitIsALuaError) {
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
TEST_F(TimeAndMemoryTest, ARefusedChargeKeepsItsMessageAtTheLimit) {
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
TEST_F(TimeAndMemoryTest, TheLimitCountsTheCallsOwnWork) {
  lua_register(L, "wait", WaitInC);
  lua_register(L, "spin", SpinInC);
  EXPECT_EQ(Run("wait(0.5)"), "");
  EXPECT_EQ(Run("spin(5)"), "script ran longer than 0.2 seconds");
  EXPECT_EQ(Run("wait(0.1) spin(0.05) wait(0.1) spin(0.05)"), "");
  EXPECT_EQ(Run("wait(0.2 * " + std::to_string(kWallFactor) + " + 0.5)"),
            "script ran longer than 0.2 seconds");
}

// Uses its argument's seconds of the thread's CPU time, looking at the time limit as C loops do.
int BurnInC(lua_State* L) {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  const double end = now.tv_sec + now.tv_nsec * 1e-9 + luaL_checknumber(L, 1);
  do {
    CheckScriptTime(L);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  } while (now.tv_sec + now.tv_nsec * 1e-9 < end);
  return 0;
}

// The statuses of count outermost calls of the code in one frame, one letter each: "r" ran, "t" ended
// with the time-limit error, "s" skipped with it; and what the frame's end logged.
struct FrameRun {
  std::string calls;
  std::string log;
};

FrameRun RunFrame(lua_State* L, const std::string& code, int count, const char* message) {
  FrameRun run;
  testsupport::CaptureStreams capture;
  BeginScriptFrame();
  for (int i = 0; i < count; ++i) {
    luaL_loadstring(L, code.c_str());
    const int status = BudgetedPcall(L, 0, 0, 0, "on_frame");
    if (status != 0 && lua_tostring(L, -1) != std::string(message)) run.calls += "?";
    run.calls += status == 0 ? "r" : status == kScriptCallSkipped ? "s" : status == LUA_ERRRUN ? "t" : "?";
    lua_settop(L, 0);
  }
  EndScriptFrame();
  run.log = luatest::WithoutLineNumbers(capture.Out());
  return run;
}

// In a frame the outermost calls share one limit of CPU time and one of wall time: the call that
// passes what is left ends with the time-limit error, the frame's further calls are skipped and so are
// all of the next frame's, in which the game answers its player; each frame's end logs how many. The
// frame after has its limit again; outside the frames each call has its own.
TEST_F(TimeAndMemoryTest, TheCallsOfAFrameShareItsLimit) {
  lua_register(L, "wait", WaitInC);
  lua_register(L, "burn", BurnInC);
  const char kTimeUp[] = "script ran longer than 0.2 seconds";
  // Each call 0.09 s of CPU time: two run, the third passes the 0.2 s. The watchdog looks at the clock
  // each 10 ms tick, later on a busy machine: the third call would end 0.07 s past the limit.
  const FrameRun burns = RunFrame(L, "burn(0.09)", 20, kTimeUp);
  EXPECT_EQ(burns.calls, "rrt" + std::string(17, 's'));
  EXPECT_EQ(burns.log,
            "(N:ScriptFrame) 17 script calls skipped: a frame's scripts ran longer than 0.2 seconds\n");
  const FrameRun rest = RunFrame(L, "return 0", 3, kTimeUp);
  EXPECT_EQ(rest.calls, "sss");
  EXPECT_EQ(rest.log,
            "(N:ScriptFrame) 3 script calls skipped: a frame's scripts ran longer than 0.2 seconds\n");
  EXPECT_EQ(RunFrame(L, "return 0", 3, "").calls, "rrr");
  EXPECT_EQ(RunFrame(L, "while true do end", 19, kTimeUp).calls, "t" + std::string(18, 's'));
  EXPECT_EQ(RunFrame(L, "return 0", 1, kTimeUp).calls, "s");
  // Waits share the frame's 12 x 0.05 s on the wall clock.
  Open(16 << 20, 0.05);
  lua_register(L, "wait", WaitInC);
  EXPECT_EQ(RunFrame(L, "wait(0.25)", 5, "script ran longer than 0.05 seconds").calls, "rrtss");
  // Outside the frames each call has its own time.
  EXPECT_EQ(Run("wait(0.25) wait(0.25)"), "");
  EXPECT_EQ(Run("wait(0.25) wait(0.25)"), "");
  EXPECT_EQ(Run("while true do end"), "script ran longer than 0.05 seconds");
  EXPECT_EQ(Run("while true do end"), "script ran longer than 0.05 seconds");
}

// The skipped calls of a frame whose time ran out and of the next are logged in one line as that next
// frame ends.
TEST_F(TimeAndMemoryTest, TheSkippedCallsAreLoggedOnceTheFrameAfterEnds) {
  testsupport::CaptureStreams capture;
  for (int frame = 0; frame < 3; ++frame) {
    BeginScriptFrame();
    for (const char* code : {"while true do end", "return 0", "return 0"}) {
      ASSERT_EQ(luaL_loadstring(L, code), 0);
      BudgetedPcall(L, 0, 0, 0);
      lua_settop(L, 0);
    }
  }
  EndScriptFrame();
  // Two skipped in the first frame, three in the second; the third's first call runs, the other two
  // are skipped.
  EXPECT_EQ(luatest::WithoutLineNumbers(capture.Out()),
            "(N:ScriptFrame) 5 script calls skipped: a frame's scripts ran longer than 0.2 seconds\n"
            "(N:ScriptFrame) 2 script calls skipped: a frame's scripts ran longer than 0.2 seconds\n");
}

// A state built in a frame (a level entered after the last one's hooks used the frame) has the frame's
// whole limit for itself.
TEST_F(TimeAndMemoryTest, AStateBuiltInAFrameHasItsOwnLimit) {
  BeginScriptFrame();
  ASSERT_EQ(luaL_loadstring(L, "while true do end"), 0);
  EXPECT_EQ(BudgetedPcall(L, 0, 0, 0), LUA_ERRRUN);
  ASSERT_EQ(luaL_loadstring(L, "return 0"), 0);
  EXPECT_EQ(BudgetedPcall(L, 0, 0, 0), kScriptCallSkipped);
  lua_settop(L, 0);
  Open(16 << 20, 0.2);
  EXPECT_EQ(Run("x = 1"), "");
  testsupport::CaptureStreams quiet;
  EndScriptFrame();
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
TEST_F(TimeAndMemoryTest, ACallThatCannotBeStoppedMeetsTheBackstop) {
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

// Whether the running thread has a hook (but the one a ThreadSanitizer build keeps): none while the
// call's time remains.
int Hooked(lua_State* L) {
  lua_pushboolean(L, lua_gethook(L) != nullptr && lua_gethookcount(L) != kSignalHookCount);
  return 1;
}

// No hook is set while a call's time remains, in the thread it began on or in a coroutine it runs, and
// none is left on the state once a stopped call returned.
TEST_F(TimeAndMemoryTest, NoHookIsSetWhileTheTimeRemains) {
  lua_register(L, "hooked", Hooked);
  EXPECT_EQ(Run("assert(not hooked())"), "");
  EXPECT_EQ(Run("assert(coroutine.wrap(function() return not hooked() end)())"), "");
  EXPECT_EQ(Run("while true do end"), "script ran longer than 0.2 seconds");
  EXPECT_EQ(lua_gethook(L), nullptr);
  EXPECT_EQ(Run("assert(not hooked())"), "");
}

// Sends the watchdog's hurrying signal to a thread after a while.
void SignalLater(pthread_t thread, double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  pthread_kill(thread, SIGUSR1);
}

// The watchdog's signal to hurry a call is harmless when it comes late: between two calls, or while the
// call runs C code with its time remaining; the calls give their results, and no hook is left on.
TEST_F(TimeAndMemoryTest, ALateSignalIsHarmless) {
  lua_register(L, "wait", WaitInC);
  lua_register(L, "hooked", Hooked);
  ASSERT_EQ(Run("return 0"), "");
  pthread_kill(pthread_self(), SIGUSR1);
  EXPECT_EQ(Run("local n = 0 for i = 1, 100000 do n = n + i end assert(n == 5000050000)"), "");
  EXPECT_EQ(lua_gethook(L), nullptr);
  std::thread signal(SignalLater, pthread_self(), 0.05);
  EXPECT_EQ(Run("wait(0.2) local n = 0 for i = 1, 100000 do n = n + i end assert(n == 5000050000) "
                "assert(not hooked())"),
            "");
  signal.join();
  // A thread that never ran a call.
  std::thread idle([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
  pthread_kill(idle.native_handle(), SIGUSR1);
  idle.join();
  EXPECT_EQ(Run("return 0"), "");
}

// The CPU time the calling thread used so far, in seconds.
double CallerCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Goes on after the time is up, as a C function that looks at the flag only now and then does (its
// allocation refused and caught), then resumes the coroutine at 1.
int ResumeAfterTheTime(lua_State* L) {
  const lua_CFunction allocate = [](lua_State* T) {
    lua_newuserdata(T, 64);
    return 0;
  };
  while (lua_cpcall(L, allocate, nullptr) == 0) {
  }
  lua_getglobal(L, "coroutine");
  lua_getfield(L, -1, "resume");
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

// A coroutine made while the call had time and resumed once it ran out ends at its first instruction,
// not after its loop.
TEST_F(TimeAndMemoryTest, ACoroutineResumedAfterTheTimeRanOutEndsAtOnce) {
  lua_register(L, "resume_after_the_time", ResumeAfterTheTime);
  const double start = CallerCpuSeconds();
  EXPECT_EQ(Run("resume_after_the_time(coroutine.create(function() for i = 1, 3e8 do end end))"),
            "script ran longer than 0.2 seconds");
  EXPECT_LT(CallerCpuSeconds() - start, 0.2 * (1 + kGraceFactor));
}

// Calls into a state made otherwise have no limits to keep.
TEST(TimeAndMemory, OtherStatesCallPlainly) {
  lua_State* L = luaL_newstate();
  luaL_loadstring(L, "return 1 + 1");
  EXPECT_EQ(BudgetedPcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_close(L);
}

}  // namespace
