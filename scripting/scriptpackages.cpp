#include "scripting/scriptpackages.h"

#include <tolua++.h>

#include <cstring>
#include <exception>
#include <lua.hpp>

#include "scripting/luabudget.h"
#include "scripting/luaguard.h"
#include "scripting/scriptframebuffers.h"

// The generated openers.
int tolua_math3_open(lua_State* tolua_S);
int tolua_textureframebuffer_open(lua_State* tolua_S);

namespace {

// Calls the package function in upvalue 1; an exception becomes a Lua error after its handler ends.
int Guarded(lua_State* L) {
  lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(1));
  char message[lua_guard_detail::kMessageSize];
  bool too_long = false;
  try {
    return f(L);
  } catch (const ScriptCallTooLong&) {
    too_long = true;
  } catch (const std::exception& e) {
    lua_guard_detail::CopyMessage(message, e.what());
  } catch (...) {
    lua_guard_detail::CopyMessage(message, "unknown C++ exception");
  }
  if (too_long) return ScriptTimeUp(L);
  return luaL_error(L, "%s", message);
}

// The script's `new`: the render target it returns belongs to the script until `delete`.
int GuardedNew(lua_State* L) {
  int results = Guarded(L);
  if (results == 1 && lua_isuserdata(L, -1)) TrackScriptFramebuffer(L, -1);
  return results;
}

// The script's `delete`: tolua has deleted the native object once the call returns.
int GuardedDelete(lua_State* L) {
  int results = Guarded(L);
  // Only a TextureFramebuffer object gets this far; its box still holds the deleted pointer.
  void* native = *static_cast<void**>(lua_touserdata(L, 1));
  if (native) ForgetScriptFramebuffer(L, 1, native);
  return results;
}

// Replaces the C function at the key of the table at the stack top by a guarded closure over it.
void Guard(lua_State* L, const char* key) {
  lua_pushstring(L, key);
  lua_pushvalue(L, -1);
  lua_rawget(L, -3);
  if (lua_iscfunction(L, -1)) {
    lua_CFunction wrapper = Guarded;
    if (std::strcmp(key, "new") == 0) wrapper = GuardedNew;
    if (std::strcmp(key, "delete") == 0) wrapper = GuardedDelete;
    lua_pushcclosure(L, wrapper, 1);
    lua_rawset(L, -3);
  } else {
    lua_pop(L, 2);
  }
}

// Every C function of the table at the stack top, and of its ".get" and ".set" tables, except
// tolua's metamethods.
void GuardTable(lua_State* L) {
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
    if (accessors) GuardTable(L);
    lua_pop(L, 1);
    lua_pushvalue(L, -3);
    Guard(L, key);
    lua_pop(L, 2);
  }
  lua_pop(L, 1);
}

void GuardClass(lua_State* L, const char* name) {
  luaL_getmetatable(L, name);
  if (lua_istable(L, -1)) GuardTable(L);
  lua_pop(L, 1);
}

}  // namespace

int OpenMath3Package(lua_State* L) {
  tolua_math3_open(L);
  GuardClass(L, "Vec3d");
  GuardClass(L, "Vec4d");
  return 0;
}

int OpenTextureFramebufferPackage(lua_State* L) {
  tolua_textureframebuffer_open(L);
  GuardClass(L, "TextureFramebuffer");
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Guard(L, "BindScreenFB");
  lua_pop(L, 1);
  return 0;
}
