// string.find, match, gmatch and gsub for scripts: Lua 5.1's patterns with Lua 5.1's results and error
// texts, matched without recursion by a matcher that counts its steps and reads the clock, so that the
// script's time limit ends even a pattern that backtracks without end, and a pattern nests as deep as
// the script's memory allows.
#pragma once

#include <lua.hpp>

int BoundedFind(lua_State* L);
int BoundedMatch(lua_State* L);
int BoundedGmatch(lua_State* L);
int BoundedGsub(lua_State* L);
