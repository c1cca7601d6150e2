// Keeps C++ exceptions out of Lua, whose Debian build is C: register LuaGuarded<F> instead of F.
#pragma once

#include <cstring>
#include <exception>
#include <lua.hpp>

#include "scripting/limits/luaprotected.h"

namespace lua_guard_detail {

constexpr size_t kMessageSize = 256;

inline void CopyMessage(char* to, const char* from) {
  std::strncpy(to, from, kMessageSize - 1);
  to[kMessageSize - 1] = '\0';
}

}  // namespace lua_guard_detail

// Runs f; an exception that leaves it becomes a Lua error: LuaRaised the error its Lua work raised,
// any other the exception's message. The error is raised after the handler has ended, so no C++ object
// of f's work and no exception object is live when Lua unwinds.
inline int GuardedCall(lua_State* L, lua_CFunction f) {
  char message[lua_guard_detail::kMessageSize];
  bool raised = false;
  try {
    return f(L);
  } catch (const LuaRaised&) {
    raised = true;
  } catch (const std::exception& e) {
    lua_guard_detail::CopyMessage(message, e.what());
  } catch (...) {
    lua_guard_detail::CopyMessage(message, "unknown C++ exception");
  }
  if (raised) {
    PushLuaRaised(L);
    return lua_error(L);
  }
  return luaL_error(L, "%s", message);
}

template <lua_CFunction F>
int LuaGuarded(lua_State* L) {
  return GuardedCall(L, F);
}
