// Limits that keep a script from freezing the game: a call into Lua that runs longer than
// kLuaCallSeconds ends with a Lua error (a count hook), and a state's memory stays under kLuaMemoryLimit
// (its allocator refuses more, which Lua raises as "not enough memory").
#pragma once

#include <cstddef>
#include <lua.hpp>

constexpr double kLuaCallSeconds = 5;
constexpr size_t kLuaMemoryLimit = size_t{1} << 30;

// A state with the limited allocator and the count hook; closed by CloseBudgetedState.
lua_State* NewBudgetedState(size_t memory_limit = kLuaMemoryLimit, double seconds = kLuaCallSeconds);
void CloseBudgetedState(lua_State* L);

// lua_pcall under the time limit: the outermost call into a state starts its clock. In a state made
// otherwise it is a plain lua_pcall.
int BudgetedPcall(lua_State* L, int nargs, int nresults, int errfunc);

// Wraps pcall, xpcall and coroutine.resume so that they pass the time-limit error on: a script cannot
// catch it and run on.
void GuardProtectedCalls(lua_State* L);
