// What a new Lua state offers scripts beyond Lua's own libraries and the script packages: the gl
// table and the script API, opened in this order by the state build.
#pragma once

#include <cstdint>

struct lua_State;
struct luaL_Reg;

// Leaves the gl table on the stack.
void OpenGlTable(lua_State* L);
// Calls scripts have made to the gl table's functions, in every state: a script that made none has
// drawn nothing.
uint64_t ScriptGlCalls();
// The script API's functions, ending in a null entry, as the layer that defines them installs them
// before the first state is built: the script API reaches the layers above this one.
void SetScriptApi(const luaL_Reg* functions);
// Registers the installed script API functions (none before SetScriptApi) as globals; leaves the
// globals table on the stack.
void RegisterScriptApi(lua_State* L);
