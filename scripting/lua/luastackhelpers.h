// Readers and writers of small number tables and of arguments, on a bare Lua state.
#pragma once

#include <string>

struct lua_State;

// The number truncated toward zero, saturated at the int range; NaN gives 0.
int LuaNumberToInt(double v);
// The value at the index as text: a string, or a number in Lua's format (the value is not converted:
// no allocation in the state). Any other value gives an empty text and false.
bool LuaToText(lua_State* L, int index, std::string& out);

// Entries 1 to 3 of the table at the index (a negative index counts from the top), raw-read as
// numbers; nil gives 0, and so does every entry when the value is not a table.
void LuaReadFloat3(lua_State* L, int index, float& x, float& y, float& z);
void LuaReadDouble3(lua_State* L, int index, double& x, double& y, double& z);
// Pushes a new table {x, y, z}.
void LuaPushFloat3(lua_State* L, float x, float y, float z);
void LuaPushDouble3(lua_State* L, double x, double y, double z);

// The named field of the table at the stack top, when it is not nil; else the target keeps its
// value. The int reads as lua_tointeger does.
void LuaReadOptional(lua_State* L, const char* name, double& out);
void LuaReadOptional(lua_State* L, const char* name, float& out);
void LuaReadOptional(lua_State* L, const char* name, int& out);
// When the named field is a table, its entries 1, 2, 3 that are not nil go into x, y, z.
void LuaReadOptionalVec3(lua_State* L, const char* name, float& x, float& y, float& z);

// Arguments of a C function: the target is always written, the result says whether the argument
// had the right kind. A text argument that is neither a string nor a number reads as "".
bool LuaArgString(lua_State* L, int index, const char*& out);
bool LuaArgInt(lua_State* L, int index, int& out);
bool LuaArgDouble(lua_State* L, int index, double& out);
