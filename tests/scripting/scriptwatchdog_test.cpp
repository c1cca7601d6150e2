// The watchdog's look at the program's frames: a frame that ran script work and then runs far past its
// scripts' time, for whatever holds it, meets the backstop; a frame with no script work, a wait the
// player holds (a modal dialog) and the frames' end do not.
#include "scripting/limits/scriptwatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <lua.hpp>
#include <string>
#include <thread>

#include "scripting/limits/timeandmemory.h"
#include "tests/support/capture.h"

namespace scriptwatchdog_test {

constexpr double kSeconds = 0.05;

static std::atomic<int> backstops{0};
static std::string backstop_call;

static void RecordTheBackstop(const char* what) {
  backstop_call = what;
  backstops.fetch_add(1);
}

// Waits on the wall clock for its seconds (a signal that parks the thread meanwhile lengthens no wait).
static void Hold(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Holds until the backstop came or the seconds passed.
static void HoldForTheBackstop(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (backstops.load() == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class FrameWatchTest : public testing::Test {
 public:
  // An outermost call of the code named on_screen_frame; its status.
  int Call(const char* code) {
    luaL_loadstring(L, code);
    const int status = BudgetedPcall(L, 0, 0, 0, "on_screen_frame");
    lua_settop(L, 0);
    return status;
  }

 protected:
  void SetUp() override {
    L = NewBudgetedState(16 << 20, kSeconds);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    backstops.store(0);
    backstop_call.clear();
    SetScriptBackstop(RecordTheBackstop, 3);
  }
  void TearDown() override {
    SetScriptBackstop(nullptr, 1);
    testsupport::CaptureStreams quiet;
    EndScriptFrame();
    CloseBudgetedState(L);
  }

  lua_State* L = nullptr;
};

// The bound after the frame's first call: kFrameFactor times the limit, 0.7 s here.
TEST_F(FrameWatchTest, AFrameHeldPastItsBoundAfterAScriptCallMeetsTheBackstop) {
  BeginScriptFrame();
  ASSERT_EQ(Call("x = 1"), 0);
  // The program's own work after the call: the drawing it queued, the driver.
  HoldForTheBackstop(10);
  EXPECT_EQ(backstops.load(), 1);
  EXPECT_EQ(backstop_call, "on_screen_frame");
}

// Once the frame's scripts used their time, the frame ends within the grace (0.1 s here) or meets the
// backstop.
TEST_F(FrameWatchTest, AFrameHeldAfterItsScriptsTimeRanOutMeetsTheBackstopSooner) {
  BeginScriptFrame();
  ASSERT_EQ(Call("while true do end"), LUA_ERRRUN);
  const auto ran_out = std::chrono::steady_clock::now();
  HoldForTheBackstop(10);
  EXPECT_EQ(backstops.load(), 1);
  EXPECT_EQ(backstop_call, "on_screen_frame");
  // Well before the 0.7 s bound of a frame whose scripts had time left.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - ran_out).count(),
            kFrameFactor * kSeconds);
}

struct QuietCase {
  const char* name;
  void (*frame)(FrameWatchTest& test);
};

class QuietFrameTest : public FrameWatchTest, public testing::WithParamInterface<QuietCase> {};

// Frames that are long for the program's own reasons, each held well past the bound of 0.7 s.
TEST_P(QuietFrameTest, MeetsNoBackstop) {
  GetParam().frame(*this);
  // The watchdog's next looks, with no frame open.
  EndScriptFrame();
  Hold(0.1);
  EXPECT_EQ(backstops.load(), 0) << backstop_call;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QuietFrameTest,
    testing::Values(
        // Loading, building, the first frame: no script ran in it.
        QuietCase{"NoScriptWork",
                  [](FrameWatchTest&) {
                    BeginScriptFrame();
                    Hold(1.5);
                  }},
        // A modal file dialog the player keeps open.
        QuietCase{"APausedWait",
                  [](FrameWatchTest& test) {
                    BeginScriptFrame();
                    test.Call("x = 1");
                    FrameWatchPause dialog;
                    Hold(1.5);
                  }},
        // The same length in frames, each shorter than the bound.
        QuietCase{"ManyFrames",
                  [](FrameWatchTest& test) {
                    for (int i = 0; i < 6; ++i) {
                      BeginScriptFrame();
                      test.Call("x = 1");
                      Hold(0.25);
                    }
                  }},
        // The shut-down after the last frame.
        QuietCase{"AfterTheFrames",
                  [](FrameWatchTest& test) {
                    BeginScriptFrame();
                    test.Call("x = 1");
                    EndScriptFrame();
                    Hold(1.5);
                  }},
        // A state built after the last one's scripts used the frame's time (a level entered) has time
        // of its own: its call clears the grace after that time ran out (0.2 s at a limit of 0.1 s), and
        // the frame is held past that grace but within the bound after its first call (1.4 s).
        QuietCase{"AStateBuiltAfterTheTimeRanOut",
                  [](FrameWatchTest&) {
                    lua_State* level = NewBudgetedState(16 << 20, 0.1);
                    lua_State* next = NewBudgetedState(16 << 20, 0.1);
                    BeginScriptFrame();
                    luaL_loadstring(level, "while true do end");
                    BudgetedPcall(level, 0, 0, 0);
                    luaL_loadstring(next, "x = 1");
                    BudgetedPcall(next, 0, 0, 0);
                    Hold(0.6);
                    CloseBudgetedState(next);
                    CloseBudgetedState(level);
                  }}),
    [](const testing::TestParamInfo<QuietCase>& p) { return std::string(p.param.name); });

}  // namespace scriptwatchdog_test
