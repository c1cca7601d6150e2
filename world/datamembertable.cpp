// The walks over a script table that write and read an object's data members, and creation from
// such a table.
#include <lua.hpp>

#include "scripting/limits/luaprotected.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/scriptlog.h"
#include "world/gameobject.h"

namespace {

// The key at the index as text, read without converting it (lua_next must see the key it gave, and a
// conversion allocates); keys of other kinds have no name and are refused.
bool KeyName(lua_State* L, int index, std::string& name) {
  size_t size = 0;
  const char* text = LuaTextOf(L, index, &size);
  if (!text) return false;
  name.assign(text, size);
  return true;
}

// t[name] = the member's value; the pushes are made in a protected call (LuaRaised when they fail).
void SetMember(lua_State* L, int t, const std::string& name, GameObject* object,
               const DataMemberEntry& entry) {
  lua_pushvalue(L, t);
  LuaProtected(L, 1, 0, [&](lua_State* S) {
    lua_pushlstring(S, name.data(), name.size());
    entry.push(object, S);
    lua_rawset(S, 1);
  });
}

// The same with the key at the stack top, which stays.
void StoreMember(lua_State* L, int t, GameObject* object, const DataMemberEntry& entry) {
  lua_pushvalue(L, t);
  lua_pushvalue(L, -2);
  LuaProtected(L, 2, 0, [&](lua_State* S) {
    lua_pushvalue(S, 2);
    entry.push(object, S);
    lua_rawset(S, 1);
  });
}

}  // namespace

// Reads only: no Lua call here raises.
bool GameObjectFactoryAbstract::SetDataMembers(GameObject* object, LuaMachine* table) {
  lua_State* L = table->State();
  int t = lua_gettop(L);
  bool result = true;
  std::string name;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    if (!KeyName(L, -2, name)) {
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

// The values are set under the keys as the walk finds them: a table may have its existing fields
// changed while lua_next walks it.
bool GameObjectFactoryAbstract::GetDataMembers(GameObject* object, LuaMachine* table) {
  lua_State* L = table->State();
  const int t = lua_gettop(L);
  bool all = false;
  if (table->GetField("get_all", all)) {
    for (const auto& [member, entry] : members) SetMember(L, t, member, object, entry);
    return true;
  }

  bool result = true;
  std::string name;
  lua_pushnil(L);
  while (lua_next(L, t) != 0) {
    lua_pop(L, 1);
    if (!KeyName(L, -1, name)) {
      WriteScriptLine(__FUNCTION__, "data to lua",
                      std::string("data to lua: key of type ") + luaL_typename(L, -1) + " skipped");
      result = false;
      continue;
    }
    auto it = members.find(name);
    if (it == members.end()) {
      WriteScriptLine(__FUNCTION__, "data to lua",
                      "data to lua: data member " + name + " does not exist in the object " + kind_name);
      result = false;
      continue;
    }
    StoreMember(L, t, object, it->second);
  }
  return result;
}

PGameObject GameObjectFactoryList::NewFromLua(LuaMachine* table) {
  GameObjectFactoryAbstract* factory = FindFactory(table->GetString("type"));
  return factory ? factory->New(table) : nullptr;
}
