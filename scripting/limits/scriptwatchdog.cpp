// The watchdog thread, the signals it sends a call's thread, and the backstop that ends the game.
#include "scripting/limits/scriptwatchdog.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How often the watchdog looks at the calls: the limit may be passed by this much.
constexpr int64_t kTickNanoseconds = 10000000;
// How long the backstop waits for the running thread to park.
constexpr int kParkWaitTicks = 1000;

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void Sleep(int64_t nanoseconds) {
  timespec pause{0, static_cast<long>(nanoseconds)};
  nanosleep(&pause, nullptr);
}

std::atomic<ScriptBackstop> backstop{nullptr};
std::atomic<ScriptHurry> hurry{nullptr};
// The Lua thread of the outermost call running on this thread: set and cleared on it, so that its
// signal handler finds it alive whenever it is set.
thread_local lua_State* running = nullptr;
std::atomic<int> backstop_status{1};
std::atomic<bool> parked{false};
std::atomic<bool> released{false};

// The running thread waits here while the backstop works; only async-signal-safe calls.
void Park(int) {
  parked.store(true);
  while (!released.load()) Sleep(kTickNanoseconds / 10);
  parked.store(false);
}

void Hurry(int) {
  const ScriptHurry call = hurry.load();
  if (call && running) call(running);
}

// The backstop's final deadline.
void EndNow(int) {
  _exit(backstop_status.load());
}

int UnstoppableCall(lua_State*) {
  for (volatile uint64_t turns = 0;; turns = turns + 1) {
  }
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

class Watchdog {
 public:
  static Watchdog& Get() {
    // Never destroyed: its thread runs until the process ends.
    static Watchdog* dog = new Watchdog;
    return *dog;
  }

  void Add(WatchedCall* call) {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.push_back(call);
    if (!started_) {
      started_ = true;
      Install(SIGUSR1, Hurry);
      Install(SIGUSR2, Park);
      std::thread([this] { Run(); }).detach();
    }
  }

  void Remove(WatchedCall* call) {
    std::lock_guard<std::mutex> hold(lock_);
    calls_.erase(std::remove(calls_.begin(), calls_.end(), call), calls_.end());
  }

 private:
  [[noreturn]] void Run() {
    for (;;) {
      Sleep(kTickNanoseconds);
      std::lock_guard<std::mutex> hold(lock_);
      for (WatchedCall* call : calls_) Look(call);
    }
  }

  static void Look(WatchedCall* call) {
    uint64_t watch = call->watch_.load(std::memory_order_acquire);
    const uint64_t count = watch >> 1;
    if ((count & 1) == 0) return;
    const int64_t wall = Nanoseconds(CLOCK_MONOTONIC);
    const int64_t limit = static_cast<int64_t>(call->seconds_ * 1e9);
    if (count != call->seen_) {
      // A new call: its time counts from here, at most one tick late.
      call->seen_ = count;
      call->cpu_start_ = Nanoseconds(call->clock_.load(std::memory_order_relaxed));
      call->wall_start_ = wall;
      call->time_up_at_ = 0;
      call->stopped_ = false;
      return;
    }
    if ((watch & WatchedCall::kTimeUpBit) == 0) {
      const int64_t cpu = Nanoseconds(call->clock_.load(std::memory_order_relaxed)) - call->cpu_start_;
      if (cpu >= limit || wall - call->wall_start_ >= static_cast<int64_t>(kWallFactor * limit)) {
        // Fails when the call ended meanwhile: the next one keeps its time.
        if (call->watch_.compare_exchange_strong(watch, watch | WatchedCall::kTimeUpBit))
          pthread_kill(call->thread_.load(), SIGUSR1);
      }
      return;
    }
    if (call->time_up_at_ == 0) call->time_up_at_ = wall;
    if (call->stopped_ || wall - call->time_up_at_ < static_cast<int64_t>(kGraceFactor * limit)) return;
    call->stopped_ = true;
    Stop(call);
  }

  // The call cannot be stopped: its thread parked, the backstop ends the game.
  static void Stop(WatchedCall* call) {
    const ScriptBackstop end = backstop.load();
    if (!end) return;
    Install(SIGALRM, EndNow);
    alarm(kBackstopFinalSeconds);
    released.store(false);
    parked.store(false);
    if (pthread_kill(call->thread_.load(), SIGUSR2) == 0) {
      for (int i = 0; i < kParkWaitTicks && !parked.load(); ++i) Sleep(kTickNanoseconds / 10);
    }
    const char* what = call->what_.load();
    end(what ? what : "a script call");
    released.store(true);
    alarm(0);
  }

  std::mutex lock_;
  std::vector<WatchedCall*> calls_;
  bool started_ = false;
};

WatchedCall::WatchedCall(double seconds) : seconds_(seconds) {
  Watchdog::Get().Add(this);
}

WatchedCall::~WatchedCall() {
  Watchdog::Get().Remove(this);
}

void WatchedCall::Begin(const char* what, lua_State* L) {
  outer_ = running;
  running = L;
  const pthread_t self = pthread_self();
  clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
  if (thread_.load(std::memory_order_relaxed) != self) {
    pthread_getcpuclockid(self, &clock);
    clock_.store(clock, std::memory_order_relaxed);
    thread_.store(self, std::memory_order_relaxed);
  }
  what_.store(what, std::memory_order_relaxed);
  const uint64_t count = (watch_.load(std::memory_order_relaxed) >> 1) + 1;
  watch_.store(count << 1, std::memory_order_release);
}

void WatchedCall::End() {
  const uint64_t count = (watch_.load(std::memory_order_relaxed) >> 1) + 1;
  watch_.store(count << 1, std::memory_order_release);
  what_.store(nullptr, std::memory_order_relaxed);
  running = outer_;
}

void SetScriptHurry(ScriptHurry call) {
  hurry.store(call);
}

void SetScriptBackstop(ScriptBackstop end, int exit_status) {
  backstop_status.store(exit_status);
  backstop.store(end);
}

void AddUnstoppableCallForTests(lua_State* L) {
  const char* name = std::getenv("VELTRANE_TEST_UNSTOPPABLE_CALL");
  if (name && *name) lua_register(L, name, UnstoppableCall);
}
