// Script API: shader programs and off-screen renders of the scene into image files.
#include <lua.hpp>
#include <string>

#include "render/drawer3d.h"
#include "render/gameview.h"
#include "render/shaderprograms.h"
#include "scripting/scriptapi.h"
#include "scripting/scriptpaths.h"

namespace scriptapi {

namespace {

// The image file argument at index 1, or null when scripts may not write there.
const char* ImageFile(lua_State* L) {
  // Lua strings may contain zero bytes; building the std::string with the size lets the path check
  // see the whole name, not just the part before the first zero.
  size_t size = 0;
  const char* file = lua_tolstring(L, 1, &size);
  if (!file || !IsScriptImagePath(std::string(file, size))) return nullptr;
  // The pointer belongs to the Lua string at index 1, so it holds only while that argument stays
  // on the stack.
  return file;
}

}  // namespace

int GetShader(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to GetShader");
  const char* vertex = lua_tostring(L, 1);
  const char* fragment = lua_tostring(L, 2);
  // lua_tostring gives null for anything but a string or number; such an argument becomes an empty
  // name, not a null pointer.
  ProgramObject* program = GetShaderProgram(vertex ? vertex : "", fragment ? fragment : "", "");
  // 0 is the name OpenGL reserves for no program, so a script can test the result for failure.
  lua_pushinteger(L, program ? program->id : 0);
  return 1;
}

int RenderScreenshot(lua_State* L) {
  if (lua_gettop(L) != 3) return luaL_error(L, "wrong number of arguments to RenderScreenshot");
  const char* file = ImageFile(L);
  if (!file)
    return luaL_error(L, "RenderScreenshot : the file must be a name in $$screenshots or $$userdata");
  // With no game view the call does nothing and raises no error, though the file name has been
  // checked by then.
  if (Drawer3D* view = GetGameView()) {
    // Sizes are cut to whole pixels, so 640.9 becomes 640, and an argument that is no number
    // counts as 0.
    view->RenderScreenshot(ScriptImagePath(file), static_cast<int>(lua_tonumber(L, 2)),
                           static_cast<int>(lua_tonumber(L, 3)));
  }
  return 0;
}

int RenderImage(lua_State* L) {
  if (lua_gettop(L) != 7) return luaL_error(L, "wrong number of arguments to RenderImage");
  const char* file = ImageFile(L);
  if (!file) return luaL_error(L, "RenderImage : the file must be a name in $$screenshots or $$userdata");
  const char* text1 = lua_tostring(L, 4);
  const char* text2 = lua_tostring(L, 5);
  if (Drawer3D* view = GetGameView()) {
    // Arguments 2 and 3 are cut to int as in RenderScreenshot, while 6 and 7 are passed on as
    // doubles.
    view->RenderImage(ScriptImagePath(file), static_cast<int>(lua_tonumber(L, 2)),
                      static_cast<int>(lua_tonumber(L, 3)), text1 ? text1 : "", text2 ? text2 : "",
                      lua_tonumber(L, 6), lua_tonumber(L, 7));
  }
  return 0;
}

}  // namespace scriptapi
