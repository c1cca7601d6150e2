// The protected call of a Lua function by name that CallGlobal, Call and LuaFunctionCaller share.
#pragma once

struct lua_State;

// Pushes what a call of table[name] needs; push the arguments after it, then
// lua_pcall(L, kCallByNameSlots + argument count, ...). The lookup runs inside the protected call
// (metamethods of the table apply), so an error there is reported like any error of the call.
constexpr int kCallByNameSlots = 2;
void PushCallByName(lua_State* L, int table_index, const char* name, int argument_count);
// Makes the call PushCallByName and the arguments after it prepared, under the time limit (BudgetedPcall,
// the name naming it), with RunningScriptFile the file of the function while it runs; Lua's status.
int CallPushedByName(lua_State* L, int argument_count, int result_count, const char* name);

// The error message at the stack top; an error value that is not a string has a fixed text.
const char* LuaErrorText(lua_State* L);
