// Opening a sub-table of the table at the Lua stack top for the length of a block.
#include "scripting/lua/luatablescope.h"

#include <lua.hpp>

#include "scripting/limits/luaprotected.h"
#include "scripting/lua/luamachine.h"

LuaTableScope::LuaTableScope(LuaMachine& machine, const std::string& name, bool create) : machine_(machine) {
  if (name.empty()) {
    lua_pushvalue(machine_.State(), LUA_GLOBALSINDEX);
    return;
  }
  Open(create, [&name](lua_State* L) { lua_pushlstring(L, name.data(), name.size()); });
}

LuaTableScope::LuaTableScope(LuaMachine& machine, int key, bool create) : machine_(machine) {
  Open(create, [key](lua_State* L) { lua_pushinteger(L, key); });
}

template <class PushKey>
void LuaTableScope::Open(bool create, const PushKey& push_key) {
  lua_State* L = machine_.State();
  // A parent that is not a table has no fields: a raw read of it would be undefined.
  if (lua_gettop(L) < 1 || !lua_istable(L, -1)) {
    missing_ = true;
    return;
  }
  bool made = false;
  lua_pushvalue(L, -1);
  LuaProtected(L, 1, 1, [&](lua_State* S) {
    push_key(S);
    lua_rawget(S, 1);
    if (lua_istable(S, -1) || !create) return;
    lua_pop(S, 1);
    push_key(S);
    lua_newtable(S);
    lua_pushvalue(S, -1);
    lua_insert(S, -3);
    lua_rawset(S, 1);
    made = true;
  });
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    missing_ = true;
    return;
  }
  created_ = made;
}

LuaTableScope::~LuaTableScope() {
  if (!missing_) lua_pop(machine_.State(), 1);
}
