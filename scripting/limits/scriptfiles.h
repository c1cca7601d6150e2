// Loading Lua source files for scripts, never a precompiled chunk.
// Only regular files inside the data folder once links are resolved (scripts are shared between players), up
// to utils::kScriptFileLimit bytes (a pipe or a device would block or never end), and never a precompiled
// chunk, which skips the compiler's checks and can read and write any memory. The user's own files (the one
// picked in the script dialog, the self-test's) may lie anywhere.
#pragma once

#include <lua.hpp>
#include <string>

#include "scripting/limits/scriptorigin.h"

// The message of a refused precompiled chunk.
extern const char kBinaryRefused[];

// True when the text is a precompiled chunk.
bool IsBinaryChunk(const char* text, size_t size);

// Loads the Lua source file at path as luaL_loadfile does (a first line beginning with '#' is skipped,
// its line ending kept; the chunk is named "@" path) and pushes the function, or pushes the error and
// returns LUA_ERRFILE ("cannot open <path>: <why>", also for anything but a regular file and for a
// shared file outside the data folder; kFrozenScriptRefused for a file that froze a call (RefusedAsFrozen),
// or "cannot read <path>: <why>", also for a file that is too large), LUA_ERRSYNTAX (also for a precompiled
// file), LUA_ERRMEM, or LUA_ERRRUN with the time-limit error when the running call's time ran out during the
// parse (LoadScriptBuffer). Throws LuaRaised when pushing the error fails (no memory): its strings are
// freed first.
int LoadLuaSourceFile(lua_State* L, const std::string& path, ScriptOrigin origin = ScriptOrigin::Shared);
