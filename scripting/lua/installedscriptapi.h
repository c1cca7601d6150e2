// The script API a new Lua state registers, installed by the layer above that defines it.
#pragma once

struct lua_State;
struct luaL_Reg;

// The script API's functions, ending in a null entry, as the layer that defines them installs them
// before the first state is built: the script API reaches the layers above this one.
void SetScriptApi(const luaL_Reg* functions);
// Registers the installed script API functions (none before SetScriptApi) as globals; leaves the
// globals table on the stack.
void RegisterScriptApi(lua_State* L);
