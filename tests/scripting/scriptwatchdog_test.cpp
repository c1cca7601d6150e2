// The watchdog's backstop side: its signals act only when the watchdog sent them, its handlers keep
// errno, and the backstop runs only once the thread of the call is parked. And its look at the program's
// frames: a frame that ran script work and then runs far past its scripts' time, for whatever holds it,
// meets the backstop; a frame with no script work, a wait the player holds (a modal dialog) and the
// frames' end do not.
#include "scripting/limits/scriptwatchdog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <lua.hpp>
#include <string>
#include <thread>

#include "scripting/limits/timeandmemory.h"
#include "tests/support/capture.h"

namespace scriptwatchdog_test {

// The signal to a thread of this process as another program sends it: kill (SI_USER, which only the thread
// itself may forge) or sigqueue (SI_QUEUE) with a value of its own.
static void SendFromOutside(pid_t thread, int signal_number, int code = SI_QUEUE) {
  siginfo_t info{};
  info.si_signo = signal_number;
  info.si_code = code;
  info.si_pid = getppid();
  info.si_uid = getuid();
  info.si_value.sival_ptr = &info;
  ASSERT_EQ(syscall(SYS_rt_tgsigqueueinfo, getpid(), thread, signal_number, &info), 0);
}

static pid_t ThreadId() {
  return static_cast<pid_t>(syscall(SYS_gettid));
}

class ScriptWatchdogTest : public testing::Test {
 protected:
  void SetUp() override {
    L = NewBudgetedState(16 << 20, 0.2);
    ASSERT_NE(L, nullptr);
  }
  void TearDown() override {
    SetScriptBackstop(nullptr, 1);
    CloseBudgetedState(L);
  }

  // The status of a budgeted call of the C function.
  int Call(lua_CFunction function) {
    lua_pushcfunction(L, function);
    const int status = BudgetedPcall(L, 0, 0, 0, "a test call");
    lua_settop(L, 0);
    return status;
  }

  lua_State* L = nullptr;
};

// Whether a call has a hook (but the one a ThreadSanitizer build keeps) right after a SIGUSR1 from
// outside reached its thread.
static int hooked_after_signal = -1;

static int SignalledFromOutside(lua_State* L) {
  SendFromOutside(ThreadId(), SIGUSR1, SI_USER);
  hooked_after_signal = lua_gethookmask(L) != 0 && lua_gethookcount(L) != kSignalHookCount;
  return 0;
}

// A SIGUSR1 that the watchdog did not send sets no hook on the running call, whose time remains.
TEST_F(ScriptWatchdogTest, ASignalFromOutsideHurriesNothing) {
  EXPECT_EQ(Call(SignalledFromOutside), 0);
  EXPECT_EQ(hooked_after_signal, 0);
}

// The parked call and a thread beside it, while the backstop works.
std::atomic<bool> loop_released{false};
std::atomic<pid_t> call_thread{0};
std::atomic<pid_t> other_thread{0};
std::atomic<int> other_turns{0};
std::atomic<bool> other_ran_while_stopping{false};
std::atomic<int> errno_after_park{0};

// Sets errno, loops without looking at any limit until the backstop lets it go, and keeps errno as it
// found it then.
static int UnstoppableWithErrno(lua_State*) {
  call_thread.store(ThreadId());
  errno = E2BIG;
  while (!loop_released.load()) {
  }
  errno_after_park.store(errno);
  return 0;
}

// With the call's thread parked: a SIGUSR2 from outside to the other thread, which must go on, and a
// SIGUSR1 from outside to the parked thread, which wakes its wait early.
static void SignalWhileParked(const char*) {
  const int turns = other_turns.load();
  SendFromOutside(other_thread.load(), SIGUSR2);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (other_turns.load() == turns && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  other_ran_while_stopping.store(other_turns.load() != turns);
  SendFromOutside(call_thread.load(), SIGUSR1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  loop_released.store(true);
}

TEST_F(ScriptWatchdogTest, WhileTheBackstopWorksSignalsFromOutsideParkNothingAndErrnoIsKept) {
  loop_released.store(false);
  other_ran_while_stopping.store(false);
  std::atomic<bool> done{false};
  std::thread other([&done] {
    other_thread.store(ThreadId());
    while (!done.load()) {
      other_turns.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (other_thread.load() == 0) std::this_thread::yield();
  SetScriptBackstop(SignalWhileParked, 3);
  EXPECT_EQ(Call(UnstoppableWithErrno), LUA_ERRRUN);
  done.store(true);
  other.join();
  other_thread.store(0);
  EXPECT_TRUE(other_ran_while_stopping.load());
  EXPECT_EQ(errno_after_park.load(), E2BIG);
}

static void EndsWithSeven(const char*) {
  _exit(7);
}

std::atomic<uint64_t> turns{0};

// A C loop that looks at no limit (its atomic counter lets ThreadSanitizer hand signals in).
static int Unstoppable(lua_State*) {
  for (;;) turns.fetch_add(1);
}

// A thread that never parks (here it blocks the signal) never meets the backstop: the process ends with
// the backstop's status after kBackstopFinalSeconds, without it.
TEST_F(ScriptWatchdogTest, NoBackstopRunsBeforeTheThreadIsParked) {
  EXPECT_EXIT(
      {
        SetScriptBackstop(EndsWithSeven, 3);
        sigset_t park;
        sigemptyset(&park);
        sigaddset(&park, SIGUSR2);
        pthread_sigmask(SIG_BLOCK, &park, nullptr);
        Call(Unstoppable);
      },
      testing::ExitedWithCode(3), "");
}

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
  lua_State* State() const { return L; }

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
        // of its own: its call clears the grace after that time ran out (1 s at a limit of 0.5 s, room
        // for a busy machine to get to the call), and the frame is held past that grace but within the
        // bound after its first call (7 s).
        QuietCase{"AStateBuiltAfterTheTimeRanOut",
                  [](FrameWatchTest&) {
                    lua_State* level = NewBudgetedState(16 << 20, 0.5);
                    lua_State* next = NewBudgetedState(16 << 20, 0.5);
                    BeginScriptFrame();
                    luaL_loadstring(level, "while true do end");
                    BudgetedPcall(level, 0, 0, 0);
                    luaL_loadstring(next, "x = 1");
                    BudgetedPcall(next, 0, 0, 0);
                    Hold(1.5);
                    CloseBudgetedState(next);
                    CloseBudgetedState(level);
                  }}),
    [](const testing::TestParamInfo<QuietCase>& p) { return std::string(p.param.name); });

// Stops this whole process for the seconds, as Ctrl+Z or a debugger does, from a child process.
static void StopThisProcess(double seconds) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kill(parent, SIGSTOP);
    timespec pause{static_cast<time_t>(seconds),
                   static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    nanosleep(&pause, nullptr);
    kill(parent, SIGCONT);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// Stopped for 5 seconds in the call, then held for the watchdog's looks after it goes on.
static int StoppedInTheCall(lua_State*) {
  StopThisProcess(5);
  Hold(0.3);
  return 0;
}

struct StopCase {
  const char* name;
  void (*run)(FrameWatchTest& test);
};

// A state whose calls have 0.25 s: 3 s of the wall clock, a frame's bound 3.5 s after its first call.
class StoppedProcessTest : public FrameWatchTest, public testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override {
    FrameWatchTest::SetUp();
    CloseBudgetedState(L);
    L = NewBudgetedState(16 << 20, 0.25);
    ASSERT_NE(L, nullptr);
  }
};

// The watchdog counts at most a second of a gap between its looks: the 5 seconds the process stood
// stopped count toward neither the call's wall limit nor the frame's bound.
TEST_P(StoppedProcessTest, TheTimeTheProcessStoodStoppedIsNobodys) {
  GetParam().run(*this);
  EndScriptFrame();
  Hold(0.1);
  EXPECT_EQ(backstops.load(), 0) << backstop_call;
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedProcessTest,
                         testing::Values(StopCase{"InACall",
                                                  [](FrameWatchTest& test) {
                                                    lua_State* L = test.State();
                                                    lua_pushcfunction(L, StoppedInTheCall);
                                                    EXPECT_EQ(BudgetedPcall(L, 0, 0, 0, "on_game_frame"), 0)
                                                        << lua_tostring(L, -1);
                                                    lua_settop(L, 0);
                                                  }},
                                         StopCase{"InAFrameAfterItsCall",
                                                  [](FrameWatchTest& test) {
                                                    BeginScriptFrame();
                                                    ASSERT_EQ(test.Call("x = 1"), 0);
                                                    StopThisProcess(5);
                                                    Hold(0.3);
                                                  }}),
                         [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

}  // namespace scriptwatchdog_test
