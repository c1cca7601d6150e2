// coroutine.resume and coroutine.wrap as Lua 5.1's own, each resume under the time limit
// (BudgetedResume), so that the flag reaches every coroutine a call runs.
#pragma once

#include <lua.hpp>

// Replaces coroutine.resume and coroutine.wrap of the state's coroutine table, when it has one.
void BoundCoroutineCalls(lua_State* L);
