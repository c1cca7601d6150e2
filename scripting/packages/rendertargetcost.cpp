// What render targets and the images scripts save or render cost against the script's memory limit.
// The count of each living render target is kept in a registry table.
#include "scripting/packages/rendertargetcost.h"

#include <cmath>
#include <lua.hpp>

#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/registrytable.h"

namespace {

// Registry table: native pointer (light userdata) -> the bytes it counts against the script's memory
// limit.
const char kCounted[] = "veltrane.script_framebuffer_bytes";

}  // namespace

double ScriptImageWork(double width, double height, double work_price) {
  const double w = std::trunc(width);
  const double h = std::trunc(height);
  return w > 0 && h > 0 ? w * h * work_price : 0;
}

size_t ChargeScriptImage(lua_State* L, double width, double height, size_t pixel_bytes, double work,
                         const char* fn) {
  if (!(width >= 0 && width <= kMaxScriptImageSide && height >= 0 && height <= kMaxScriptImageSide)) {
    return luaL_error(L, "%s : width and height must lie between 0 and %d", fn, kMaxScriptImageSide);
  }
  const size_t bytes =
      kScriptImageBytes + static_cast<size_t>(width) * static_cast<size_t>(height) * pixel_bytes;
  if (!ChargeScriptMemory(L, bytes)) return luaL_error(L, "%s : memory limit exceeded", fn);
  // Refused, the memory goes back first.
  if (!GlFrameWorkFits(work)) RefundScriptMemory(ScriptMemoryAccount(L), bytes);
  GlChargeFrameWork(L, work, fn);
  return bytes;
}

size_t ChargeWrittenImage(lua_State* L, double width, double height, size_t pixel_bytes, double work,
                          const char* fn) {
  // The sides as the image is made: whole pixels; a side out of range gets ChargeScriptImage's error.
  const double w = std::trunc(width);
  const double h = std::trunc(height);
  if (w <= kMaxScriptImageSide && h <= kMaxScriptImageSide && w * h > kMaxScriptImagePixels) {
    return luaL_error(L, "%s : an image holds at most %d pixels, not %d x %d", fn,
                      static_cast<int>(kMaxScriptImagePixels), static_cast<int>(w), static_cast<int>(h));
  }
  return ChargeScriptImage(L, width, height, pixel_bytes, work, fn);
}

void CountScriptFramebuffer(lua_State* L, void* native, size_t bytes) {
  UncountScriptFramebuffer(L, native);
  PushRegistryTable(L, kCounted);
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
