/*
 * Converts member values between C++ and Lua through two overload sets, one that pushes a value
 * and one that reads it back from a stack index. Scalars and text map to single Lua values, while
 * vectors, colours and quaternions pass through the two array helpers as tables numbered from 1.
 * Each push leaves one new value on the stack. A pair of overloads must keep the same element
 * order, or a value would change on its way through a script.
 */
#include "world/datamember.h"

#include <lua.hpp>

#include "scripting/limits/luaprotected.h"

namespace {

// Leaves the new table on top of the stack. Each number is pushed above it, which is why the table
// sits at -2 when the raw store pops the number.
template <class T>
void PushArray(lua_State* L, const T* values, int n) {
  lua_createtable(L, n, 0);
  for (int i = 0; i < n; ++i) {
    lua_pushnumber(L, static_cast<lua_Number>(values[i]));
    lua_rawseti(L, -2, i + 1);
  }
}

// A value that is not a table reads as all zeros.
template <class T>
void ReadArray(lua_State* L, int index, T* values, int n) {
  // With 5 values on the stack, -1 becomes 5. The index must name a stack slot, as a pseudo-index
  // is negative too and would be miscomputed.
  if (index < 0) index = lua_gettop(L) + index + 1;
  bool table = lua_istable(L, index);
  for (int i = 0; i < n; ++i) {
    if (!table) {
      values[i] = 0;
      continue;
    }
    // Raw access runs no metamethods. A missing element is nil and reads as 0, so a short table
    // fills the rest with zeros.
    lua_rawgeti(L, index, i + 1);
    values[i] = static_cast<T>(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

}  // namespace

void PushMemberValue(lua_State* L, bool v) {
  lua_pushboolean(L, v ? 1 : 0);
}
void PushMemberValue(lua_State* L, int32_t v) {
  lua_pushnumber(L, v);
}
// A Lua number is a double by default, which holds every 32-bit value exactly, up to 4294967295.
void PushMemberValue(lua_State* L, uint32_t v) {
  lua_pushnumber(L, v);
}
void PushMemberValue(lua_State* L, float v) {
  lua_pushnumber(L, v);
}
void PushMemberValue(lua_State* L, double v) {
  lua_pushnumber(L, v);
}
// The text ends at its first zero byte, since only the C string is passed.
void PushMemberValue(lua_State* L, const std::string& v) {
  lua_pushstring(L, v.c_str());
}

void PushMemberValue(lua_State* L, const math3::Vec2<float>& v) {
  const float a[] = {v.x, v.y};
  PushArray(L, a, 2);
}
void PushMemberValue(lua_State* L, const math3::Vec3<float>& v) {
  const float a[] = {v.x, v.y, v.z};
  PushArray(L, a, 3);
}
void PushMemberValue(lua_State* L, const math3::Vec3<double>& v) {
  const double a[] = {v.x, v.y, v.z};
  PushArray(L, a, 3);
}
void PushMemberValue(lua_State* L, const math3::Color<float>& v) {
  const float a[] = {v.r, v.g, v.b};
  PushArray(L, a, 3);
}
// The scalar part w comes first, at table index 1, and the readers below expect the same order.
void PushMemberValue(lua_State* L, const math3::Quaternion<float>& v) {
  const float a[] = {v.w, v.x, v.y, v.z};
  PushArray(L, a, 4);
}
void PushMemberValue(lua_State* L, const math3::Quaternion<double>& v) {
  const double a[] = {v.w, v.x, v.y, v.z};
  PushArray(L, a, 4);
}

void ReadMemberValue(lua_State* L, int index, bool& v) {
  v = lua_toboolean(L, index) != 0;
}
void ReadMemberValue(lua_State* L, int index, int32_t& v) {
  // Keeps the low 32 bits instead of clamping: with a 64-bit lua_Integer, 4294967295 reads as -1.
  // A value that is not convertible to a number reads as 0.
  v = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(lua_tointeger(L, index))));
}
void ReadMemberValue(lua_State* L, int index, uint32_t& v) {
  // Wraps in the same way, so -1 reads as 4294967295.
  v = static_cast<uint32_t>(static_cast<uint64_t>(lua_tointeger(L, index)));
}
void ReadMemberValue(lua_State* L, int index, float& v) {
  v = static_cast<float>(lua_tonumber(L, index));
}
void ReadMemberValue(lua_State* L, int index, double& v) {
  v = lua_tonumber(L, index);
}

// A value with no text form (neither string nor number) reads as empty text. Read without converting
// the value: a conversion allocates, which may raise.
void ReadMemberValue(lua_State* L, int index, std::string& v) {
  size_t size = 0;
  const char* text = LuaTextOf(L, index, &size);
  v = text ? text : "";
}

void ReadMemberValue(lua_State* L, int index, math3::Vec2<float>& v) {
  float a[2];
  ReadArray(L, index, a, 2);
  v = {a[0], a[1]};
}
void ReadMemberValue(lua_State* L, int index, math3::Vec3<float>& v) {
  float a[3];
  ReadArray(L, index, a, 3);
  v = {a[0], a[1], a[2]};
}
void ReadMemberValue(lua_State* L, int index, math3::Vec3<double>& v) {
  double a[3];
  ReadArray(L, index, a, 3);
  v = {a[0], a[1], a[2]};
}
void ReadMemberValue(lua_State* L, int index, math3::Color<float>& v) {
  float a[3];
  ReadArray(L, index, a, 3);
  v = {a[0], a[1], a[2]};
}
// A value that is not a table gives four zeros, which is not the identity rotation.
void ReadMemberValue(lua_State* L, int index, math3::Quaternion<float>& v) {
  float a[4];
  ReadArray(L, index, a, 4);
  v = {a[0], a[1], a[2], a[3]};
}
void ReadMemberValue(lua_State* L, int index, math3::Quaternion<double>& v) {
  double a[4];
  ReadArray(L, index, a, 4);
  v = {a[0], a[1], a[2], a[3]};
}

// Leaves both the object and the Lua stack untouched, so the value offered is dropped.
void ReadNothing(GameObject*, lua_State*, int) {}
