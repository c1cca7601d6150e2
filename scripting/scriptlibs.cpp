#include "scripting/scriptlibs.h"

#include <lua.hpp>

namespace {

// Stand-in: the gl binding's functions fill this list (and its constants join the table).
const luaL_Reg kGlFunctions[] = {{nullptr, nullptr}};

// Stand-in: the script API functions fill this list.
const luaL_Reg kScriptApi[] = {{nullptr, nullptr}};

// Stand-in: the math3 and textureframebuffer packages join this list, ended by an empty entry.
const luaL_Reg kPackages[] = {{nullptr, nullptr}};

}  // namespace

void OpenGlTable(lua_State* L) {
  luaL_register(L, "gl", kGlFunctions);
}

void RegisterScriptApi(lua_State* L) {
  luaL_register(L, "_G", kScriptApi);
}

void OpenScriptPackages(lua_State* L) {
  for (const luaL_Reg* p = kPackages; p->name; ++p) {
    lua_pushcfunction(L, p->func);
    lua_pushstring(L, p->name);
    lua_call(L, 1, 0);
  }
}
