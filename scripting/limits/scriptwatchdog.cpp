// The watchdog thread, the signals it sends a call's thread, and the backstop that ends the game.
#include "scripting/limits/scriptwatchdog.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <lua.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "utils/signalhandler.h"

namespace {

// How often the watchdog looks at the calls: the limit may be passed by this much.
constexpr int64_t kTickNanoseconds = 10000000;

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

// The value the watchdog's signals carry: a signal without it came from elsewhere (kill from a shell,
// another program) and is ignored.
char signal_mark;

// Sends the signal to the thread as the handlers below expect it.
int SignalThread(pthread_t thread, int signal_number) {
  union sigval value;
  value.sival_ptr = &signal_mark;
  return pthread_sigqueue(thread, signal_number, value);
}

bool FromWatchdog(const siginfo_t* info) {
  return info->si_code == SI_QUEUE && info->si_pid == getpid() && info->si_value.sival_ptr == &signal_mark;
}

// The running thread waits here while the backstop works; only async-signal-safe calls.
void Park(int, siginfo_t* info, void*) {
  if (!FromWatchdog(info)) return;
  const int saved_errno = errno;
  parked.store(true);
  while (!released.load()) Sleep(kTickNanoseconds / 10);
  parked.store(false);
  errno = saved_errno;
}

void Hurry(int, siginfo_t* info, void*) {
  if (!FromWatchdog(info)) return;
  const int saved_errno = errno;
  const ScriptHurry call = hurry.load();
  if (call && running) call(running);
  errno = saved_errno;
}

// The backstop's final deadline.
void EndNow(int, siginfo_t*, void*) {
  _exit(backstop_status.load());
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
      utils::SetSignalHandler(SIGUSR1, Hurry, SA_RESTART);
      utils::SetSignalHandler(SIGUSR2, Park, SA_RESTART);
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
          SignalThread(call->thread_.load(), SIGUSR1);
      }
      return;
    }
    if (call->time_up_at_ == 0) call->time_up_at_ = wall;
    if (call->stopped_ || wall - call->time_up_at_ < static_cast<int64_t>(kGraceFactor * limit)) return;
    call->stopped_ = true;
    Stop(call);
  }

  // The call cannot be stopped: its thread parked, the backstop ends the game. Nothing is saved
  // before the thread is parked: should it never be, the final deadline ends the process.
  static void Stop(WatchedCall* call) {
    const ScriptBackstop end = backstop.load();
    if (!end) return;
    utils::SetSignalHandler(SIGALRM, EndNow, SA_RESTART);
    alarm(kBackstopFinalSeconds);
    released.store(false);
    parked.store(false);
    SignalThread(call->thread_.load(), SIGUSR2);
    while (!parked.load()) Sleep(kTickNanoseconds / 10);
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
