// The watchdog: the thread that times each outermost script call and ends the game if one cannot stop.
// The thread running the call reads a flag instead of a clock; a call that goes on long after it was
// told to stop ends the game in order.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

struct lua_State;

// One state's calls, as the thread running them and the watchdog share them.
class WatchedCall {
 public:
  explicit WatchedCall(double seconds);
  ~WatchedCall();
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;

  // On the thread that runs the outermost call, at its start and its end. what names the call for
  // the log (it must live until End); may be null. L is the Lua thread the call starts on.
  void Begin(const char* what, lua_State* L);
  void End();
  // True once the call has used up its time; stays true until End.
  bool TimeUp() const { return (watch_.load(std::memory_order_relaxed) & kTimeUpBit) != 0; }
  // Ends the call as if its time were up: for work refused before it starts.
  void Expire() { watch_.fetch_or(kTimeUpBit, std::memory_order_relaxed); }

  double seconds() const { return seconds_; }

 private:
  friend class Watchdog;
  static constexpr uint64_t kTimeUpBit = 1;

  // Twice the number of starts and ends, plus kTimeUpBit: the count is odd while a call runs. Only
  // the running thread changes the count; the watchdog only sets the bit of the call it measured.
  std::atomic<uint64_t> watch_{0};
  std::atomic<clockid_t> clock_{CLOCK_THREAD_CPUTIME_ID};
  std::atomic<pthread_t> thread_{};
  std::atomic<const char*> what_{nullptr};
  const double seconds_;
  lua_State* outer_ = nullptr;  // the running thread's call this one runs inside, if any

  // The watchdog's own.
  uint64_t seen_ = 0;
  int64_t cpu_start_ = 0;
  int64_t wall_start_ = 0;
  int64_t time_up_at_ = 0;
  bool stopped_ = false;
};

// What ends the game in order when a call cannot be stopped: called on the watchdog's thread once the
// thread that runs the call is parked in a signal handler, so nothing it reads or writes changes under
// it; that thread may hold any lock (stdio's, iostream's, the allocator's), so the backstop takes none.
// It names the call ("a script call" when unnamed). Should the thread never park, or the backstop not
// end the process within kBackstopFinalSeconds, the process ends with exit_status without it; should it
// return, the parked thread goes on (tests). The watchdog's signals carry a mark: the same signals sent
// by anyone else (kill) park and hurry nothing.
using ScriptBackstop = void (*)(const char* what);
// Called in a signal handler on the thread of a call whose time just came up, with the Lua thread the
// call started on: it may only change that thread's hook (lua_sethook), so that the call ends at its
// next instruction rather than at the next look of its hook.
using ScriptHurry = void (*)(lua_State* L);
void SetScriptHurry(ScriptHurry hurry);
void SetScriptBackstop(ScriptBackstop backstop, int exit_status);

// A call is told to stop once its thread used its seconds of CPU time, or after kWallFactor times as
// long on the wall clock (a call that waits uses none). Told to stop, a call that still runs
// kGraceFactor times its seconds later on the wall clock cannot be stopped: the backstop ends the game.
constexpr double kWallFactor = 12;
constexpr double kGraceFactor = 2;
constexpr unsigned kBackstopFinalSeconds = 5;
