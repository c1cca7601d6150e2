// Field access of LuaMachine on the table at the stack top.
#include <lua.hpp>

#include "scripting/limits/luaprotected.h"
#include "scripting/lua/luamachine.h"
#include "scripting/lua/luastackhelpers.h"
#include "scripting/lua/luatablescope.h"

namespace {

// An integer key becomes a Lua number, so key 1 and the name "1" reach two different fields of the
// same table.
void PushKey(lua_State* L, int key) {
  lua_pushinteger(L, key);
}

// The key ends at the first zero byte in name, whereas SetField(int, const std::string&) stores a
// string value at its full length.
void PushKey(lua_State* L, const std::string& name) {
  lua_pushstring(L, name.c_str());
}

void PushKey(lua_State* L, const char* name) {
  lua_pushstring(L, name);
}

// An empty stack has no index -1, so the count is checked before the type.
bool TopIsTable(lua_State* L) {
  return lua_gettop(L) >= 1 && lua_istable(L, -1);
}

// Pushes t[key] of the table at the stack top, raw; false (nothing pushed) when the top holds no
// table. The key is made in a protected call: LuaRaised when that fails.
template <class K>
bool PushField(lua_State* L, const K& key) {
  if (!TopIsTable(L)) return false;
  lua_pushvalue(L, -1);
  // The copied table is the call's one argument, at index 1 of S; lua_rawget replaces the key with
  // the value, which comes back as the one result. The caller then has its table with the value,
  // perhaps nil, above it and must pop that one slot. Raw access runs no __index metamethod.
  LuaProtected(L, 1, 1, [&key](lua_State* S) {
    PushKey(S, key);
    lua_rawget(S, 1);
  });
  return true;
}

// Sets t[key] of the table at the stack top to what push_value pushes, raw, in a protected call:
// LuaRaised when that fails. Nothing happens when the top holds no table.
template <class K, class PushValue>
void StoreField(lua_State* L, const K& key, const PushValue& push_value) {
  if (!TopIsTable(L)) return;
  lua_pushvalue(L, -1);
  // Key and value are both pushed inside the protected call, since a new string or a growing table
  // takes memory and Lua raises an error when there is none. No result comes back, so the caller's
  // table is on top again. If push_value pushes nil, the field is removed.
  LuaProtected(L, 1, 0, [&](lua_State* S) {
    PushKey(S, key);
    push_value(S);
    lua_rawset(S, 1);
  });
}

// Lua's truth rule applies: only false and nil give false, so the number 0 and an empty string
// read as true.
bool Convert(lua_State* L, bool& out) {
  out = lua_toboolean(L, -1) != 0;
  return true;
}

// A string that spells a number is converted, so "12" gives 12; other values that are not numbers
// give 0 and still count as read.
bool Convert(lua_State* L, int& out) {
  out = LuaNumberToInt(lua_tonumber(L, -1));
  return true;
}

bool Convert(lua_State* L, float& out) {
  out = static_cast<float>(lua_tonumber(L, -1));
  return true;
}

bool Convert(lua_State* L, double& out) {
  out = lua_tonumber(L, -1);
  return true;
}

// Unlike the conversions above, this one can report failure, and GetFieldAt then returns false as
// for a missing field.
bool Convert(lua_State* L, std::string& out) {
  return LuaToText(L, -1, out);
}

// The scope puts the named table at the stack top, and its copy goes into the protected call
// because storing new elements can allocate. values[0] lands at Lua index 1, so three values fill
// indices 1 to 3.
template <class T>
void WriteNumbersTo(LuaMachine& machine, const std::string& name, const T* values, int count) {
  LuaTableScope scope(machine, name, true);
  if (scope.Missing()) return;
  lua_State* L = machine.State();
  lua_pushvalue(L, -1);
  LuaProtected(L, 1, 0, [&](lua_State* S) {
    for (int i = 0; i < count; ++i) {
      lua_pushnumber(S, values[i]);
      lua_rawseti(S, 1, i + 1);
    }
  });
}

}  // namespace

void LuaMachine::SetField(int key, bool value) {
  StoreField(L_, key, [&value](lua_State* S) { lua_pushboolean(S, value); });
}

void LuaMachine::SetField(int key, double value) {
  StoreField(L_, key, [&value](lua_State* S) { lua_pushnumber(S, value); });
}

void LuaMachine::SetField(int key, const std::string& value) {
  StoreField(L_, key, [&value](lua_State* S) { lua_pushlstring(S, value.data(), value.size()); });
}

void LuaMachine::SetField(const std::string& name, bool value) {
  StoreField(L_, name, [&value](lua_State* S) { lua_pushboolean(S, value); });
}

void LuaMachine::SetField(const std::string& name, double value) {
  StoreField(L_, name, [&value](lua_State* S) { lua_pushnumber(S, value); });
}

// A literal value would otherwise convert to bool and be stored as true. A null value is pushed as
// nil, which removes the field.
void LuaMachine::SetField(const char* name, const char* value) {
  StoreField(L_, name, [&value](lua_State* S) { lua_pushstring(S, value); });
}

// A nil field or a top that is no table returns false before Convert runs, so out keeps the
// default its caller put there. The value is popped on either outcome, leaving the table on top
// for the next access.
template <class K, class T>
bool LuaMachine::GetFieldAt(const K& key, T& out) {
  if (!PushField(L_, key)) return false;
  bool found = !lua_isnil(L_, -1) && Convert(L_, out);
  lua_pop(L_, 1);
  return found;
}

bool LuaMachine::GetField(int key, bool& out) {
  return GetFieldAt(key, out);
}
bool LuaMachine::GetField(int key, int& out) {
  return GetFieldAt(key, out);
}
bool LuaMachine::GetField(int key, float& out) {
  return GetFieldAt(key, out);
}
bool LuaMachine::GetField(int key, double& out) {
  return GetFieldAt(key, out);
}
bool LuaMachine::GetField(int key, std::string& out) {
  return GetFieldAt(key, out);
}
bool LuaMachine::GetField(const std::string& name, bool& out) {
  return GetFieldAt(name, out);
}
bool LuaMachine::GetField(const std::string& name, int& out) {
  return GetFieldAt(name, out);
}
bool LuaMachine::GetField(const std::string& name, float& out) {
  return GetFieldAt(name, out);
}
bool LuaMachine::GetField(const std::string& name, double& out) {
  return GetFieldAt(name, out);
}
bool LuaMachine::GetField(const std::string& name, std::string& out) {
  return GetFieldAt(name, out);
}

// Gives 0 for a missing field as well as for one that holds 0; GetField tells the two apart.
double LuaMachine::GetNumber(int key) {
  double v = 0;
  GetFieldAt(key, v);
  return v;
}

double LuaMachine::GetNumber(const std::string& name) {
  double v = 0;
  GetFieldAt(name, v);
  return v;
}

std::string LuaMachine::GetString(int key) {
  std::string v;
  GetFieldAt(key, v);
  return v;
}

std::string LuaMachine::GetString(const std::string& name) {
  std::string v;
  GetFieldAt(name, v);
  return v;
}

// True means the table was opened, not that n numbers were found: elements that are nil leave
// their slot of out as it was, so callers fill in defaults first. With {5, nil, 7} and n = 3,
// stop_at_nil writes only out[0]; without it out[0] and out[2] are written.
template <class K, class T>
bool LuaMachine::ReadNumbersAt(const K& key, int n, T* out, bool stop_at_nil) {
  LuaTableScope scope(*this, key, false);
  if (scope.Missing()) return false;
  // One slot is enough for any n, because each element is popped before the next is pushed.
  lua_checkstack(L_, 1);
  for (int i = 0; i < n; ++i) {
    lua_rawgeti(L_, -1, i + 1);
    bool nil = lua_isnil(L_, -1);
    if (!nil) out[i] = static_cast<T>(lua_tonumber(L_, -1));
    lua_pop(L_, 1);
    if (nil && stop_at_nil) break;
  }
  return true;
}

bool LuaMachine::ReadNumbers(int key, int n, float* out) {
  return ReadNumbersAt(key, n, out, true);
}
bool LuaMachine::ReadNumbers(int key, int n, double* out) {
  return ReadNumbersAt(key, n, out, true);
}
bool LuaMachine::ReadNumbers(const std::string& name, int n, float* out) {
  return ReadNumbersAt(name, n, out, true);
}
bool LuaMachine::ReadNumbers(const std::string& name, int n, double* out) {
  return ReadNumbersAt(name, n, out, true);
}
// The fixed-size reads pass false, so a gap in a vector keeps that component's default and the
// later components are still read.
bool LuaMachine::Read3Numbers(int key, float* out) {
  return ReadNumbersAt(key, 3, out, false);
}
bool LuaMachine::Read3Numbers(int key, double* out) {
  return ReadNumbersAt(key, 3, out, false);
}
bool LuaMachine::Read3Numbers(const std::string& name, float* out) {
  return ReadNumbersAt(name, 3, out, false);
}
bool LuaMachine::Read3Numbers(const std::string& name, double* out) {
  return ReadNumbersAt(name, 3, out, false);
}
bool LuaMachine::Read2Numbers(int key, float* out) {
  return ReadNumbersAt(key, 2, out, false);
}
bool LuaMachine::Read2Numbers(int key, double* out) {
  return ReadNumbersAt(key, 2, out, false);
}
bool LuaMachine::Read2Numbers(const std::string& name, float* out) {
  return ReadNumbersAt(name, 2, out, false);
}
bool LuaMachine::Read2Numbers(const std::string& name, double* out) {
  return ReadNumbersAt(name, 2, out, false);
}

void LuaMachine::WriteNumbers(const std::string& name, const float* values, int count) {
  WriteNumbersTo(*this, name, values, count);
}

void LuaMachine::WriteNumbers(const std::string& name, const double* values, int count) {
  WriteNumbersTo(*this, name, values, count);
}
