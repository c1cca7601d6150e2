// The watchdog's backstop side: its signals act only when the watchdog sent them, its handlers keep
// errno, and the backstop runs only once the thread of the call is parked.
#include "scripting/limits/scriptwatchdog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "scripting/limits/timeandmemory.h"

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

// What a call's hook count is right after a SIGUSR1 from outside reached its thread.
static int hook_count_after_signal = 0;

static int SignalledFromOutside(lua_State* L) {
  SendFromOutside(ThreadId(), SIGUSR1, SI_USER);
  hook_count_after_signal = lua_gethookcount(L);
  return 0;
}

// A SIGUSR1 that the watchdog did not send leaves the running call's hook as it was.
TEST_F(ScriptWatchdogTest, ASignalFromOutsideHurriesNothing) {
  EXPECT_EQ(Call(SignalledFromOutside), 0);
  EXPECT_EQ(hook_count_after_signal, kHookInstructions);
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

}  // namespace scriptwatchdog_test
