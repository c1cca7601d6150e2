#include "scripting/scriptpackages.h"

#include <tolua++.h>

#include <cstring>
#include <exception>
#include <lua.hpp>

#include "glhelper/gl/texture.h"
#include "scripting/luabudget.h"
#include "scripting/luaguard.h"
#include "scripting/scriptframebuffers.h"

// The generated openers.
int tolua_math3_open(lua_State* tolua_S);
int tolua_textureframebuffer_open(lua_State* tolua_S);

namespace {

// Calls the package function in upvalue 1; an exception becomes a Lua error after its handler ends,
// the bytes counted for the call given back first.
int GuardedCounting(lua_State* L, size_t counted) {
  lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(1));
  char message[lua_guard_detail::kMessageSize];
  try {
    return f(L);
  } catch (const std::exception& e) {
    lua_guard_detail::CopyMessage(message, e.what());
  } catch (...) {
    lua_guard_detail::CopyMessage(message, "unknown C++ exception");
  }
  RefundScriptMemory(ScriptMemoryAccount(L), counted);
  return luaL_error(L, "%s", message);
}

int Guarded(lua_State* L) {
  return GuardedCounting(L, 0);
}

// The render target at index 1; null for anything else.
TextureFramebuffer* Framebuffer(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "TextureFramebuffer", 0, &error)) return nullptr;
  return *static_cast<TextureFramebuffer**>(lua_touserdata(L, 1));
}

// `new` and `new_local` count the render target's memory while it lives; one made by `new` belongs to
// the script until `delete`.
int NewFramebuffer(lua_State* L, bool tracked, const char* fn) {
  const size_t bytes =
      ChargeScriptImage(L, lua_tonumber(L, 2), lua_tonumber(L, 3), kFramebufferPixelBytes, fn);
  int results = GuardedCounting(L, bytes);
  void* native =
      results == 1 && lua_isuserdata(L, -1) ? *static_cast<void**>(lua_touserdata(L, -1)) : nullptr;
  if (!native) {
    RefundScriptMemory(ScriptMemoryAccount(L), bytes);
    return results;
  }
  if (tracked) TrackScriptFramebuffer(L, -1);
  CountScriptFramebuffer(L, native, bytes);
  return results;
}

int GuardedNew(lua_State* L) {
  return NewFramebuffer(L, true, "TextureFramebuffer:new");
}

int GuardedNewLocal(lua_State* L) {
  return NewFramebuffer(L, false, "TextureFramebuffer:new_local");
}

int GuardedResize(lua_State* L) {
  TextureFramebuffer* target = Framebuffer(L);
  if (!target) return Guarded(L);
  const size_t bytes = ChargeScriptImage(L, lua_tonumber(L, 2), lua_tonumber(L, 3), kFramebufferPixelBytes,
                                         "TextureFramebuffer:Resize");
  int results = GuardedCounting(L, bytes);
  CountScriptFramebuffer(L, target, bytes);
  return results;
}

// The PNG writer holds the pixels while it writes.
int GuardedSaveImage(lua_State* L) {
  TextureFramebuffer* target = Framebuffer(L);
  if (!target) return Guarded(L);
  const size_t bytes =
      ChargeScriptImage(L, target->width, target->height, kSavedPixelBytes, "TextureFramebuffer:SaveImage");
  int results = GuardedCounting(L, bytes);
  RefundScriptMemory(ScriptMemoryAccount(L), bytes);
  return results;
}

// tolua's collector of a `new_local` render target.
int GuardedCollect(lua_State* L) {
  if (TextureFramebuffer* target = Framebuffer(L)) UncountScriptFramebuffer(L, target);
  return Guarded(L);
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
    static const struct {
      const char* key;
      lua_CFunction wrapper;
    } kWrappers[] = {{"new", GuardedNew},           {"new_local", GuardedNewLocal},
                     {".call", GuardedNewLocal},    {"delete", GuardedDelete},
                     {"Resize", GuardedResize},     {"SaveImage", GuardedSaveImage},
                     {".collector", GuardedCollect}};
    lua_CFunction wrapper = Guarded;
    for (const auto& w : kWrappers) {
      if (std::strcmp(key, w.key) == 0) wrapper = w.wrapper;
    }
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
