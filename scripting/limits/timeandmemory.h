// The time and memory limits of a script state, which keep a script from freezing the game.
// A call into Lua that uses more than kLuaCallSeconds of its thread's CPU time ends with a Lua error; in
// one of the program's frames its outermost calls share that time, and once they used it the frame's
// further calls are skipped. A state's memory stays under kLuaMemoryLimit (its allocator refuses more,
// which Lua raises as "not enough memory"). The watchdog (scriptwatchdog.h) keeps the time and raises a
// flag; its signal then sets a hook at every instruction of the call's Lua threads (no hook is set while
// the time remains), the allocator looks at the flag at every block, and C functions that loop over
// script data look themselves (CheckScriptTime); work that could not end in time is refused before it
// starts by the function itself, with its own error.
#pragma once

#include <cstddef>
#include <lua.hpp>

constexpr double kLuaCallSeconds = 5;
constexpr size_t kLuaMemoryLimit = size_t{1} << 30;
// What the program may allocate past the limit between calls.
constexpr size_t kHostBytes = size_t{1} << 20;
// ThreadSanitizer runs a signal's handler only once its thread enters a function it intercepts, which a
// loop of Lua alone never does: in its builds a call whose time remains keeps a hook every
// kSignalHookCount instructions that enters one. Elsewhere no hook is set while the time remains.
#if defined(__SANITIZE_THREAD__)
constexpr int kSignalHookCount = 1000;
#else
constexpr int kSignalHookCount = 0;
#endif

// A state whose allocator keeps memory_limit and whose outermost calls (BudgetedPcall) have seconds of
// time; a hook is set on it only once a call's time is up (but kSignalHookCount's). Closed by
// CloseBudgetedState, which also runs the registered clean-ups (RegisterScriptCleanup).
lua_State* NewBudgetedState(size_t memory_limit = kLuaMemoryLimit, double seconds = kLuaCallSeconds);
// Readies a state for closing: no collection step from here on (it could run a Lua finalizer, where
// no hook fires) and no memory limit (what closing does in the state allocates, and must not fail).
// CloseBudgetedState does it first; a caller that uses the state before that calls it earlier.
void StopBudgetedState(lua_State* L);
// Frees the state without running its Lua finalizers, which no time limit could end: the C
// collectors of the objects tolua owns run, then every block the state took is freed.
void CloseBudgetedState(lua_State* L);

// lua_pcall under the time limit: the outermost call into a state starts its time; what names it in the
// watchdog's log (it must live until the call returns). In a frame (BeginScriptFrame) the outermost
// calls into a state share one limit of CPU time and one of wall time; once they used it, the frame's
// further outermost calls and all those of the next frame (in which the game answers its player) are
// skipped: the function and arguments are popped, the time-limit error is pushed in their place and
// the status is kScriptCallSkipped. The skipped calls are counted and logged once, as the frame after
// ends. Outside the frames each outermost call has a limit of its own. Between outermost calls the
// collector keeps Lua's default pace, whatever the script set, so that the program's own pushes run no
// long collection outside any call's time. In a state made otherwise it is a plain lua_pcall.
constexpr int kScriptCallSkipped = -1;
int BudgetedPcall(lua_State* L, int nargs, int nresults, int errfunc, const char* what = nullptr);
// BudgetedPcall of the function find gives: the stack holds the call's nargs arguments, then find and
// its find_args arguments. Within the call's time find runs first, protected, and the function it gives
// is called with the arguments, as the outermost call, with no C call between (its depth of nested calls
// is a main chunk's); an error of find ends the call with it.
int BudgetedPcallFound(lua_State* L, int nargs, int find_args, int nresults, const char* what);

// lua_resume of the coroutine co by the Lua thread L under L's time limit: while co runs, the flag
// reaches it at its next instruction, as it reaches every thread that resumed it; resumed once the
// time is up, co ends at its first instruction.
int BudgetedResume(lua_State* L, lua_State* co, int narg);

// Native memory a script makes the program take (GL textures and display lists, the arrays OpenGL keeps,
// render targets and the images it renders) counts against the same limit as its Lua heap, in the
// state's account (the same for all its threads; null for a state made otherwise). A charge is false,
// with nothing counted, when the bytes would pass the limit; in a state made otherwise it always passes.
void* ScriptMemoryAccount(lua_State* L);
bool ChargeScriptMemory(lua_State* L, size_t bytes);
// Gives back what a charge counted, once the program freed it.
void RefundScriptMemory(void* account, size_t bytes);

// The file of the innermost function from a file that the running outermost call begun on L runs,
// looked for on its Lua threads from the innermost out; null when it runs none. For the watchdog's
// backstop, with the call's thread parked: no allocation and no lock.
const char* InnermostScriptFile(lua_State* L);

// Ends the running call when its time is up. A call whose time is up ends with the time-limit error,
// which no pcall, xpcall, coroutine.resume or load keeps: it is raised again at the next instruction
// until the outermost call returns, and it runs no message handler.
void CheckScriptTime(lua_State* L);

// What a binding that makes native objects for scripts does at the end of every outermost call (ends
// what a failed or stopped script left open) and when a state closes, first of all (frees what the
// script made). Registering the same clean-up again changes nothing; they run in the order registered.
struct ScriptCleanup {
  void (*call_ended)();
  void (*state_closing)(lua_State* L);
  // At the start of each of the program's frames (BeginScriptFrame); may be null.
  void (*frame_began)() = nullptr;
};
void RegisterScriptCleanup(const ScriptCleanup& cleanup);

// Marks the start of one of the program's frames (its input, one game step and one drawn frame),
// before anything in it can call a script; it ends the frame before. The calls skipped up to a frame
// that rests after one whose time ran out are logged as it ends: "(N:ScriptFrame) <count> script calls
// skipped: a frame's scripts ran longer than <seconds> seconds". A state built in a frame (a level
// entered) has the frame's whole limit for itself.
void BeginScriptFrame();
// Ends the program's frames (before its shut-down): from here on each outermost call has a limit of its
// own again, as before the first frame.
void EndScriptFrame();

#if VELTRANE_TEST_SEAMS
// The limit of the states the program builds from now on (a seam for tests).
void SetLuaCallSeconds(double seconds);
#endif
// The limit of the states the program builds: kLuaCallSeconds, unless a test set another.
double LuaCallSeconds();
