// Parsing script source under the time limit, in pieces.
// Lua 5.1's parser looks at no limit, and its work on some long chains (`x = a or a or ... a`) grows
// with the square of their length; the source reaches it in small pieces with the time limit looked
// at before each, so the work between two looks stays far below the limit.
#pragma once

#include <cstddef>
#include <lua.hpp>

// Source bytes the parser reads between two looks at the time limit.
constexpr size_t kParsePieceBytes = 4096;

// Source not yet handed to the parser.
struct ParseSource {
  const char* text;
  size_t size;
};

// The lua_Reader over a ParseSource: CheckScriptTime, then the next kParsePieceBytes or fewer.
const char* ReadParsePiece(lua_State* L, void* source, size_t* size);

// luaL_loadbuffer read in pieces: in a budgeted call whose time is up, the load ends with the time-limit
// error (status LUA_ERRRUN) as it ends with a syntax error. Raises nothing.
int LoadScriptBuffer(lua_State* L, const char* text, size_t size, const char* name);

// What load and loadstring return for lua_load's status: the chunk, or nil and the error under it. The
// time-limit error is raised again: the parser caught it.
int LoadResults(lua_State* L, int status);

// A load the program makes: pushes the chunk or the error and returns lua_load's status (or the
// status of a file it could not read).
using LoadJob = int (*)(lua_State* L, void* job);

// Runs the load as an outermost call under the time limit (BudgetedPcall), so that the limit covers the
// parse of each script the program runs. Gives the load's status, with the chunk or the error pushed; a
// parse stopped by the limit gives LUA_ERRRUN and the time-limit error.
int BudgetedLoad(lua_State* L, LoadJob load, void* job);
