// What the time limit costs a script: a loop of Lua instructions, calls of a C function, a script frame of
// draw calls, pattern matching and sorting in a state with the limit's hooks and bounded library calls,
// and the outermost calls of a frame's hooks, each timed on its own, beside a plain Lua state doing the
// same work.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luamachine.h"

namespace {

const char kLoop[] = "local s = 0 for i = 1, 1000000 do s = s + i % 7 end";
const char kCalls[] = "local abs = math.abs local s = 0 for i = 1, 100000 do s = s + abs(i) end";
const char kPatterns[] =
    "local line = string.rep('key_name = value_text; ', 40) local n = 0 "
    "for i = 1, 200 do for k, v in line:gmatch('(%w+)%s*=%s*(%w+)') do n = n + #k end "
    "n = n + #line:gsub('%s+', ' ') end";
// A visualizer's frame: 20,000 calls of a C function shaped like gl.Vertex and about 200,000 Lua
// instructions in all. Both states call the same function, so only the limit's cost differs.
const char kFrame[] =
    "local v = gl.Vertex local s = 0 for i = 1, 20000 do v(i, i * 0.5, 1) end "
    "for i = 1, 20000 do s = s + i % 7 end";
const char kSort[] = "local t = {} for i = 1, 20000 do t[i] = (i * 7919) % 10007 end table.sort(t)";

int Vertex(lua_State* L) {
  benchmark::DoNotOptimize(luaL_checknumber(L, 1) + luaL_checknumber(L, 2) + luaL_checknumber(L, 3));
  return 0;
}

void Run(benchmark::State& state, const char* code, bool bounded) {
  lua_State* L = bounded ? NewBudgetedState(kLuaMemoryLimit, 600) : luaL_newstate();
  luaL_openlibs(L);
  if (bounded) BoundLibraryCalls(L);
  lua_newtable(L);
  lua_pushcfunction(L, Vertex);
  lua_setfield(L, -2, "Vertex");
  lua_setglobal(L, "gl");
  for (auto _ : state) {
    luaL_loadstring(L, code);
    if (BudgetedPcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
  }
  if (bounded) {
    CloseBudgetedState(L);
  } else {
    lua_close(L);
  }
}

// A frame's hooks: 100 outermost calls of a small Lua function, each pushed as the program calls a hook.
void Hooks(benchmark::State& state, bool bounded) {
  lua_State* L = bounded ? NewBudgetedState(kLuaMemoryLimit, 600) : luaL_newstate();
  luaL_openlibs(L);
  if (bounded) BoundLibraryCalls(L);
  luaL_loadstring(L, "function hook(dt) local s = 0 for i = 1, 20 do s = s + i * dt end return s end");
  BudgetedPcall(L, 0, 0, 0);
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      lua_getglobal(L, "hook");
      lua_pushnumber(L, 0.016);
      if (BudgetedPcall(L, 1, 0, 0, "hook") != 0) state.SkipWithError(lua_tostring(L, -1));
    }
  }
  if (bounded) {
    CloseBudgetedState(L);
  } else {
    lua_close(L);
  }
}

BENCHMARK_CAPTURE(Run, LoopPlain, kLoop, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, LoopBounded, kLoop, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, CallsPlain, kCalls, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, CallsBounded, kCalls, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, FramePlain, kFrame, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Run, FrameBounded, kFrame, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Run, PatternsPlain, kPatterns, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, PatternsBounded, kPatterns, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, SortPlain, kSort, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Run, SortBounded, kSort, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hooks, HooksPlain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Hooks, HooksBounded, true)->Unit(benchmark::kMicrosecond);

// A frame's hooks as the program calls them: 100 calls by name of a small Lua function in the program's
// state (each object's hook), each an outermost call.
void HooksByName(benchmark::State& state) {
  LuaMachine lua;
  lua.DoString("function hook(dt) local s = 0 for i = 1, 20 do s = s + i * dt end return s end", "hooks");
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) lua.CallGlobal("hook", 0.016);
  }
}
BENCHMARK(HooksByName)->Unit(benchmark::kMicrosecond);

}  // namespace
