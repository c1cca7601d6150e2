// The program's string.find, match, gmatch, gsub and table.sort beside Lua 5.1's own functions: the same
// code in two states with the time limit's hooks, one with Lua's library as it comes, the other with the
// program's bounded calls. Only the functions differ.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "scripting/limits/boundedlibraries.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// Made once per state, outside the timing: 100,000 words and 100 numbers.
const char kSetup[] =
    "local seed = 1\n"
    "local function next() seed = (seed * 1103515245 + 12345) % 2147483648 return seed end\n"
    "words = {}\n"
    "for i = 1, 100000 do\n"
    "  local w = {}\n"
    "  for k = 1, 3 + next() % 8 do w[k] = string.char(97 + next() % 26) end\n"
    "  words[i] = table.concat(w)\n"
    "end\n"
    "numbers = {}\n"
    "for i = 1, 100 do numbers[i] = next() % 1000 / 7 end\n"
    "text = string.rep('key_name = value_text; (a (b) c) 12.5e3 ', 40)\n";

const char kSortStrings[] = "local t = {} for i = 1, #words do t[i] = words[i] end table.sort(t)";
// 100 frames of a script that sorts 100 numbers each frame.
const char kSortNumbers[] =
    "for f = 1, 100 do local t = {} for i = 1, 100 do t[i] = numbers[i] end table.sort(t) end";
const char kSortNumbersBy[] =
    "local less = function(a, b) return a > b end "
    "for f = 1, 100 do local t = {} for i = 1, 100 do t[i] = numbers[i] end table.sort(t, less) end";
const char kGmatch[] =
    "local n = 0 for i = 1, 100 do for k, v in text:gmatch('(%w+)%s*=%s*(%w+)') do n = n + #k end end";
const char kGsub[] = "for i = 1, 100 do text:gsub('%s+', ' ') text:gsub('%a+', '<%0>') end";
const char kGsubFunction[] = "for i = 1, 100 do text:gsub('%w+', function(w) return w end) end";
const char kFind[] =
    "for i = 1, 100 do text:find('value_text;%s*$') text:find('(%d+)%.(%d+)e(%d)') "
    "text:find('%b()', 20) text:match('^(.-)=') end";
const char kBacktrack[] = "local s = string.rep('a', 60) for i = 1, 5 do s:find('.-.-.-b') end";
const char kPlainFind[] = "for i = 1, 2000 do text:find('c) 12.5e3 key', 1, true) text:find('zz') end";

void Run(benchmark::State& state, const char* code, bool program) {
  lua_State* L = NewBudgetedState(kLuaMemoryLimit, 600);
  luaL_openlibs(L);
  if (program) BoundLibraryCalls(L);
  luaL_loadstring(L, kSetup);
  BudgetedPcall(L, 0, 0, 0);
  for (auto _ : state) {
    luaL_loadstring(L, code);
    if (BudgetedPcall(L, 0, 0, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
  }
  CloseBudgetedState(L);
}

#define LUA51_PAIR(name, code)                                                     \
  BENCHMARK_CAPTURE(Run, name##Lua51, code, false)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_CAPTURE(Run, name##Program, code, true)->Unit(benchmark::kMicrosecond)

LUA51_PAIR(SortStrings, kSortStrings);
LUA51_PAIR(SortNumbers, kSortNumbers);
LUA51_PAIR(SortNumbersBy, kSortNumbersBy);
LUA51_PAIR(Gmatch, kGmatch);
LUA51_PAIR(Gsub, kGsub);
LUA51_PAIR(GsubFunction, kGsubFunction);
LUA51_PAIR(Find, kFind);
LUA51_PAIR(Backtrack, kBacktrack);
LUA51_PAIR(PlainFind, kPlainFind);

}  // namespace
