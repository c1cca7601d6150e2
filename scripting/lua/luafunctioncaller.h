// A call of a Lua function with number arguments, made when the caller goes out of scope.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// The function is looked up in the table at the stack top (an open table scope, else the globals
// table). Errors are logged and never abort; the stack goes back to where it was.
class LuaFunctionCaller {
 public:
  LuaFunctionCaller(lua_State* L, const std::string& name);
  ~LuaFunctionCaller();
  LuaFunctionCaller(const LuaFunctionCaller&) = delete;
  LuaFunctionCaller& operator=(const LuaFunctionCaller&) = delete;

  LuaFunctionCaller& operator<<(double value);

 private:
  lua_State* L_;
  std::vector<double> arguments_;
  std::string name_;
};
