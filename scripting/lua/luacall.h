// The protected call of a Lua function by name that CallGlobal, Call and LuaFunctionCaller share.
#pragma once

struct lua_State;

// Pushes a call's arguments (data is the caller's).
using LuaArgumentPusher = void (*)(lua_State* L, const void* data);

// Calls table[name] under the time limit (BudgetedPcall, naming the call after the function) with the
// argument_count values push pushes, with RunningScriptFile the file of the function while it runs;
// returns Lua's status, with nresults results or the error at the
// stack top. What the call needs is pushed in a protected call of its own, so that a state whose memory
// is full fails the call with the memory error rather than raising outside any protected call; the
// lookup runs inside the call (metamethods of the table apply), so an error there is reported like any
// error of the call. A table index that holds no table makes the lookup fail as indexing nil.
int CallByName(lua_State* L, int table_index, const char* name, int argument_count, LuaArgumentPusher push,
               const void* data, int nresults);
