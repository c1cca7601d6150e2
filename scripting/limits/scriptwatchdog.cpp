// The watchdog thread, the signals it sends a call's thread, and the backstop that ends the game.
#include "scripting/limits/scriptwatchdog.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <lua.hpp>
#include <mutex>
#include <thread>
#include <vector>

#include "utils/signalhandler.h"

namespace {

// How often the watchdog looks at the calls: the limit may be passed by this much.
constexpr int64_t kTickNanoseconds = 10000000;
// The most one look counts of the time since the one before: a longer gap means the watchdog did not
// run (the process was stopped, the machine slept), and the time it missed is nobody's.
constexpr int64_t kMostTickNanoseconds = 1000000000;

int64_t Nanoseconds(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return 0;
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// The wall clock less the time the watchdog did not run (past kMostTickNanoseconds a gap, the time the
// process was stopped or the machine slept), as every thread reads it: the time of calls and frames.
// The watchdog writes the time missed up to its last look; a reader adds what it missed since.
struct RunClock {
  std::atomic<uint64_t> version{0};  // odd while the watchdog writes
  std::atomic<int64_t> missed{0};
  std::atomic<int64_t> last_look{0};
};
RunClock run_clock;

int64_t RunNanoseconds() {
  for (;;) {
    // Acquire loads of the values keep the second look at the version after them (no fence: the
    // thread sanitizer knows none); a value the watchdog wrote since shows its odd version there.
    const uint64_t version = run_clock.version.load(std::memory_order_acquire);
    const int64_t missed = run_clock.missed.load(std::memory_order_acquire);
    const int64_t last_look = run_clock.last_look.load(std::memory_order_acquire);
    if ((version & 1) != 0 || run_clock.version.load(std::memory_order_relaxed) != version) continue;
    const int64_t wall = Nanoseconds(CLOCK_MONOTONIC);
    return wall - missed - std::max<int64_t>(0, wall - last_look - kMostTickNanoseconds);
  }
}

// A look of the watchdog at the wall clock: what it counts of the time since the last, at most
// kMostTickNanoseconds.
int64_t CountLook(int64_t wall) {
  const int64_t gap = wall - run_clock.last_look.load(std::memory_order_relaxed);
  const int64_t step = std::min(gap, kMostTickNanoseconds);
  const uint64_t version = run_clock.version.load(std::memory_order_relaxed);
  run_clock.version.store(version + 1, std::memory_order_relaxed);
  // Release stores: a reader that sees a new value sees the odd version before it.
  run_clock.missed.store(run_clock.missed.load(std::memory_order_relaxed) + gap - step,
                         std::memory_order_release);
  run_clock.last_look.store(wall, std::memory_order_release);
  run_clock.version.store(version + 2, std::memory_order_release);
  return step;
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
std::atomic<lua_State*> stopped_state{nullptr};

// The program's open frame, as its thread tells it.
struct Frame {
  std::atomic<uint64_t> number{0};  // 0: none open
  std::atomic<uint64_t> calls{0};   // outermost calls begun in it
  std::atomic<int> pauses{0};
  std::atomic<int64_t> limit{0};  // the seconds of its last call, in nanoseconds
  std::atomic<pthread_t> thread{};
  // The name of its last call, kept past the call; the last byte stays 0.
  char name[64] = {};
  std::atomic<const char*> what{nullptr};
};
Frame frame;
uint64_t frames_opened = 0;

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
      InstallWatchdogSignals();
      run_clock.last_look.store(Nanoseconds(CLOCK_MONOTONIC), std::memory_order_relaxed);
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
      const int64_t step = CountLook(Nanoseconds(CLOCK_MONOTONIC));
      const int64_t now = RunNanoseconds();
      SeeFrame();
      for (WatchedCall* call : calls_) Look(call, now);
      LookAtFrame(step);
    }
  }

  void Look(WatchedCall* call, int64_t now) {
    // The thread's CPU clock before its count is read: a call that had not begun by then used no more
    // than the clock went on since.
    const clockid_t clock = call->clock_.load(std::memory_order_relaxed);
    const int64_t cpu_now = Nanoseconds(clock);
    const int64_t cpu_before = call->cpu_looked_clock_ == clock ? call->cpu_looked_ : INT64_MIN;
    call->cpu_looked_ = cpu_now;
    call->cpu_looked_clock_ = clock;
    uint64_t watch = call->watch_.load(std::memory_order_acquire);
    const uint64_t count = watch >> 1;
    if ((count & 1) == 0) return;
    if (count != call->seen_) {
      // A new call: what it may use, as its thread wrote it before the count.
      const int64_t cpu_start = call->cpu_start_.load(std::memory_order_relaxed);
      const int64_t wall_start = call->wall_start_.load(std::memory_order_relaxed);
      const int64_t cpu_left = call->cpu_left_.load(std::memory_order_relaxed);
      const int64_t wall_left = call->wall_left_.load(std::memory_order_relaxed);
      // Read again once the thread went on to its next call.
      if (call->watch_.load(std::memory_order_acquire) >> 1 != count) return;
      call->seen_ = count;
      call->cpu_start_seen_ = cpu_start;
      if (cpu_start == WatchedCall::kUnclocked) {
        // All the wall time since the start counted as CPU time, at most a look more than it used, and
        // never more than the thread used since the last look (a look after a stop counts a second).
        call->cpu_start_seen_ = std::max(cpu_now - (RunNanoseconds() - wall_start), cpu_before);
        call->reckoned_cpu_start_.store(call->cpu_start_seen_, std::memory_order_relaxed);
        call->reckoned_count_.store(count, std::memory_order_release);
      }
      call->wall_start_seen_ = wall_start;
      call->cpu_left_seen_ = cpu_left;
      call->wall_left_seen_ = wall_left;
      call->time_up_at_ = 0;
      call->stopped_ = false;
    }
    if ((watch & WatchedCall::kTimeUpBit) == 0) {
      const int64_t cpu = Nanoseconds(call->clock_.load(std::memory_order_relaxed)) - call->cpu_start_seen_;
      if (cpu >= call->cpu_left_seen_ || now - call->wall_start_seen_ >= call->wall_left_seen_) {
        // Fails when the call ended meanwhile: the next one keeps its time.
        if (call->watch_.compare_exchange_strong(watch, watch | WatchedCall::kTimeUpBit)) {
          SignalThread(call->thread_.load(), SIGUSR1);
          RanOut();
        }
      }
      return;
    }
    if (call->time_up_at_ == 0) call->time_up_at_ = now;
    const int64_t grace = AsNanoseconds(kGraceFactor * call->seconds_);
    if (call->stopped_ || now - call->time_up_at_ < grace) return;
    call->stopped_ = true;
    frame_stopped_ = true;
    Stop(call->thread_.load(), call->what_, call);
  }

  // A call of the open frame used up the frame's time.
  void RanOut() {
    if (frame_seen_ == 0 || frame.number.load() != frame_seen_) return;
    ran_out_ = true;
    ran_out_calls_ = frame.calls.load();
    ran_out_time_ = 0;
  }

  // A frame begun since the last look starts with nothing counted.
  void SeeFrame() {
    const uint64_t number = frame.number.load(std::memory_order_acquire);
    if (number == frame_seen_) return;
    frame_seen_ = number;
    frame_time_ = 0;
    ran_out_ = false;
    frame_stopped_ = false;
  }

  void LookAtFrame(int64_t step) {
    const uint64_t calls = frame.calls.load();
    if (frame_seen_ == 0 || frame_stopped_ || calls == 0 || frame.pauses.load() > 0) return;
    frame_time_ += step;
    // A call began since: a state built in the frame has time of its own.
    if (ran_out_ && calls != ran_out_calls_) ran_out_ = false;
    if (ran_out_) ran_out_time_ += step;
    const double seconds = static_cast<double>(frame.limit.load()) * 1e-9;
    if (frame_time_ < AsNanoseconds(kFrameFactor * seconds) &&
        !(ran_out_ && ran_out_time_ >= AsNanoseconds(kGraceFactor * seconds)))
      return;
    frame_stopped_ = true;
    // A call it holds is stopped with it.
    for (WatchedCall* call : calls_) call->stopped_ = true;
    Stop(frame.thread.load(), frame.what, nullptr);
  }

  // The Lua thread of the call the parked thread runs, if any: the stopped call, else one the frame holds.
  lua_State* HeldState(pthread_t thread, const WatchedCall* stopped) const {
    if (stopped) return stopped->state_.load();
    for (const WatchedCall* call : calls_)
      if (((call->watch_.load() >> 1) & 1) != 0 && pthread_equal(call->thread_.load(), thread))
        return call->state_.load();
    return nullptr;
  }

  // The call or frame cannot be stopped: its thread parked, the backstop ends the game. Nothing is
  // saved before the thread is parked: should it never be, the final deadline ends the process.
  void Stop(pthread_t thread, const std::atomic<const char*>& name, const WatchedCall* call) {
    const ScriptBackstop end = backstop.load();
    if (!end) return;
    utils::SetSignalHandler(SIGALRM, EndNow, SA_RESTART);
    alarm(kBackstopFinalSeconds);
    released.store(false);
    parked.store(false);
    SignalThread(thread, SIGUSR2);
    while (!parked.load()) Sleep(kTickNanoseconds / 10);
    const char* what = name.load();
    stopped_state.store(HeldState(thread, call));
    end(what ? what : "a script call");
    released.store(true);
    alarm(0);
  }

  std::mutex lock_;
  std::vector<WatchedCall*> calls_;
  bool started_ = false;
  // The open frame as the watchdog last saw it: its time since its first call, whether its scripts'
  // time ran out (and the calls begun then, and the time since), whether it met the backstop.
  uint64_t frame_seen_ = 0;
  int64_t frame_time_ = 0;
  bool ran_out_ = false;
  uint64_t ran_out_calls_ = 0;
  int64_t ran_out_time_ = 0;
  bool frame_stopped_ = false;
};

WatchedCall::WatchedCall(double seconds) : seconds_(seconds) {
  Watchdog::Get().Add(this);
}

WatchedCall::~WatchedCall() {
  Watchdog::Get().Remove(this);
}

void WatchedCall::Begin(const char* what, lua_State* L, int64_t cpu_left, int64_t wall_left, bool clock_cpu) {
  outer_ = running;
  running = L;
  const pthread_t self = pthread_self();
  clockid_t clock = CLOCK_THREAD_CPUTIME_ID;
  if (thread_.load(std::memory_order_relaxed) != self) {
    pthread_getcpuclockid(self, &clock);
    clock_.store(clock, std::memory_order_relaxed);
    thread_.store(self, std::memory_order_relaxed);
    // The watchdog has no look at this thread's clock yet to bound a reckoning by.
    clock_cpu = true;
  }
  what_.store(what, std::memory_order_relaxed);
  state_.store(L, std::memory_order_relaxed);
  if (frame.number.load(std::memory_order_relaxed) != 0) {
    if (what) std::strncpy(frame.name, what, sizeof frame.name - 1);
    frame.what.store(what ? frame.name : nullptr, std::memory_order_relaxed);
    frame.limit.store(AsNanoseconds(seconds_), std::memory_order_relaxed);
    frame.calls.store(frame.calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  cpu_left_.store(cpu_left, std::memory_order_relaxed);
  wall_left_.store(wall_left, std::memory_order_relaxed);
  cpu_start_.store(clock_cpu ? Nanoseconds(CLOCK_THREAD_CPUTIME_ID) : kUnclocked, std::memory_order_relaxed);
  wall_start_.store(RunNanoseconds(), std::memory_order_relaxed);
  const uint64_t count = (watch_.load(std::memory_order_relaxed) >> 1) + 1;
  watch_.store(count << 1, std::memory_order_release);
}

CallTime WatchedCall::End() {
  CallTime used;
  used.wall = RunNanoseconds() - wall_start_.load(std::memory_order_relaxed);
  int64_t cpu_start = cpu_start_.load(std::memory_order_relaxed);
  const uint64_t count = watch_.load(std::memory_order_relaxed) >> 1;
  if (cpu_start == kUnclocked && reckoned_count_.load(std::memory_order_acquire) == count)
    cpu_start = reckoned_cpu_start_.load(std::memory_order_relaxed);
  used.cpu = cpu_start == kUnclocked ? used.wall : Nanoseconds(CLOCK_THREAD_CPUTIME_ID) - cpu_start;
  watch_.store((count + 1) << 1, std::memory_order_release);
  what_.store(nullptr, std::memory_order_relaxed);
  state_.store(nullptr, std::memory_order_relaxed);
  running = outer_;
  return used;
}

uint64_t WatchNewFrame() {
  frame.calls.store(0, std::memory_order_relaxed);
  frame.thread.store(pthread_self(), std::memory_order_relaxed);
  frame.number.store(++frames_opened, std::memory_order_release);
  return frames_opened;
}

void EndWatchedFrames() {
  frame.number.store(0, std::memory_order_release);
}

uint64_t WatchedFrame() {
  return frame.number.load(std::memory_order_relaxed);
}

FrameWatchPause::FrameWatchPause() {
  frame.pauses.fetch_add(1);
}

FrameWatchPause::~FrameWatchPause() {
  frame.pauses.fetch_sub(1);
}

void InstallWatchdogSignals() {
  utils::SetSignalHandler(SIGUSR1, Hurry, SA_RESTART);
  utils::SetSignalHandler(SIGUSR2, Park, SA_RESTART);
}

void SetScriptHurry(ScriptHurry call) {
  hurry.store(call);
}

void SetScriptBackstop(ScriptBackstop end, int exit_status) {
  backstop_status.store(exit_status);
  backstop.store(end);
}

lua_State* StoppedCallState() {
  return stopped_state.load();
}
