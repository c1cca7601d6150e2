// The sandbox of a script state: takes away what reaches files, the process or the program's memory.
// Done once the start-up script has run: levels are shared between players and name their own
// scripts.
#pragma once

#include <lua.hpp>
#include <string>

// The C searchers that Lua's package library installs (entries 3 and 4 of package.loaders); taken
// right after the libraries are opened, before any script can change the list.
struct LuaCSearchers {
  lua_CFunction c = nullptr;
  lua_CFunction all_in_one = nullptr;
};
LuaCSearchers FindCSearchers(lua_State* L);

// Removes io (also from the modules require has loaded), os.execute, os.remove, os.rename, os.exit,
// os.getenv, os.tmpname, package.loadlib, loadfile, dofile and the C searchers from package.loaders; Lua
// modules still load through require, from the one file module_path names with "?" standing for the
// module (its "." made "/"), whatever scripts do to package.path. Precompiled chunks are refused by load,
// loadstring and require, and debug keeps only traceback. The stack is left as it was.
void RemoveFileAccess(lua_State* L, const LuaCSearchers& searchers, const std::string& module_path);

// Takes away what reaches the program's memory or the process itself: the tolua table (casts between
// bound types, ownership), newproxy (userdata with Lua finalizers) and os.setlocale; the strings'
// metatable is locked (getmetatable gives false). The bound classes lock their own metatables when
// their packages open. The stack is left as it was.
void RemoveNativeAccess(lua_State* L);
