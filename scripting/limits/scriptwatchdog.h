// The watchdog: the thread that times each outermost script call and each of the program's frames, and
// ends the game if one cannot stop. The thread running a call reads a flag instead of a clock; a call
// that goes on long after it was told to stop, or a frame that runs far past its scripts' time, ends
// the game in order.
#pragma once

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>

struct lua_State;

// Nanoseconds of a time in seconds.
inline int64_t AsNanoseconds(double seconds) {
  return static_cast<int64_t>(seconds * 1e9);
}

// What an outermost call used of its thread's CPU time and of the wall clock, in nanoseconds.
struct CallTime {
  int64_t cpu = 0;
  int64_t wall = 0;
};

// One state's calls, as the thread running them and the watchdog share them.
class WatchedCall {
 public:
  explicit WatchedCall(double seconds);
  ~WatchedCall();
  WatchedCall(const WatchedCall&) = delete;
  WatchedCall& operator=(const WatchedCall&) = delete;

  // On the thread that runs the outermost call, at its start and its end. what names the call for
  // the log (it must live until End); may be null. L is the Lua thread the call starts on. The call's
  // time is up once it used cpu_left nanoseconds of its thread's CPU time or wall_left of the wall
  // clock (what its frame has left). Unless clock_cpu or the first call on its thread, the call does
  // not read its thread's CPU clock (a system call) at its start: the watchdog counts the wall time
  // before it first sees the call as CPU time, but never more than the thread's CPU clock went on since
  // its look before, and a call it never saw (shorter than its look) counts its wall time, which its
  // CPU time never passes. End gives what the call used.
  void Begin(const char* what, lua_State* L, int64_t cpu_left, int64_t wall_left, bool clock_cpu);
  CallTime End();
  // True once the call has used up its time; stays true until End.
  bool TimeUp() const { return (watch_.load(std::memory_order_relaxed) & kTimeUpBit) != 0; }

  double seconds() const { return seconds_; }

 private:
  friend class Watchdog;
  static constexpr uint64_t kTimeUpBit = 1;
  static constexpr int64_t kUnclocked = INT64_MIN;

  // Twice the number of starts and ends, plus kTimeUpBit: the count is odd while a call runs. Only
  // the running thread changes the count; the watchdog only sets the bit of the call it measured.
  std::atomic<uint64_t> watch_{0};
  std::atomic<clockid_t> clock_{CLOCK_THREAD_CPUTIME_ID};
  std::atomic<pthread_t> thread_{};
  std::atomic<const char*> what_{nullptr};
  std::atomic<lua_State*> state_{nullptr};  // the Lua thread the running call began on
  // The running call's start (its CPU clock kUnclocked when not read) and what it may use, written
  // before its count.
  std::atomic<int64_t> cpu_start_{0};
  std::atomic<int64_t> wall_start_{0};
  std::atomic<int64_t> cpu_left_{0};
  std::atomic<int64_t> wall_left_{0};
  // The CPU clock at the start of an unclocked call as the watchdog reckoned it, written before the
  // count of the call it is of.
  std::atomic<int64_t> reckoned_cpu_start_{0};
  std::atomic<uint64_t> reckoned_count_{0};
  const double seconds_;
  lua_State* outer_ = nullptr;  // the running thread's call this one runs inside, if any

  // The watchdog's own.
  int64_t cpu_looked_ = 0;  // the thread's CPU clock at the last look, read on cpu_looked_clock_
  clockid_t cpu_looked_clock_ = -1;
  uint64_t seen_ = 0;
  int64_t cpu_start_seen_ = 0;
  int64_t wall_start_seen_ = 0;
  int64_t cpu_left_seen_ = 0;
  int64_t wall_left_seen_ = 0;
  int64_t time_up_at_ = 0;
  bool stopped_ = false;
};

// The program's frames as the watchdog sees them, told on the thread that runs them (BeginScriptFrame
// and EndScriptFrame): WatchNewFrame opens the next frame and gives its number, never 0; WatchedFrame
// gives the open frame's number, 0 outside the program's frames.
uint64_t WatchNewFrame();
void EndWatchedFrames();
uint64_t WatchedFrame();

// While one lives, the frame's hard bound does not count the time: a wait of the program's own that the
// player may hold as long as he likes (a modal dialog over the game). They nest.
class FrameWatchPause {
 public:
  FrameWatchPause();
  ~FrameWatchPause();
  FrameWatchPause(const FrameWatchPause&) = delete;
  FrameWatchPause& operator=(const FrameWatchPause&) = delete;
};

// What ends the game in order when a call or a frame cannot be stopped: called on the watchdog's thread
// once the thread that runs the call or frame is parked in a signal handler, so nothing it reads or
// writes changes under it; that thread may hold any lock (stdio's, iostream's, the allocator's), so the
// backstop takes none. It names the call, for a frame the last call that began in it ("a script call"
// when unnamed). Should the thread never park, or the backstop not end the process within
// kBackstopFinalSeconds, the process ends with exit_status without it; should it return, the parked
// thread goes on (tests). The watchdog's signals carry a mark: the same signals sent by anyone else
// (kill) park and hurry nothing.
using ScriptBackstop = void (*)(const char* what);
// Called in a signal handler on the thread of a call whose time just came up, with the Lua thread the
// call started on: it may only change the hooks of that call's Lua threads (lua_sethook), so that the
// call ends at its next instruction.
using ScriptHurry = void (*)(lua_State* L);
void SetScriptHurry(ScriptHurry hurry);
// Installs the handlers of the watchdog's signals, which do nothing unless the watchdog sent them: the
// program does it before anything else runs, so that the same signals from elsewhere never end it.
void InstallWatchdogSignals();
void SetScriptBackstop(ScriptBackstop backstop, int exit_status);
// In the backstop: the Lua thread the stopped call began on (for a frame, the call it holds); null when
// no call runs.
lua_State* StoppedCallState();

// A call is told to stop once its thread used its seconds of CPU time, or after kWallFactor times as
// long on the wall clock (a call that waits uses none); in a frame, its calls share those. Told to stop,
// a call that still runs kGraceFactor times its seconds later on the wall clock cannot be stopped: the
// backstop ends the game. A frame in which a call began meets the backstop too, whatever holds it (a
// call, the drawing it queued, the driver, a collection): kFrameFactor times the seconds after its
// first call, or kGraceFactor times them after its scripts' time ran out with no call begun since. The
// wall time of calls and frames is the time the watchdog ran itself: a gap between its looks counts
// at most a second (a stopped process or a sleeping machine does not count); a frame's time does not
// count either while a FrameWatchPause lives.
constexpr double kWallFactor = 12;
constexpr double kGraceFactor = 2;
constexpr double kFrameFactor = kWallFactor + kGraceFactor;
constexpr unsigned kBackstopFinalSeconds = 5;
