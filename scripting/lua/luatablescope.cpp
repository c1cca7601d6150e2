// Opening a sub-table of the table at the Lua stack top for the length of a block.
#include "scripting/lua/luatablescope.h"

#include <lua.hpp>

#include "scripting/lua/luamachine.h"

LuaTableScope::LuaTableScope(LuaMachine& machine, const std::string& name, bool create) : machine_(machine) {
  lua_State* L = machine_.State();
  if (name.empty()) {
    lua_checkstack(L, 1);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return;
  }
  lua_checkstack(L, 2);
  lua_pushstring(L, name.c_str());
  Open(create);
}

LuaTableScope::LuaTableScope(LuaMachine& machine, int key, bool create) : machine_(machine) {
  lua_State* L = machine_.State();
  lua_checkstack(L, 2);
  lua_pushinteger(L, key);
  Open(create);
}

void LuaTableScope::Open(bool create) {
  lua_State* L = machine_.State();
  // A parent that is not a table has no fields: a raw read of it would be undefined.
  if (lua_gettop(L) < 2 || !lua_istable(L, -2)) {
    lua_pop(L, 1);
    missing_ = true;
    return;
  }
  lua_pushvalue(L, -1);
  lua_rawget(L, -3);
  if (lua_istable(L, -1)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  if (create) {
    lua_newtable(L);
    created_ = true;
  } else {
    lua_pop(L, 1);
    missing_ = true;
  }
}

LuaTableScope::~LuaTableScope() {
  lua_State* L = machine_.State();
  if (missing_) return;
  if (created_) {
    lua_rawset(L, -3);
  } else {
    lua_pop(L, 1);
  }
}
