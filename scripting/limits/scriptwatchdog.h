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

// What ends the game in order when a call cannot be stopped: called on the watchdog's thread with
// the thread that runs the call parked in a signal handler, so nothing it reads or writes changes
// under it. It names the call ("a script call" when unnamed). Should it not end the process within
// kBackstopFinalSeconds, the process ends with exit_status anyway; should it return, the parked thread
// goes on (tests).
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

// A seam for the program's end-to-end test, inert unless the environment variable
// VELTRANE_TEST_UNSTOPPABLE_CALL names a global: then a C function of that name, which loops without
// end and looks at no limit, as a call the watchdog cannot stop.
void AddUnstoppableCallForTests(lua_State* L);
