// Locks the classes tolua bound for scripts, so that scripts reach only their public functions.
// Every function they registered is guarded, so no C++ exception reaches Lua, and the globals hold only
// tables of the classes' public functions: tolua's own entries (collector, accessors, boxes) and the
// objects' metatables stay out of the scripts' reach, and the fields that size or name a native object
// are read-only.
#pragma once

#include <initializer_list>
#include <lua.hpp>

// Calls the package function in upvalue 1; an exception becomes a Lua error after its handler ends.
int Guarded(lua_State* L);

// Replaces the C function at the key of the table at the stack top by a closure over it: the wrapper
// listed for the key in calls (a list ending in a null entry; may be null), Guarded otherwise.
void Guard(lua_State* L, const char* key, const luaL_Reg* calls);
// Guards every function in the metatable of the class `name` and in its accessors.
void GuardClass(lua_State* L, const char* name, const luaL_Reg* calls);
// Puts in the global `name`, in place of tolua's class table, a table of the class's public functions
// (constructors and methods), callable like the class when the class has a call; its objects'
// metatables are locked and the read_only fields refuse writes.
void PublishClass(lua_State* L, const char* name, std::initializer_list<const char*> read_only);
