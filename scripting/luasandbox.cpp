#include "scripting/luasandbox.h"

#include <initializer_list>

namespace {

// Pushes t[name] of the table at the index, raw; nil when the value there is not a table.
void RawField(lua_State* L, int index, const char* name) {
  if (!lua_istable(L, index)) {
    lua_pushnil(L);
    return;
  }
  lua_pushstring(L, name);
  lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
}

// Sets t[name] = nil in the table at the stack top, when it is a table.
void RawClear(lua_State* L, const char* name) {
  if (!lua_istable(L, -1)) return;
  lua_pushstring(L, name);
  lua_pushnil(L);
  lua_rawset(L, -3);
}

// Drops the given C functions from the array part of the table at the stack top, keeping the order
// of the other entries.
void RemoveFromList(lua_State* L, const LuaCSearchers& searchers) {
  if (!lua_istable(L, -1)) return;
  int kept = 0;
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      for (int j = kept + 1; j < i; ++j) {
        lua_pushnil(L);
        lua_rawseti(L, -2, j);
      }
      return;
    }
    lua_CFunction f = lua_tocfunction(L, -1);
    if (f && (f == searchers.c || f == searchers.all_in_one)) {
      lua_pop(L, 1);
    } else {
      lua_rawseti(L, -2, ++kept);
    }
  }
}

}  // namespace

LuaCSearchers FindCSearchers(lua_State* L) {
  LuaCSearchers found;
  RawField(L, LUA_GLOBALSINDEX, "package");
  RawField(L, -1, "loaders");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, 3);
    found.c = lua_tocfunction(L, -1);
    lua_rawgeti(L, -2, 4);
    found.all_in_one = lua_tocfunction(L, -1);
    lua_pop(L, 2);
  }
  lua_pop(L, 2);
  return found;
}

void RemoveFileAccess(lua_State* L, const LuaCSearchers& searchers) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  for (const char* name : {"io", "loadfile", "dofile"}) RawClear(L, name);

  RawField(L, -1, "os");
  for (const char* name : {"execute", "remove", "rename", "exit", "getenv", "tmpname"}) RawClear(L, name);
  lua_pop(L, 1);

  RawField(L, -1, "package");
  RawClear(L, "loadlib");
  RawField(L, -1, "loaders");
  RemoveFromList(L, searchers);
  lua_pop(L, 3);

  // require answers from the registry's list of loaded modules, which still holds io.
  RawField(L, LUA_REGISTRYINDEX, "_LOADED");
  RawClear(L, "io");
  lua_pop(L, 1);
}
