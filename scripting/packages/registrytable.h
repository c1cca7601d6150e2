// The tables the packages keep in the Lua registry under a name of their own.
#pragma once

#include <lua.hpp>

// Pushes the registry table `name`, made when missing.
inline void PushRegistryTable(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, name);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, name);
}
