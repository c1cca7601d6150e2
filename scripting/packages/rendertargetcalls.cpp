// The charged calls of TextureFramebuffer, wrapped around tolua's functions.
// The charge is taken before tolua's function runs, given back when it raises, and kept as the
// target's count while the target lives.
#include "scripting/packages/rendertargetcalls.h"

#include <tolua++.h>

#include "glhelper/gl/texture.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/classlock.h"
#include "scripting/packages/madenative.h"
#include "scripting/packages/rendertargetcost.h"
#include "scripting/packages/scriptframebuffers.h"

namespace {

// What tolua's constructor made in the running call (NoteMadeNative), until the call ends.
void* made = nullptr;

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
// position, which a message made a call level deeper lacks. The script's heap and the charge share
// one limit: a heap too full for the body's objects is the same refusal as a charge too large (its
// message made in the room the charge gave back).
int CallBody(lua_State* L, size_t charged, double work, const char* fn) {
  lua_insert(L, 1);
  NoteMadeNative(nullptr);
  const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  auto* lost = static_cast<TextureFramebuffer*>(made);
  NoteMadeNative(nullptr);
  if (status == 0) return lua_gettop(L);
  // A render target made but not handed over (its box could not be made, or not kept) is nobody's.
  if (lost) DropLostFramebuffer(L, lost);
  RefundScriptMemory(ScriptMemoryAccount(L), charged);
  GlRefundFrameWork(work);
  CheckScriptTime(L);
  if (status == LUA_ERRMEM) return luaL_error(L, "%s : memory limit exceeded", fn);
  if (status == LUA_ERRRUN && lua_type(L, -1) == LUA_TSTRING) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

double TargetWork(lua_State* L) {
  return ScriptImageWork(lua_tonumber(L, 2), lua_tonumber(L, 3), kFramebufferPixelPrice);
}

size_t ChargeTarget(lua_State* L, const char* fn) {
  return ChargeScriptImage(L, lua_tonumber(L, 2), lua_tonumber(L, 3), kFramebufferPixelBytes, TargetWork(L),
                           fn);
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
  return CallBody(L, bytes, TargetWork(L), "TextureFramebuffer:new");
}

int GuardedNewLocal(lua_State* L) {
  size_t bytes = 0;
  PushBody(L, NewLocalBody, &bytes);
  bytes = ChargeTarget(L, "TextureFramebuffer:new_local");
  return CallBody(L, bytes, TargetWork(L), "TextureFramebuffer:new_local");
}

int GuardedResize(lua_State* L) {
  if (!Framebuffer(L)) return Guarded(L);
  size_t bytes = 0;
  PushBody(L, ResizeBody, &bytes);
  bytes = ChargeTarget(L, "TextureFramebuffer:Resize");
  return CallBody(L, bytes, TargetWork(L), "TextureFramebuffer:Resize");
}

int GuardedSaveImage(lua_State* L) {
  TextureFramebuffer* target = Framebuffer(L);
  // Arguments tolua refuses (a file name that is no string, one too many) are its error, before any charge.
  if (!target || !lua_isstring(L, 2) || !lua_isnone(L, 3)) return Guarded(L);
  size_t bytes = 0;
  PushBody(L, SaveImageBody, &bytes);
  const double work = ScriptImageWork(target->width, target->height, kEncodedPixelPrice);
  bytes = ChargeWrittenImage(L, target->width, target->height, kSavedPixelBytes, work,
                             "TextureFramebuffer:SaveImage");
  return CallBody(L, bytes, work, "TextureFramebuffer:SaveImage");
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

}  // namespace

void NoteMadeNative(void* object) {
  made = object;
}

const luaL_Reg kRenderTargetCalls[] = {
    {"new", GuardedNew},
    {"new_local", GuardedNewLocal},
    {".call", GuardedNewLocal},
    {"delete", GuardedDelete},
    {"Resize", GuardedResize},
    {"SaveImage", GuardedSaveImage},
    {".collector", GuardedCollect},
    {nullptr, nullptr},
};
