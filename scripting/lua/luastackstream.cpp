// Reading the results of a Lua call, from the last one backwards.
#include "scripting/lua/luastackstream.h"

#include <lua.hpp>

#include "scripting/lua/luastackhelpers.h"

// Hands the results of a Lua call to C++ variables from the stack top down: after a call returning
// 1, 2, reading >> a >> b gives a = 2 and b = 1. Each read pops one value, and the destructor cuts
// the stack back to base_. A default-made stream has no state, so it reads and restores nothing.
LuaStackStream::~LuaStackStream() {
  if (L_) lua_settop(L_, base_);
}

bool LuaStackStream::HasResult() const {
  return L_ && lua_gettop(L_) > base_;
}

LuaStackStream& LuaStackStream::operator>>(bool& out) {
  if (!HasResult()) return *this;
  out = lua_toboolean(L_, -1) != 0;
  lua_pop(L_, 1);
  return *this;
}

LuaStackStream& LuaStackStream::operator>>(int& out) {
  if (!HasResult()) return *this;
  out = LuaNumberToInt(lua_tonumber(L_, -1));
  lua_pop(L_, 1);
  return *this;
}

LuaStackStream& LuaStackStream::operator>>(float& out) {
  if (!HasResult()) return *this;
  out = static_cast<float>(lua_tonumber(L_, -1));
  lua_pop(L_, 1);
  return *this;
}

LuaStackStream& LuaStackStream::operator>>(double& out) {
  if (!HasResult()) return *this;
  out = lua_tonumber(L_, -1);
  lua_pop(L_, 1);
  return *this;
}

LuaStackStream& LuaStackStream::operator>>(std::string& out) {
  if (!HasResult()) return *this;
  LuaToText(L_, -1, out);
  lua_pop(L_, 1);
  return *this;
}
