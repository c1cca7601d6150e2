#include "scripting/packages/scriptframebuffers.h"

#include <cmath>
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "glhelper/gl/texture.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/timeandmemory.h"

namespace {

// Registry tables: native pointer (light userdata) -> its Lua object, kept alive while tracked; and ->
// the bytes it counts against the script's memory limit.
const char kTracked[] = "veltrane.script_framebuffers";
const char kCounted[] = "veltrane.script_framebuffer_bytes";

// Pushes the registry table, made when missing.
void PushTable(lua_State* L, const char* name) {
  lua_getfield(L, LUA_REGISTRYINDEX, name);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, name);
}

// Whether tolua's collector owns the native object (made by new_local or by calling the class).
bool CollectorOwns(lua_State* L, void* native) {
  lua_getfield(L, LUA_REGISTRYINDEX, "tolua_gc");
  bool owned = false;
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, native);
    lua_rawget(L, -2);
    owned = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return owned;
}

// Removes key from the table `name`, looked up in the table at index (registry or metatable).
void RemoveEntry(lua_State* L, int index, const char* name, void* key) {
  lua_pushstring(L, name);
  lua_rawget(L, index);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, key);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

// Empties the Lua object at the index, whose native object is gone: tolua finds no self in it
// and no longer hands it out for that address.
void Empty(lua_State* L, int index, void* native) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
  RemoveEntry(L, LUA_REGISTRYINDEX, "tolua_gc", native);
  RemoveEntry(L, LUA_REGISTRYINDEX, "tolua_ubox", native);
  if (lua_getmetatable(L, index)) {
    RemoveEntry(L, lua_gettop(L), "tolua_ubox", native);
    lua_pop(L, 1);
  }
}

}  // namespace

size_t ChargeScriptImage(lua_State* L, double width, double height, size_t pixel_bytes, const char* fn) {
  if (!(width >= 0 && width <= kMaxScriptImageSide && height >= 0 && height <= kMaxScriptImageSide)) {
    return luaL_error(L, "%s : width and height must lie between 0 and %d", fn, kMaxScriptImageSide);
  }
  const size_t bytes =
      kScriptImageBytes + static_cast<size_t>(width) * static_cast<size_t>(height) * pixel_bytes;
  if (!ChargeScriptMemory(L, bytes)) return luaL_error(L, "%s : memory limit exceeded", fn);
  return bytes;
}

size_t ChargeWrittenImage(lua_State* L, double width, double height, size_t pixel_bytes, const char* fn) {
  // The sides as the image is made: whole pixels; a side out of range gets ChargeScriptImage's error.
  const double w = std::trunc(width);
  const double h = std::trunc(height);
  if (w <= kMaxScriptImageSide && h <= kMaxScriptImageSide && w * h > kMaxScriptImagePixels) {
    return luaL_error(L, "%s : an image holds at most %d pixels, not %d x %d", fn,
                      static_cast<int>(kMaxScriptImagePixels), static_cast<int>(w), static_cast<int>(h));
  }
  return ChargeScriptImage(L, width, height, pixel_bytes, fn);
}

namespace scriptframebuffers {

void SaveImage(TextureFramebuffer* self, const char* file) {
  const std::string path = ScriptImagePath(file);
  if (path.empty()) throw std::invalid_argument(ScriptImageError("SaveImage"));
  self->SaveImage(path);
}

}  // namespace scriptframebuffers

void TrackScriptFramebuffer(lua_State* L, int index) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  void* native = *static_cast<void**>(lua_touserdata(L, index));
  if (!native) return;
  PushTable(L, kTracked);
  lua_pushlightuserdata(L, native);
  lua_pushvalue(L, index);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void CountScriptFramebuffer(lua_State* L, void* native, size_t bytes) {
  UncountScriptFramebuffer(L, native);
  PushTable(L, kCounted);
  lua_pushlightuserdata(L, native);
  lua_pushnumber(L, static_cast<lua_Number>(bytes));
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void UncountScriptFramebuffer(lua_State* L, void* native) {
  lua_getfield(L, LUA_REGISTRYINDEX, kCounted);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, native);
    lua_rawget(L, -2);
    RefundScriptMemory(ScriptMemoryAccount(L), static_cast<size_t>(lua_tonumber(L, -1)));
    lua_pop(L, 1);
    lua_pushlightuserdata(L, native);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

void ForgetScriptFramebuffer(lua_State* L, int index, void* native) {
  RemoveEntry(L, LUA_REGISTRYINDEX, kTracked, native);
  UncountScriptFramebuffer(L, native);
  Empty(L, index, native);
}

void FreeScriptFramebuffers(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kTracked);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    void* native = lua_touserdata(L, -2);
    if (!CollectorOwns(L, native)) {
      delete static_cast<TextureFramebuffer*>(native);
      Empty(L, -1, native);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kTracked);
}
