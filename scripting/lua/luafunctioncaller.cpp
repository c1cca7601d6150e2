// A call of a Lua function by name with number arguments, made at the end of its scope.
#include "scripting/lua/luafunctioncaller.h"

#include <lua.hpp>

#include "scripting/lua/luacall.h"
#include "scripting/lua/scriptlog.h"

LuaFunctionCaller::LuaFunctionCaller(lua_State* L, const std::string& name)
    : L_(L), saved_top_(lua_gettop(L)), name_(name) {
  PushCallByName(L_, -1, name_.c_str(), 0);
}

LuaFunctionCaller& LuaFunctionCaller::operator<<(double value) {
  lua_checkstack(L_, 1);
  lua_pushnumber(L_, value);
  ++argument_count_;
  return *this;
}

LuaFunctionCaller::~LuaFunctionCaller() {
  int status = CallPushedByName(L_, argument_count_, 0, name_.c_str());
  if (status != 0) LogScriptError(__FUNCTION__, status, "running", "lua function '" + name_ + "'", L_);
  lua_settop(L_, saved_top_);
}
