// A script state's counting allocator, timed calls and time-up hook, and the native memory it is charged.
#include "scripting/limits/timeandmemory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "scripting/limits/scriptwatchdog.h"
#include "utils/log.h"

namespace {

double call_seconds = kLuaCallSeconds;

// Room past the limit for the message of a refused charge, until the outermost call returns: at the
// limit, making the refusal's text would otherwise fail and replace it with "not enough memory".
constexpr size_t kRefusalBytes = 1024;

// The bindings' clean-ups: a fixed few, so registering takes no memory.
constexpr int kMaxCleanups = 4;
ScriptCleanup cleanups[kMaxCleanups];
int cleanup_count = 0;

// Lua's default step multiplier of the collector: its pace between calls.
constexpr int kHostStepMultiplier = 200;
// The most Lua threads a call runs at once: the one it began on and the coroutines it resumed, each
// inside the one before. Lua ends a deeper chain with "C stack overflow" at LUAI_MAXCCALLS (200).
constexpr int kMostThreads = 256;

// A state's calls in a frame read their thread's CPU clock (a system call) once they used this much of
// the wall clock: a call before counts its wall time, which its CPU time never passes.
constexpr int64_t kClockedFromNanoseconds = 50000000;

// The skipped calls not logged yet, and the limit their state had; whether a state's calls used up the
// open frame's time (its skipped calls are logged after the frame that rests).
int skipped_calls = 0;
double skipped_seconds = 0;
bool frame_ran_out = false;

// Leads every block the state takes, so that closing can free them all without the state.
struct alignas(16) Block {
  Block* prev;
  Block* next;
};

struct Budget {
  explicit Budget(double s) : call(s) {}
  size_t used = 0;
  size_t limit = 0;
  int depth = 0;                   // nested budgeted calls
  size_t refusal_room = 0;         // kRefusalBytes once a charge was refused in this call
  int message = 0;                 // registry slot of the time-limit error
  WatchedCall call;                // the outermost call's time, kept by the watchdog
  Block blocks{&blocks, &blocks};  // the ring of blocks taken
  // The frame (WatchedFrame) whose calls' time is counted here, and that time in nanoseconds; the frame
  // after one whose time the calls used up, which runs none of them.
  uint64_t frame = 0;
  CallTime spent;
  uint64_t rest_frame = 0;
  int step_multiplier = kHostStepMultiplier;  // the script's, kept between calls
  // The running call's Lua threads, outermost first; read by the watchdog's signal on the same thread.
  lua_State* threads[kMostThreads] = {};
  std::atomic<int> thread_count{0};
};

bool TimeUp(const Budget* budget) {
  return budget->depth > 0 && budget->call.TimeUp();
}

void Link(Budget* budget, Block* block) {
  block->prev = &budget->blocks;
  block->next = budget->blocks.next;
  block->next->prev = block;
  budget->blocks.next = block;
}

void Unlink(Block* block) {
  block->prev->next = block->next;
  block->next->prev = block->prev;
}

void* Allocate(void* ud, void* data, size_t old_size, size_t new_size) {
  auto* budget = static_cast<Budget*>(ud);
  Block* block = data ? static_cast<Block*>(data) - 1 : nullptr;
  if (new_size == 0) {
    if (block) {
      Unlink(block);
      std::free(block);
      budget->used -= old_size;
    }
    return nullptr;
  }
  // Between calls only the program allocates (the function and arguments of its next call): a little
  // past the limit, so that a script that filled its memory cannot make those pushes fail outside any
  // protected call.
  const size_t past = budget->depth > 0 ? budget->refusal_room : kHostBytes;
  const size_t limit = budget->limit > SIZE_MAX - past ? budget->limit : budget->limit + past;
  if (new_size > old_size && (budget->used > limit || new_size - old_size > limit - budget->used))
    return nullptr;
  // Once a call's time is up, every block it asks for is refused: the memory error ends it, in C
  // code too, and Lua runs no message handler for it.
  if (new_size > old_size && TimeUp(budget)) return nullptr;
  if (block) Unlink(block);
  auto* grown = static_cast<Block*>(std::realloc(block, sizeof(Block) + new_size));
  if (!grown) {
    if (block) Link(budget, block);
    return nullptr;
  }
  Link(budget, grown);
  budget->used = budget->used - old_size + new_size;
  return grown + 1;
}

// The budget of a state made by NewBudgetedState; null for any other.
Budget* BudgetOf(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == Allocate ? static_cast<Budget*>(ud) : nullptr;
}

// The same text wherever the error is raised again, with no position.
void PushTimeout(lua_State* L, double seconds) {
  char message[64];
  std::snprintf(message, sizeof message, "script ran longer than %g seconds", seconds);
  lua_pushstring(L, message);
}

void Hook(lua_State* L, lua_Debug* event);

// The hook at every instruction of the thread.
void HurryThread(lua_State* L) {
  lua_sethook(L, Hook, LUA_MASKCOUNT, 1);
}

// The hook at every instruction of L and of every Lua thread of the running call: the flag reaches
// the coroutine running now and each that resumed it. Also in the watchdog's signal handler on the
// thread of a call whose time just came up, as Lua's own interpreter stops a script on Ctrl+C.
void Hurry(lua_State* L) {
  HurryThread(L);
  Budget* budget = BudgetOf(L);
  if (!budget) return;
  const int count = budget->thread_count.load(std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) HurryThread(budget->threads[i]);
}

// Ends the running call whose time is up with a memory error: the allocator refuses the block asked
// for here. Lua calls no message handler for a memory error, so an xpcall's handler cannot run on
// outside the limit; a pcall that catches it runs one instruction of this thread before the hook,
// now at every instruction, raises it again, until the outermost call ends with the time-limit error.
int RaiseTimeUp(lua_State* L) {
  Hurry(L);
  lua_newuserdata(L, 1);
  return 0;
}

// Enters a function ThreadSanitizer intercepts, where it runs the handlers of the signals that came.
void LetSignalsIn(lua_State*, lua_Debug*) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
}

// The hook of a thread whose call's time remains: none but LetSignalsIn (kSignalHookCount).
void Unhurry(lua_State* L) {
  if (kSignalHookCount > 0)
    lua_sethook(L, LetSignalsIn, LUA_MASKCOUNT, kSignalHookCount);
  else
    lua_sethook(L, nullptr, 0, 0);
}

// Set only by Hurry: at every instruction of a thread whose call's time is up. A thread hurried in a call
// whose time is up and run again in one whose time remains (a coroutine kept), or hurried by a signal
// that came late, takes the hook off; a signal of the call's time coming up meanwhile finds it off and
// sets it again, else the flag found up here raises the error.
void Hook(lua_State* L, lua_Debug*) {
  Budget* budget = BudgetOf(L);
  if (!budget) return;
  if (!TimeUp(budget)) Unhurry(L);
  if (TimeUp(budget)) RaiseTimeUp(L);
}

// What luaL_newstate's states do when an error finds no protected call.
int Panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

// Calls the C collector of every object tolua owns (registry "tolua_gc": native pointer -> its
// class metatable, whose ".collector" deletes it), each with a fresh box of the pointer.
void RunNativeCollectors(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    int key = lua_gettop(L) - 1;
    void* native = lua_touserdata(L, -2);
    lua_pushstring(L, ".collector");
    lua_rawget(L, -2);
    if (native && lua_iscfunction(L, -1)) {
      *static_cast<void**>(lua_newuserdata(L, sizeof native)) = native;
      lua_pcall(L, 1, 0, 0);
    }
    lua_settop(L, key);
  }
  lua_pop(L, 1);
}

// The frame's time, as the state's outermost calls used it, is up.
bool FrameUsed(const Budget* budget) {
  const int64_t cpu = AsNanoseconds(budget->call.seconds());
  return budget->spent.cpu >= cpu || budget->spent.wall >= static_cast<int64_t>(kWallFactor * cpu);
}

// Pops the slots of a call (its function and arguments) and pushes the time-limit error in their place.
int Skip(lua_State* L, Budget* budget, int slots) {
  lua_pop(L, slots);
  lua_rawgeti(L, LUA_REGISTRYINDEX, budget->message);
  ++skipped_calls;
  skipped_seconds = budget->call.seconds();
  return kScriptCallSkipped;
}

void LogSkippedCalls() {
  if (skipped_calls > 0) {
    VLOG_AS("ScriptFrame", skipped_calls << " script calls skipped: a frame's scripts ran longer than "
                                         << skipped_seconds << " seconds");
  }
  skipped_calls = 0;
}

}  // namespace

#if VELTRANE_TEST_SEAMS
void SetLuaCallSeconds(double seconds) {
  call_seconds = seconds;
}
#endif

double LuaCallSeconds() {
  return call_seconds;
}

void CheckScriptTime(lua_State* L) {
  Budget* budget = BudgetOf(L);
  if (budget && TimeUp(budget)) RaiseTimeUp(L);
}

lua_State* NewBudgetedState(size_t memory_limit, double seconds) {
  SetScriptHurry(Hurry);
  auto* budget = new Budget(seconds);
  budget->limit = memory_limit;
  lua_State* L = lua_newstate(Allocate, budget);
  if (!L) {
    delete budget;
    return nullptr;
  }
  lua_atpanic(L, Panic);
  // Kept, so that a call ending with it allocates nothing for it.
  PushTimeout(L, seconds);
  budget->message = luaL_ref(L, LUA_REGISTRYINDEX);
  return L;
}

void StopBudgetedState(lua_State* L) {
  lua_gc(L, LUA_GCSTOP, 0);
  Budget* budget = BudgetOf(L);
  if (budget) budget->limit = SIZE_MAX;
}

void CloseBudgetedState(lua_State* L) {
  Budget* budget = BudgetOf(L);
  for (int i = 0; i < cleanup_count; ++i) cleanups[i].state_closing(L);
  if (!budget) {
    lua_close(L);
    return;
  }
  StopBudgetedState(L);
  RunNativeCollectors(L);
  for (Block* block = budget->blocks.next; block != &budget->blocks;) {
    Block* next = block->next;
    std::free(block);
    block = next;
  }
  delete budget;
}

namespace {

// A call (run, which leaves its results or its error in place of the top slots values) under the time
// limit, as BudgetedPcall describes.
template <class Run>
int Budgeted(lua_State* L, int slots, const char* what, Run run) {
  Budget* budget = BudgetOf(L);
  if (!budget) return run();
  if (budget->depth == 0) {
    const uint64_t watched = WatchedFrame();
    if (watched == 0 || watched != budget->frame) {
      budget->frame = watched;
      budget->spent = CallTime();
    }
    if (FrameUsed(budget) || (watched != 0 && watched == budget->rest_frame)) return Skip(L, budget, slots);
    // The program's pushes between calls leave garbage in the room past the limit, which a script
    // that stopped its collector would never free: collected before half of it is used, the room
    // always holds the next call's pushes.
    if (budget->used > budget->limit && budget->used - budget->limit > kHostBytes / 2)
      lua_gc(L, LUA_GCCOLLECT, 0);
    budget->threads[0] = L;
    std::atomic_signal_fence(std::memory_order_release);
    budget->thread_count.store(1, std::memory_order_relaxed);
    const int64_t cpu = AsNanoseconds(budget->call.seconds());
    budget->call.Begin(what, L, cpu - budget->spent.cpu,
                       static_cast<int64_t>(kWallFactor * cpu) - budget->spent.wall,
                       budget->spent.wall >= kClockedFromNanoseconds);
    lua_gc(L, LUA_GCSETSTEPMUL, budget->step_multiplier);
    if (kSignalHookCount > 0) Unhurry(L);
    // What the program logs for the call is bounded as the script's own lines.
    utils::BeginScriptLines(what);
  }
  ++budget->depth;
  const int base = lua_gettop(L) - slots;
  int status = run();
  // A call whose time is up ends with the time-limit error, however it ended: a memory error it
  // caught may have let it return.
  if (budget->call.TimeUp()) {
    lua_settop(L, base);
    lua_rawgeti(L, LUA_REGISTRYINDEX, budget->message);
    status = LUA_ERRRUN;
  }
  if (--budget->depth == 0) {
    const bool stopped = budget->call.TimeUp();
    const CallTime used = budget->call.End();
    utils::EndScriptLines();
    budget->spent.cpu += used.cpu;
    budget->spent.wall += used.wall;
    if (budget->frame != 0 && FrameUsed(budget)) {
      // The game answers its player in the next frame before the scripts hold it again.
      budget->rest_frame = budget->frame + 1;
      frame_ran_out = true;
    }
    budget->thread_count.store(0, std::memory_order_relaxed);
    budget->step_multiplier = lua_gc(L, LUA_GCSETSTEPMUL, kHostStepMultiplier);
    budget->refusal_room = 0;
    // No hook while a call's time remains: Lua tests a set hook's count at every instruction.
    if (lua_gethook(L)) lua_sethook(L, nullptr, 0, 0);
    for (int i = 0; i < cleanup_count; ++i) cleanups[i].call_ended();
    // What a stopped call left is collected here, outside any call's time: the next call, honest,
    // would otherwise pay for freeing it (hundreds of megabytes take a good part of a second).
    if (stopped) lua_gc(L, LUA_GCCOLLECT, 0);
  }
  return status;
}

}  // namespace

int BudgetedPcall(lua_State* L, int nargs, int nresults, int errfunc, const char* what) {
  return Budgeted(L, nargs + 1, what, [=] { return lua_pcall(L, nargs, nresults, errfunc); });
}

int BudgetedPcallFound(lua_State* L, int nargs, int find_args, int nresults, const char* what) {
  return Budgeted(L, nargs + 1 + find_args, what, [=] {
    const int base = lua_gettop(L) - find_args - 1 - nargs;
    if (const int status = lua_pcall(L, find_args, 1, 0)) {
      lua_insert(L, base + 1);
      lua_settop(L, base + 1);
      return status;
    }
    lua_insert(L, base + 1);
    return lua_pcall(L, nargs, nresults, 0);
  });
}

const char* InnermostScriptFile(lua_State* L) {
  Budget* budget = BudgetOf(L);
  const int count = budget ? budget->thread_count.load(std::memory_order_relaxed) : 1;
  for (int i = count - 1; i >= 0; --i) {
    lua_State* thread = budget ? budget->threads[i] : L;
    lua_Debug info;
    for (int level = 0; lua_getstack(thread, level, &info); ++level)
      if (lua_getinfo(thread, "S", &info) && info.source && info.source[0] == '@') return info.source + 1;
  }
  return nullptr;
}

int BudgetedResume(lua_State* L, lua_State* co, int narg) {
  Budget* budget = BudgetOf(L);
  if (!budget || budget->depth == 0) return lua_resume(co, narg);
  const int count = budget->thread_count.load(std::memory_order_relaxed);
  if (count < kMostThreads) {
    budget->threads[count] = co;
    std::atomic_signal_fence(std::memory_order_release);
    budget->thread_count.store(count + 1, std::memory_order_relaxed);
  }
  // Looked at once co is in the list: a signal from here on finds it there.
  if (TimeUp(budget))
    HurryThread(co);
  else if (kSignalHookCount > 0)
    Unhurry(co);
  const int status = lua_resume(co, narg);
  budget->thread_count.store(count, std::memory_order_relaxed);
  return status;
}

void RegisterScriptCleanup(const ScriptCleanup& cleanup) {
  for (int i = 0; i < cleanup_count; ++i)
    if (cleanups[i].call_ended == cleanup.call_ended && cleanups[i].state_closing == cleanup.state_closing &&
        cleanups[i].frame_began == cleanup.frame_began)
      return;
  if (cleanup_count == kMaxCleanups) {
    std::fprintf(stderr, "more than %d script clean-ups registered\n", kMaxCleanups);
    std::abort();
  }
  cleanups[cleanup_count++] = cleanup;
}

void BeginScriptFrame() {
  if (!frame_ran_out) LogSkippedCalls();
  frame_ran_out = false;
  WatchNewFrame();
  for (int i = 0; i < cleanup_count; ++i)
    if (cleanups[i].frame_began) cleanups[i].frame_began();
}

void EndScriptFrame() {
  LogSkippedCalls();
  frame_ran_out = false;
  EndWatchedFrames();
}

void* ScriptMemoryAccount(lua_State* L) {
  return BudgetOf(L);
}

bool ChargeScriptMemory(lua_State* L, size_t bytes) {
  Budget* budget = BudgetOf(L);
  if (!budget) return true;
  if (budget->used > budget->limit || bytes > budget->limit - budget->used) {
    if (budget->depth > 0) budget->refusal_room = kRefusalBytes;
    return false;
  }
  budget->used += bytes;
  return true;
}

void RefundScriptMemory(void* account, size_t bytes) {
  auto* budget = static_cast<Budget*>(account);
  if (budget) budget->used -= bytes < budget->used ? bytes : budget->used;
}
