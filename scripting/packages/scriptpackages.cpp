#include "scripting/packages/scriptpackages.h"

#include <tolua++.h>

#include <cstring>
#include <exception>
#include <initializer_list>
#include <lua.hpp>
#include <string>

#include "glhelper/gl/texture.h"
#include "scripting/limits/luaguard.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/scriptframebuffers.h"

// The generated openers.
int tolua_math3_open(lua_State* tolua_S);
int tolua_textureframebuffer_open(lua_State* tolua_S);

namespace {

// Calls the package function in upvalue 1; an exception becomes a Lua error after its handler ends.
int Guarded(lua_State* L) {
  lua_CFunction f = lua_tocfunction(L, lua_upvalueindex(1));
  char message[lua_guard_detail::kMessageSize];
  try {
    return f(L);
  } catch (const std::exception& e) {
    lua_guard_detail::CopyMessage(message, e.what());
  } catch (...) {
    lua_guard_detail::CopyMessage(message, "unknown C++ exception");
  }
  return luaL_error(L, "%s", message);
}

// The render target at index 1; null for anything else.
TextureFramebuffer* Framebuffer(lua_State* L) {
  tolua_Error error;
  if (!tolua_isusertype(L, 1, "TextureFramebuffer", 0, &error)) return nullptr;
  return *static_cast<TextureFramebuffer**>(lua_touserdata(L, 1));
}

// The bytes a counted call charged (upvalue 2 of its body).
size_t ChargedBytes(lua_State* L) {
  return *static_cast<const size_t*>(lua_touserdata(L, lua_upvalueindex(2)));
}

// Pushes the body of a counted call: a closure over the package function (upvalue 1) and the place of
// the charge, set once the closure is made.
void PushBody(lua_State* L, lua_CFunction body, const size_t* charged) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushlightuserdata(L, const_cast<size_t*>(charged));
  lua_pushcclosure(L, body, 2);
}

// Runs the body at the stack top in protected mode over the arguments below it. When anything raises
// in it (tolua's argument check among them), the charge is given back and the error raised again as
// the call itself would have raised it: the time-limit error as it is, a message with the caller's
// position, which a message made a call level deeper lacks.
int CallBody(lua_State* L, size_t charged) {
  lua_insert(L, 1);
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  if (status == 0) return lua_gettop(L);
  RefundScriptMemory(ScriptMemoryAccount(L), charged);
  CheckScriptTime(L);
  if (status == LUA_ERRRUN && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

size_t ChargeTarget(lua_State* L, const char* fn) {
  return ChargeScriptImage(L, lua_tonumber(L, 2), lua_tonumber(L, 3), kFramebufferPixelBytes, fn);
}

// `new` and `new_local` count the render target's memory while it lives; one made by `new` belongs to
// the script until `delete`.
int NewFramebuffer(lua_State* L, bool tracked) {
  const size_t bytes = ChargedBytes(L);
  int results = Guarded(L);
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

int NewTrackedBody(lua_State* L) {
  return NewFramebuffer(L, true);
}

int NewLocalBody(lua_State* L) {
  return NewFramebuffer(L, false);
}

int ResizeBody(lua_State* L) {
  int results = Guarded(L);
  CountScriptFramebuffer(L, Framebuffer(L), ChargedBytes(L));
  return results;
}

// The PNG writer holds the pixels while it writes.
int SaveImageBody(lua_State* L) {
  int results = Guarded(L);
  RefundScriptMemory(ScriptMemoryAccount(L), ChargedBytes(L));
  return results;
}

int GuardedNew(lua_State* L) {
  size_t bytes = 0;
  PushBody(L, NewTrackedBody, &bytes);
  bytes = ChargeTarget(L, "TextureFramebuffer:new");
  return CallBody(L, bytes);
}

int GuardedNewLocal(lua_State* L) {
  size_t bytes = 0;
  PushBody(L, NewLocalBody, &bytes);
  bytes = ChargeTarget(L, "TextureFramebuffer:new_local");
  return CallBody(L, bytes);
}

int GuardedResize(lua_State* L) {
  if (!Framebuffer(L)) return Guarded(L);
  size_t bytes = 0;
  PushBody(L, ResizeBody, &bytes);
  bytes = ChargeTarget(L, "TextureFramebuffer:Resize");
  return CallBody(L, bytes);
}

int GuardedSaveImage(lua_State* L) {
  TextureFramebuffer* target = Framebuffer(L);
  if (!target) return Guarded(L);
  size_t bytes = 0;
  PushBody(L, SaveImageBody, &bytes);
  bytes =
      ChargeWrittenImage(L, target->width, target->height, kSavedPixelBytes, "TextureFramebuffer:SaveImage");
  return CallBody(L, bytes);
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

// Puts in the global `name`, in place of tolua's class table, a table of the class's public functions
// (constructors and methods), callable like the class when the class has a call.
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

}  // namespace

int OpenMath3Package(lua_State* L) {
  tolua_math3_open(L);
  GuardClass(L, "Vec3d");
  GuardClass(L, "Vec4d");
  PublishClass(L, "Vec3d", {});
  PublishClass(L, "Vec4d", {});
  return 0;
}

int OpenTextureFramebufferPackage(lua_State* L) {
  tolua_textureframebuffer_open(L);
  GuardClass(L, "TextureFramebuffer");
  PublishClass(L, "TextureFramebuffer",
               {"width", "height", "fbo", "texture", "depthbuffer", "internal_format", "good"});
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Guard(L, "BindScreenFB");
  lua_pop(L, 1);
  return 0;
}
