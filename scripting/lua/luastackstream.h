// The results of a Lua call, read from the last one backwards; the stack goes back to its base after.
#pragma once

#include <string>

struct lua_State;

class LuaStackStream {
 public:
  LuaStackStream() = default;
  // Results are the values above base.
  LuaStackStream(lua_State* L, int base) : L_(L), base_(base) {}
  // Sets the stack top back to base, dropping results that were not read.
  ~LuaStackStream();

  // Each takes the topmost result when one is left, converts it and pops it; with none left the
  // target keeps its value. Text reads a string or a number; any other value gives an empty text.
  LuaStackStream& operator>>(bool& out);
  LuaStackStream& operator>>(int& out);
  LuaStackStream& operator>>(float& out);
  LuaStackStream& operator>>(double& out);
  LuaStackStream& operator>>(std::string& out);

 private:
  // True when a result is left above base.
  bool HasResult() const;

  lua_State* L_ = nullptr;
  int base_ = 0;
};
