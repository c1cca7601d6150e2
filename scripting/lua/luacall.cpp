// The protected call of a Lua function by name.
#include "scripting/lua/luacall.h"

#include <lua.hpp>

#include "scripting/limits/luaguard.h"
#include "scripting/limits/luaprotected.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/runningscript.h"

namespace {

// Stack: table, name. Gives table[name], which becomes the running script file.
int LookUp(lua_State* L) {
  lua_gettable(L, 1);
  SetRunningScriptFile(FunctionFile(L, -1));
  return 1;
}

// The look-up function, the table and the name.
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
    LuaProtected(L, 1, argument_count + kCallSlots, [&](lua_State* S) {
      luaL_checkstack(S, argument_count + kCallSlots, "too many arguments");
      push(S, data);
      lua_pushcfunction(S, LuaGuarded<LookUp>);
      lua_pushvalue(S, pseudo ? table_index : 1);
      lua_pushstring(S, name);
    });
  } catch (const LuaRaised& raised) {
    PushLuaRaised(L);
    return raised.status;
  }
  const char* outer = RunningScriptFile();
  const int status = BudgetedPcallFound(L, argument_count, kCallSlots - 1, nresults, name);
  SetRunningScriptFile(outer);
  return status;
}
