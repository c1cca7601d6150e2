// The walks over a script table that write and read an object's data members, and creation from
// such a table.
#include <lua.hpp>

#include "scripting/lua/luamachine.h"
#include "scripting/lua/scriptlog.h"
#include "world/gameobject.h"

namespace {

// The key below the value at the stack top, as text. A number is converted on a copy, so lua_next
// still sees the key it gave; keys of other kinds have no name and are refused.
bool KeyName(lua_State* L, std::string& name) {
  int type = lua_type(L, -2);
  if (type == LUA_TSTRING) {
    name = lua_tostring(L, -2);
    return true;
  }
  if (type == LUA_TNUMBER) {
    lua_pushvalue(L, -2);
    name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return true;
  }
  return false;
}

}  // namespace

bool GameObjectFactoryAbstract::SetDataMembers(GameObject* object, LuaMachine* table) {
  lua_State* L = table->State();
  int t = lua_gettop(L);
  bool result = true;
  std::string name;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    if (!KeyName(L, name)) {
      WriteScriptLine(__FUNCTION__, "data to object",
                      std::string("data to object: key of type ") + luaL_typename(L, -2) + " skipped");
      result = false;
    } else {
      auto it = members.find(name);
      if (it != members.end())
        it->second.read(object, L, lua_gettop(L));
      else
        result = false;
    }
    lua_pop(L, 1);
  }
  return result;
}

bool GameObjectFactoryAbstract::GetDataMembers(GameObject* object, LuaMachine* table) {
  lua_State* L = table->State();
  int t = lua_gettop(L);
  lua_pushstring(L, "get_all");
  lua_rawget(L, t);
  bool all = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (all) {
    for (const auto& [name, entry] : members) {
      lua_pushstring(L, name.c_str());
      entry.push(object, L);
      lua_rawset(L, t);
    }
    return true;
  }

  bool result = true;
  std::vector<std::string> names;
  std::string name;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    if (KeyName(L, name)) {
      names.push_back(name);
    } else {
      WriteScriptLine(__FUNCTION__, "data to lua",
                      std::string("data to lua: key of type ") + luaL_typename(L, -2) + " skipped");
      result = false;
    }
    lua_pop(L, 1);
  }
  for (const std::string& n : names) {
    auto it = members.find(n);
    if (it == members.end()) {
      WriteScriptLine(__FUNCTION__, "data to lua",
                      "data to lua: data member " + n + " does not exist in the object " + kind_name);
      result = false;
      continue;
    }
    lua_pushstring(L, n.c_str());
    it->second.push(object, L);
    lua_rawset(L, t);
  }
  return result;
}

PGameObject GameObjectFactoryList::NewFromLua(LuaMachine* table) {
  GameObjectFactoryAbstract* factory = FindFactory(table->GetString("type"));
  return factory ? factory->New(table) : nullptr;
}
