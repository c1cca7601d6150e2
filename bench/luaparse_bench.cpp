// What parsing under the time limit costs an honest script: the source read in pieces with the clock
// read between them, in a budgeted call of its own as the program parses a level's script, beside Lua's
// own luaL_loadbuffer in a plain state.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "scripting/limits/boundedparse.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// Ordinary level code of about the bytes given: functions, tables, strings, loops and comments.
std::string HonestSource(size_t bytes) {
  std::string source = "local M = {}\n";
  for (int i = 0; source.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    source += "function M.f" + n +
              "(dt, t)\n"
              "  local x, y = math.sin(t * 0.5) * 10, math.cos(t) * 3\n"
              "  if x > y and t < 100 or dt == 0 then x = x + 1 else y = y - 1 end\n"
              "  local list = {1, 2, 3, 'text " +
              n +
              "', name = 'n', [4] = 5.5}\n"
              "  for i = 1, #list do x = x + (tonumber(list[i]) or 0) end\n"
              "  return x .. ' ' .. y -- a comment\n"
              "end\n";
  }
  return source;
}

void ParseStock(benchmark::State& state) {
  const std::string source = HonestSource(static_cast<size_t>(state.range(0)));
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    if (luaL_loadbuffer(L, source.data(), source.size(), "=bench") != 0)
      state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  lua_close(L);
}

int LoadSource(lua_State* L, void* job) {
  const auto* source = static_cast<const std::string*>(job);
  return LoadScriptBuffer(L, source->data(), source->size(), "=bench");
}

void ParseBudgeted(benchmark::State& state) {
  std::string source = HonestSource(static_cast<size_t>(state.range(0)));
  lua_State* L = NewBudgetedState(kLuaMemoryLimit, 600);
  for (auto _ : state) {
    if (BudgetedLoad(L, LoadSource, &source) != 0) state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
  CloseBudgetedState(L);
}

// A level script's size and a large module's.
BENCHMARK(ParseStock)->Arg(8 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseBudgeted)->Arg(8 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
