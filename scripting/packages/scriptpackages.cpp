// Opens the generated bindings of the script packages and locks their classes.
#include "scripting/packages/scriptpackages.h"

#include <lua.hpp>

#include "scripting/packages/classlock.h"
#include "scripting/packages/rendertargetcalls.h"

// The generated openers.
int tolua_math3_open(lua_State* tolua_S);
// Both openers are only declared here, so their signatures must match the generated definitions
// the linker finds.
int tolua_textureframebuffer_open(lua_State* tolua_S);

namespace {

// OpenScriptPackages walks this table in order and stops at the null name, so a new package goes
// above that last entry.
const luaL_Reg kPackages[] = {
    {"math3", OpenMath3Package},
    {"textureframebuffer", OpenTextureFramebufferPackage},
    {nullptr, nullptr},
};

}  // namespace

// The class tables exist only once tolua's opener has run, so locking comes after it. Neither
// vector class needs charged calls, hence the null wrapper list.
int OpenMath3Package(lua_State* L) {
  tolua_math3_open(L);
  GuardClass(L, "Vec3d", nullptr);
  GuardClass(L, "Vec4d", nullptr);
  PublishClass(L, "Vec3d", {});
  PublishClass(L, "Vec4d", {});
  return 0;
}

int OpenTextureFramebufferPackage(lua_State* L) {
  tolua_textureframebuffer_open(L);
  GuardClass(L, "TextureFramebuffer", kRenderTargetCalls);
  PublishClass(L, "TextureFramebuffer",
               {"width", "height", "fbo", "texture", "depthbuffer", "internal_format", "good"});
  // BindScreenFB is a global function, not a class member, so GuardClass does not cover it; the
  // globals table is pushed for Guard and popped again.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  Guard(L, "BindScreenFB", nullptr);
  lua_pop(L, 1);
  return 0;
}

void OpenScriptPackages(lua_State* L) {
  for (const luaL_Reg* p = kPackages; p->name; ++p) {
    // The opener runs as a Lua call with the package name as its one argument. The call is
    // unprotected, so an error in an opener passes on to the caller.
    lua_pushcfunction(L, p->func);
    lua_pushstring(L, p->name);
    lua_call(L, 1, 0);
  }
}
