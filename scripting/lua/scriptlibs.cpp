/*
 * Adds the installed script API, one list shared by every state, and the script packages to a Lua
 * state.
 */
#include "scripting/lua/scriptlibs.h"

#include <lua.hpp>

#include "scripting/limits/scriptwatchdog.h"
#include "scripting/packages/scriptpackages.h"

namespace {

const luaL_Reg kNoFunctions[] = {{nullptr, nullptr}};

// Set by the script API's layer before the first state is built.
const luaL_Reg* installed_script_api = nullptr;

const luaL_Reg kPackages[] = {
    {"math3", OpenMath3Package},
    {"textureframebuffer", OpenTextureFramebufferPackage},
    {nullptr, nullptr},
};

}  // namespace

void SetScriptApi(const luaL_Reg* functions) {
  installed_script_api = functions;
}

void RegisterScriptApi(lua_State* L) {
  // luaL_register dereferences the list, so a null pointer becomes an empty list.
  luaL_register(L, "_G", installed_script_api ? installed_script_api : kNoFunctions);
  AddUnstoppableCallForTests(L);
}

void OpenScriptPackages(lua_State* L) {
  for (const luaL_Reg* p = kPackages; p->name; ++p) {
    lua_pushcfunction(L, p->func);
    lua_pushstring(L, p->name);
    // Passes the name as sole argument and drops all results, leaving the stack level.
    lua_call(L, 1, 0);
  }
}
