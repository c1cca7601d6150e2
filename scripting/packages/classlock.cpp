// Locks the classes tolua bound for scripts: guarded functions, locked metatables, public tables.
#include "scripting/packages/classlock.h"

#include <cstring>
#include <string>

#include "scripting/limits/luaguard.h"

int Guarded(lua_State* L) {
  return GuardedCall(L, lua_tocfunction(L, lua_upvalueindex(1)));
}

void Guard(lua_State* L, const char* key, const luaL_Reg* calls) {
  lua_pushstring(L, key);
  lua_pushvalue(L, -1);
  lua_rawget(L, -3);
  if (lua_iscfunction(L, -1)) {
    lua_CFunction wrapper = Guarded;
    for (const luaL_Reg* c = calls; c && c->name; ++c) {
      if (std::strcmp(key, c->name) == 0) wrapper = c->func;
    }
    lua_pushcclosure(L, wrapper, 1);
    lua_rawset(L, -3);
  } else {
    lua_pop(L, 2);
  }
}

namespace {

// Every C function of the table at the stack top, and of its ".get" and ".set" tables, except
// tolua's metamethods.
void GuardTable(lua_State* L, const luaL_Reg* calls) {
  // Keys are collected first: a table must not gain keys while lua_next walks it.
  lua_newtable(L);
  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, -3)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING && std::strncmp(lua_tostring(L, -1), "__", 2) != 0) {
      lua_pushvalue(L, -1);
      lua_rawseti(L, -3, ++count);
    }
  }
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, -1, i);
    const char* key = lua_tostring(L, -1);
    lua_pushvalue(L, -1);
    lua_rawget(L, -4);
    bool accessors = lua_istable(L, -1) && (std::strcmp(key, ".get") == 0 || std::strcmp(key, ".set") == 0);
    if (accessors) GuardTable(L, calls);
    lua_pop(L, 1);
    lua_pushvalue(L, -3);
    Guard(L, key, calls);
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
}

// The names tolua keeps in a class's metatable for itself (".get", ".set", ".collector", ".call",
// "__gc", "tolua_ubox", ...): with them a script could free an object behind the program's back,
// call an accessor on another type's memory or read native addresses.
bool IsInternalKey(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) return false;
  const char* key = lua_tostring(L, index);
  return key[0] == '.' || std::strncmp(key, "__", 2) == 0 || std::strncmp(key, "tolua_", 6) == 0;
}

// An object's __index: tolua's (upvalue 1), except that an internal key finds only what the script
// stored on the object itself (tolua keeps that in the userdata's environment, the registry when none).
int IndexMember(lua_State* L) {
  if (IsInternalKey(L, 2)) {
    lua_getfenv(L, 1);
    if (!lua_istable(L, -1) || lua_rawequal(L, -1, LUA_REGISTRYINDEX)) {
      lua_pushnil(L);
      return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// The setter of a field that sizes or names a native object: upvalues are the class and field names.
int RefuseWrite(lua_State* L) {
  return luaL_error(L, "%s.%s is read-only", lua_tostring(L, lua_upvalueindex(1)),
                    lua_tostring(L, lua_upvalueindex(2)));
}

// A function of the class as scripts see it (upvalue 2): called with that table in place of the class
// (new, new_local, the call), tolua's function (upvalue 1) gets its own class table (upvalue 3).
int OnClass(lua_State* L) {
  if (lua_rawequal(L, 1, lua_upvalueindex(2))) {
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_replace(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Pushes OnClass over the function, the public table and the class table at these absolute indices.
void PushOnClass(lua_State* L, int function, int published, int class_table) {
  lua_pushvalue(L, function);
  lua_pushvalue(L, published);
  lua_pushvalue(L, class_table);
  lua_pushcclosure(L, OnClass, 3);
}

// Locks the metatable of the class's objects (and of their const kind): getmetatable gives false and
// internal keys stay out of reach; the listed fields refuse writes.
void LockMetatable(lua_State* L, const std::string& type, const std::string& class_name,
                   std::initializer_list<const char*> read_only) {
  luaL_getmetatable(L, type.c_str());
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, -3);
    lua_pushstring(L, "__index");
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    lua_pushcclosure(L, IndexMember, 1);
    lua_rawset(L, -3);
    lua_pushstring(L, ".set");
    lua_rawget(L, -2);
    for (const char* field : read_only) {
      if (!lua_istable(L, -1)) break;
      lua_pushstring(L, field);
      lua_pushstring(L, class_name.c_str());
      lua_pushstring(L, field);
      lua_pushcclosure(L, RefuseWrite, 2);
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

void GuardClass(lua_State* L, const char* name, const luaL_Reg* calls) {
  luaL_getmetatable(L, name);
  if (lua_istable(L, -1)) GuardTable(L, calls);
  lua_pop(L, 1);
}

void PublishClass(lua_State* L, const char* name, std::initializer_list<const char*> read_only) {
  LockMetatable(L, name, name, read_only);
  LockMetatable(L, std::string("const ") + name, name, read_only);
  luaL_getmetatable(L, name);
  const int class_table = lua_gettop(L);
  lua_newtable(L);
  const int published = class_table + 1;
  lua_pushnil(L);
  while (lua_next(L, class_table)) {
    if (lua_type(L, -2) == LUA_TSTRING && !IsInternalKey(L, -2) && lua_iscfunction(L, -1)) {
      lua_pushvalue(L, -2);
      PushOnClass(L, lua_gettop(L) - 1, published, class_table);
      lua_rawset(L, published);
    }
    lua_pop(L, 1);
  }
  lua_pushstring(L, ".call");
  lua_rawget(L, class_table);
  if (lua_iscfunction(L, -1)) {
    lua_newtable(L);
    lua_pushstring(L, "__call");
    PushOnClass(L, published + 1, published, class_table);
    lua_rawset(L, -3);
    lua_pushstring(L, "__metatable");
    lua_pushboolean(L, 0);
    lua_rawset(L, -3);
    lua_setmetatable(L, published);
  }
  lua_pushvalue(L, published);
  lua_setglobal(L, name);
  lua_settop(L, class_table - 1);
}
