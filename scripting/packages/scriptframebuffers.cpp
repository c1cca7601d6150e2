// The render targets that scripts make with TextureFramebuffer.new, and the script's SaveImage.
// The targets are kept in a registry table until deleted, or freed when the state closes.
#include "scripting/packages/scriptframebuffers.h"

#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "glhelper/gl/texture.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/imagequota.h"
#include "scripting/packages/registrytable.h"
#include "scripting/packages/rendertargetcost.h"

namespace {

// Registry table: native pointer (light userdata) -> its Lua object, kept alive while tracked.
const char kTracked[] = "veltrane.script_framebuffers";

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

namespace scriptframebuffers {

void SaveImage(TextureFramebuffer* self, const char* file) {
  const std::string path = ScriptImagePath(file);
  if (path.empty()) throw std::invalid_argument(ScriptImageError("SaveImage"));
  SaveCountedScriptImage(path, self->width, self->height, "SaveImage", [&] { self->SaveImage(path); });
}

}  // namespace scriptframebuffers

void TrackScriptFramebuffer(lua_State* L, int index) {
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  void* native = *static_cast<void**>(lua_touserdata(L, index));
  if (!native) return;
  PushRegistryTable(L, kTracked);
  lua_pushlightuserdata(L, native);
  lua_pushvalue(L, index);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ForgetScriptFramebuffer(lua_State* L, int index, void* native) {
  RemoveEntry(L, LUA_REGISTRYINDEX, kTracked, native);
  UncountScriptFramebuffer(L, native);
  Empty(L, index, native);
}

void DropLostFramebuffer(lua_State* L, TextureFramebuffer* target) {
  if (CollectorOwns(L, target)) return;
  RemoveEntry(L, LUA_REGISTRYINDEX, kTracked, target);
  delete target;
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
