// Lua 5.1's coroutine.resume and coroutine.wrap, step for step (the same results, error texts and C
// call depth), with the resume itself made by BudgetedResume.
#include "scripting/limits/boundedcoroutines.h"

#include "scripting/limits/timeandmemory.h"

namespace {

// A coroutine's status as Lua 5.1 names it.
enum Status { kRunning, kSuspended, kNormal, kDead };
const char* const kStatusNames[] = {"running", "suspended", "normal", "dead"};

Status StatusOf(lua_State* L, lua_State* co) {
  if (L == co) return kRunning;
  switch (lua_status(co)) {
    case LUA_YIELD:
      return kSuspended;
    case 0: {
      lua_Debug frame;
      if (lua_getstack(co, 0, &frame) > 0) return kNormal;  // it resumed another
      return lua_gettop(co) == 0 ? kDead : kSuspended;      // ended, or not started
    }
    default:
      return kDead;
  }
}

// Resumes co with the narg values at L's top: the count of its results, moved to L, or -1 with its
// error on L's top.
int Resume(lua_State* L, lua_State* co, int narg) {
  const Status status = StatusOf(L, co);
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  if (status != kSuspended) {
    lua_pushfstring(L, "cannot resume %s coroutine", kStatusNames[status]);
    return -1;
  }
  lua_xmove(L, co, narg);
  lua_setlevel(L, co);
  const int result = BudgetedResume(L, co, narg);
  if (result == 0 || result == LUA_YIELD) {
    const int count = lua_gettop(co);
    if (!lua_checkstack(L, count + 1)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, count);
    return count;
  }
  lua_xmove(co, L, 1);
  return -1;
}

int CoroutineResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co, 1, "coroutine expected");
  const int count = Resume(L, co, lua_gettop(L) - 1);
  if (count < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  lua_insert(L, -(count + 1));
  return count + 1;
}

// The function coroutine.wrap gives: its coroutine is upvalue 1; an error goes on, a text one with
// the caller's position before it.
int WrappedCoroutine(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  const int count = Resume(L, co, lua_gettop(L));
  if (count < 0) {
    if (lua_isstring(L, -1)) {
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    lua_error(L);
  }
  return count;
}

int CoroutineWrap(lua_State* L) {
  lua_State* co = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  lua_pushcclosure(L, WrappedCoroutine, 1);
  return 1;
}

}  // namespace

void BoundCoroutineCalls(lua_State* L) {
  lua_getfield(L, LUA_GLOBALSINDEX, "coroutine");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, CoroutineResume);
    lua_setfield(L, -2, "resume");
    lua_pushcfunction(L, CoroutineWrap);
    lua_setfield(L, -2, "wrap");
  }
  lua_pop(L, 1);
}
