// Script API: shader programs and off-screen renders of the scene into image files.
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scriptapi/scriptapi.h"
#include "scripting/luabudget.h"
#include "scripting/scriptpaths.h"

namespace scriptapi {

namespace {

// The path to write the image file argument at index 1; throws the refusal naming fn when scripts may
// not write there (the calls are registered guarded).
std::string ImageFile(lua_State* L, const char* fn) {
  size_t size = 0;
  const char* file = lua_tolstring(L, 1, &size);
  std::string path = file ? ScriptImagePath(std::string(file, size)) : std::string();
  if (path.empty()) throw std::invalid_argument(ScriptImageError(fn));
  return path;
}

// The image size at indices 2 and 3, refused as the time limit refuses work when too large.
void CheckImageSize(lua_State* L) {
  if (lua_tonumber(L, 2) * lua_tonumber(L, 3) > static_cast<double>(kMaxScriptImagePixels)) ScriptTimeUp(L);
}

}  // namespace

int GetShader(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to GetShader");
  const char* vertex = lua_tostring(L, 1);
  const char* fragment = lua_tostring(L, 2);
  ProgramObject* program = GetShaderProgram(vertex ? vertex : "", fragment ? fragment : "", "");
  lua_pushinteger(L, program ? program->id : 0);
  return 1;
}

int RenderScreenshot(lua_State* L) {
  if (lua_gettop(L) != 3) return luaL_error(L, "wrong number of arguments to RenderScreenshot");
  CheckImageSize(L);
  const std::string file = ImageFile(L, "RenderScreenshot");
  if (Drawer3D* view = GetGameView()) {
    view->RenderScreenshot(file, static_cast<int>(lua_tonumber(L, 2)), static_cast<int>(lua_tonumber(L, 3)));
  }
  return 0;
}

int RenderImage(lua_State* L) {
  if (lua_gettop(L) != 7) return luaL_error(L, "wrong number of arguments to RenderImage");
  CheckImageSize(L);
  const std::string file = ImageFile(L, "RenderImage");
  const char* text1 = lua_tostring(L, 4);
  const char* text2 = lua_tostring(L, 5);
  if (Drawer3D* view = GetGameView()) {
    view->RenderImage(file, static_cast<int>(lua_tonumber(L, 2)), static_cast<int>(lua_tonumber(L, 3)),
                      text1 ? text1 : "", text2 ? text2 : "", lua_tonumber(L, 6), lua_tonumber(L, 7));
  }
  return 0;
}

}  // namespace scriptapi
