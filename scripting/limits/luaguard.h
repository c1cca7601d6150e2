// Keeps C++ exceptions out of Lua, whose Debian build is C: register LuaGuarded<F> instead of F.
#pragma once

#include <cstring>
#include <exception>
#include <lua.hpp>

namespace lua_guard_detail {

constexpr size_t kMessageSize = 256;

inline void CopyMessage(char* to, const char* from) {
  std::strncpy(to, from, kMessageSize - 1);
  to[kMessageSize - 1] = '\0';
}

}  // namespace lua_guard_detail

// Runs F; an exception that leaves it becomes a Lua error with the exception's message. The error
// is raised after the handler has ended, so no exception object is live when Lua unwinds.
template <lua_CFunction F>
int LuaGuarded(lua_State* L) {
  char message[lua_guard_detail::kMessageSize];
  try {
    return F(L);
  } catch (const std::exception& e) {
    lua_guard_detail::CopyMessage(message, e.what());
  } catch (...) {
    lua_guard_detail::CopyMessage(message, "unknown C++ exception");
  }
  return luaL_error(L, "%s", message);
}
