// Lua work in a protected call, its error carried past the C++ frames as an exception.
#include "scripting/limits/luaprotected.h"

#include <cstdio>

#include "scripting/limits/luaguard.h"

namespace {

// The registry key of the protected call's function, a C closure whose upvalue keeps the last error.
char trampoline_key;

const char kNoMemory[] = "not enough memory";

struct Job {
  lua_protected_detail::Step step;
  void* work;
  int nargs;
};

// Argument 1 is the Job, the rest the work's arguments; what the work leaves above them are the results.
int RunJob(lua_State* L) {
  const Job job = *static_cast<const Job*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  job.step(L, job.work);
  return lua_gettop(L) - job.nargs;
}

int Install(lua_State* L) {
  lua_pushlightuserdata(L, &trampoline_key);
  lua_pushnil(L);
  lua_pushcclosure(L, LuaGuarded<RunJob>, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 0;
}

// Pushes the closure; false (nothing pushed) when the state has none. Allocates nothing.
bool PushTrampoline(lua_State* L) {
  lua_pushlightuserdata(L, &trampoline_key);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_iscfunction(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

// Moves the error value at the top into the closure's upvalue. Allocates nothing.
void Keep(lua_State* L) {
  if (!PushTrampoline(L)) {
    lua_pop(L, 1);
    return;
  }
  lua_insert(L, -2);
  lua_setupvalue(L, -2, 1);
  lua_pop(L, 1);
}

}  // namespace

void OpenLuaProtected(lua_State* L) {
  if (PushTrampoline(L)) {
    lua_pop(L, 1);
    return;
  }
  if (lua_cpcall(L, Install, nullptr) != 0) lua_pop(L, 1);
}

namespace lua_protected_detail {

void Run(lua_State* L, int nargs, int nresults, Step step, void* work) {
  if (!PushTrampoline(L)) {
    OpenLuaProtected(L);
    if (!PushTrampoline(L)) {
      lua_pop(L, nargs);
      throw LuaRaised{LUA_ERRMEM};
    }
  }
  Job job{step, work, nargs};
  lua_insert(L, -(nargs + 1));
  lua_pushlightuserdata(L, &job);
  lua_insert(L, -(nargs + 1));
  const int status = lua_pcall(L, nargs + 1, nresults, 0);
  if (status == 0) return;
  Keep(L);
  throw LuaRaised{status};
}

}  // namespace lua_protected_detail

void PushTextProtected(lua_State* L, const char* text, size_t size) {
  LuaProtected(L, 0, 1, [=](lua_State* S) { lua_pushlstring(S, text, size); });
}

void PushLuaRaised(lua_State* L) {
  if (!PushTrampoline(L)) {
    lua_pushstring(L, kNoMemory);
    return;
  }
  lua_getupvalue(L, -1, 1);
  lua_pushnil(L);
  lua_setupvalue(L, -3, 1);
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushstring(L, kNoMemory);
  }
}

const char* LuaRaisedText(lua_State* L, size_t* size) {
  static const char kNotText[] = "(error object is not a string)";
  *size = sizeof kNoMemory - 1;
  if (!PushTrampoline(L)) return kNoMemory;
  lua_getupvalue(L, -1, 1);
  const char* text = lua_isnil(L, -1) ? kNoMemory : LuaTextOf(L, -1, size);
  lua_pop(L, 2);
  if (text) return text;
  *size = sizeof kNotText - 1;
  return kNotText;
}

const char* LuaTextOf(lua_State* L, int index, size_t* size) {
  static thread_local char number[LUAI_MAXNUMBER2STR];
  if (lua_type(L, index) == LUA_TSTRING) return lua_tolstring(L, index, size);
  if (lua_type(L, index) != LUA_TNUMBER) {
    *size = 0;
    return nullptr;
  }
  const int written = std::snprintf(number, sizeof number, LUA_NUMBER_FMT, lua_tonumber(L, index));
  *size = written > 0 ? static_cast<size_t>(written) : 0;
  return number;
}
