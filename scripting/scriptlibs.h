// What a new Lua state offers scripts beyond Lua's own libraries: the gl table, the script API
// and the math3 and textureframebuffer packages, opened in this order by the state build.
#pragma once

struct lua_State;

// Leaves the gl table on the stack.
void OpenGlTable(lua_State* L);
// Registers the script API functions as globals; leaves the globals table on the stack.
void RegisterScriptApi(lua_State* L);
// Calls each package's opener through Lua with the package name.
void OpenScriptPackages(lua_State* L);
