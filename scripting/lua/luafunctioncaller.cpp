// A call of a Lua function by name with number arguments, made at the end of its scope.
#include "scripting/lua/luafunctioncaller.h"

#include <lua.hpp>

#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/luacall.h"
#include "scripting/lua/scriptlog.h"

LuaFunctionCaller::LuaFunctionCaller(lua_State* L, const std::string& name) : L_(L), name_(name) {}

LuaFunctionCaller& LuaFunctionCaller::operator<<(double value) {
  arguments_.push_back(value);
  return *this;
}

LuaFunctionCaller::~LuaFunctionCaller() {
  const int top = lua_gettop(L_);
  const auto push = [](lua_State* L, const void* data) {
    for (double value : *static_cast<const std::vector<double>*>(data)) lua_pushnumber(L, value);
  };
  const int status =
      CallByName(L_, -1, name_.c_str(), static_cast<int>(arguments_.size()), push, &arguments_, 0);
  if (status != 0 && status != kScriptCallSkipped)
    LogScriptError(__FUNCTION__, status, "running", "lua function '" + name_ + "'", L_);
  lua_settop(L_, top);
}
