// The protected call of a Lua function by name.
#include "scripting/lua/luacall.h"

#include <lua.hpp>

#include "scripting/limits/luaguard.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/runningscript.h"

namespace {

// Stack: table, name, arguments. Looks the function up and calls it, returning all its results.
int CallByName(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_gettable(L, 1);
  lua_replace(L, 1);
  lua_remove(L, 2);
  SetRunningScriptFile(FunctionFile(L, 1));
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

void PushCallByName(lua_State* L, int table_index, const char* name, int argument_count) {
  int top = lua_gettop(L);
  bool pseudo = table_index <= LUA_REGISTRYINDEX;
  if (!pseudo && table_index < 0) table_index = top + table_index + 1;
  lua_checkstack(L, 1 + kCallByNameSlots + argument_count);
  lua_pushcfunction(L, LuaGuarded<CallByName>);
  if (pseudo || (table_index >= 1 && table_index <= top)) {
    lua_pushvalue(L, table_index);
  } else {
    lua_pushnil(L);  // no table there: the lookup fails as indexing nil
  }
  lua_pushstring(L, name);
}

int CallPushedByName(lua_State* L, int argument_count, int result_count, const char* name) {
  const char* outer = RunningScriptFile();
  const int status = BudgetedPcall(L, kCallByNameSlots + argument_count, result_count, 0, name);
  SetRunningScriptFile(outer);
  return status;
}

const char* LuaErrorText(lua_State* L) {
  const char* text = lua_tostring(L, -1);
  return text ? text : "(error object is not a string)";
}
