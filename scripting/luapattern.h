// string.find, match, gmatch and gsub for scripts: Lua's patterns with Lua's results, matched by a
// matcher that counts its steps and reads the clock, so that the script's time limit ends even a
// pattern that backtracks without end.
#pragma once

#include <lua.hpp>

int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);
