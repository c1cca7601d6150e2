// The protected call of a Lua function by name.
#include "scripting/lua/luacall.h"

#include <lua.hpp>

#include "scripting/limits/luaguard.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/runningscript.h"

namespace {

// Stack: table, name, arguments. Looks the function up and calls it, returning all its results.
int LookUpAndCall(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, 1);
  lua_replace(L, 1);
  lua_remove(L, 2);
  SetRunningScriptFile(FunctionFile(L, 1));
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// The function, the table, the name and the arguments.
constexpr int kCallSlots = 3;

}  // namespace

int CallByName(lua_State* L, int table_index, const char* name, int argument_count, LuaArgumentPusher push,
               const void* data, int nresults) {
  const int top = lua_gettop(L);
  const bool pseudo = table_index <= LUA_REGISTRYINDEX;
  if (!pseudo && table_index < 0) table_index = top + table_index + 1;
  // The table goes in as an argument: the protected call's own stack cannot reach the caller's.
  if (!pseudo && table_index >= 1 && table_index <= top) {
    lua_pushvalue(L, table_index);
  } else {
    lua_pushnil(L);
  }
  try {
    LuaProtected(L, 1, kCallSlots + argument_count, [&](lua_State* S) {
      luaL_checkstack(S, kCallSlots + argument_count, "too many arguments");
      lua_pushcfunction(S, LuaGuarded<LookUpAndCall>);
      lua_pushvalue(S, pseudo ? table_index : 1);
      lua_pushstring(S, name);
      push(S, data);
    });
  } catch (const LuaRaised& raised) {
    PushLuaRaised(L);
    return raised.status;
  }
  const char* outer = RunningScriptFile();
  const int status = BudgetedPcall(L, kCallSlots - 1 + argument_count, nresults, 0, name);
  SetRunningScriptFile(outer);
  return status;
}
