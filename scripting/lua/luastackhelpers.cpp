// Readers and writers of small number tables and of arguments, on a bare Lua state.
#include "scripting/lua/luastackhelpers.h"

#include <climits>
#include <lua.hpp>

#include "scripting/limits/luaprotected.h"

// Moves numbers and text between C++ variables and a bare Lua stack. The float and double entry
// points share one template for reading triples and one for pushing them, and the optional-field
// readers share PushOptional, which leaves a value on the stack only when it returns true, so each
// caller pops just in that case. Table access is raw, so no metamethod runs.
int LuaNumberToInt(double v) {
  // NaN is the only value unequal to itself; it would fail both range tests and reach a cast that
  // is undefined for it.
  if (v != v) return 0;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  // The range is tested before the cast because converting an out-of-range double is undefined:
  // 3e9 gives INT_MAX, while -2.7 passes both tests and gives -2.
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

bool LuaToText(lua_State* L, int index, std::string& out) {
  size_t len = 0;
  const char* s = LuaTextOf(L, index, &len);
  if (!s) {
    out.clear();
    return false;
  }
  out.assign(s, len);
  return true;
}

namespace {

int AbsoluteIndex(lua_State* L, int index) {
  // With 5 values on the stack, -1 becomes 5 and -2 becomes 4; pseudo-indices such as
  // LUA_REGISTRYINDEX are not stack positions and pass unchanged.
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

template <class T>
void ReadThree(lua_State* L, int index, T& x, T& y, T& z) {
  index = AbsoluteIndex(L, index);
  T* out[3] = {&x, &y, &z};
  bool table = lua_istable(L, index);
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    if (table) {
      lua_rawgeti(L, index, i + 1);
      v = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    *out[i] = static_cast<T>(v);
  }
}

template <class T>
void PushThree(lua_State* L, T x, T y, T z) {
  lua_createtable(L, 3, 0);
  const T v[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    lua_pushnumber(L, v[i]);
    lua_rawseti(L, -2, i + 1);
  }
}

// Pushes the named field of the table at the stack top; false (nothing pushed) when it is nil or
// the top holds no table.
bool PushOptional(lua_State* L, const char* name) {
  if (!lua_istable(L, -1)) return false;
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) return true;
  lua_pop(L, 1);
  return false;
}

}  // namespace

void LuaReadFloat3(lua_State* L, int index, float& x, float& y, float& z) {
  ReadThree(L, index, x, y, z);
}

void LuaReadDouble3(lua_State* L, int index, double& x, double& y, double& z) {
  ReadThree(L, index, x, y, z);
}

void LuaPushFloat3(lua_State* L, float x, float y, float z) {
  PushThree(L, x, y, z);
}

void LuaPushDouble3(lua_State* L, double x, double y, double z) {
  PushThree(L, x, y, z);
}

void LuaReadOptional(lua_State* L, const char* name, double& out) {
  if (!PushOptional(L, name)) return;
  out = lua_tonumber(L, -1);
  lua_pop(L, 1);
}

void LuaReadOptional(lua_State* L, const char* name, float& out) {
  if (!PushOptional(L, name)) return;
  out = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
}

void LuaReadOptional(lua_State* L, const char* name, int& out) {
  if (!PushOptional(L, name)) return;
  out = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
}

void LuaReadOptionalVec3(lua_State* L, const char* name, float& x, float& y, float& z) {
  if (!PushOptional(L, name)) return;
  if (lua_istable(L, -1)) {
    float* out[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i) {
      lua_rawgeti(L, -1, i + 1);
      // Unlike ReadThree, a nil entry leaves its target alone: {1, nil, 3} changes x and z only.
      if (!lua_isnil(L, -1)) *out[i] = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

bool LuaArgString(lua_State* L, int index, const char*& out) {
  bool ok = lua_isstring(L, index) != 0;
  // lua_tostring turns a number into a string in its own stack slot, and Lua owns the text: the
  // pointer must not be used once that value may be collected.
  out = ok ? lua_tostring(L, index) : "";
  return ok;
}

bool LuaArgInt(lua_State* L, int index, int& out) {
  out = static_cast<int>(lua_tointeger(L, index));
  return lua_isnumber(L, index) != 0;
}

bool LuaArgDouble(lua_State* L, int index, double& out) {
  out = lua_tonumber(L, index);
  return lua_isnumber(L, index) != 0;
}
