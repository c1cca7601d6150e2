// Script API: shader programs and off-screen renders of the scene into image files.
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scriptapi/scriptapi.h"
#include "scripting/luabudget.h"
#include "scripting/scriptframebuffers.h"
#include "scripting/scriptpaths.h"
#include "utils/regularfile.h"

namespace scriptapi {

namespace {

// The path to write the image file named by the script (size bytes; null for a value that is no
// name); throws the refusal naming fn when scripts may not write there (the calls are registered
// guarded).
std::string ImageFile(const char* file, size_t size, const char* fn) {
  std::string path = file ? ScriptImagePath(std::string(file, size)) : std::string();
  if (path.empty()) throw std::invalid_argument(ScriptImageError(fn));
  return path;
}

// The shader file named by the script; throws the refusal when scripts may not read it.
std::string ShaderFile(const char* name) {
  const std::string file = name ? name : "";
  const std::string why = ScriptReadRefusal(file, utils::kShaderFileLimit);
  if (!why.empty()) throw std::invalid_argument("GetShader : " + why);
  return file;
}

lua_Integer ShaderProgramId(const char* vertex, const char* fragment) {
  const std::string vertex_file = ShaderFile(vertex);
  const std::string fragment_file = ShaderFile(fragment);
  ProgramObject* program = GetShaderProgram(vertex_file, fragment_file, "");
  return program ? static_cast<lua_Integer>(program->id) : 0;
}

}  // namespace

// Every argument is read before any C++ object is made: converting a number to a string is an
// allocation, which may raise a Lua error.
int GetShader(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to GetShader");
  const char* vertex = lua_tostring(L, 1);
  const char* fragment = lua_tostring(L, 2);
  lua_pushinteger(L, ShaderProgramId(vertex, fragment));
  return 1;
}

// Renders with the memory of the image counted against the script's limit while it is made. The image
// file's name is read and the count taken before any C++ object is made: either may raise a Lua error.
template <class Render>
int RenderCounted(lua_State* L, const char* fn, const Render& render) {
  size_t size = 0;
  const char* file = lua_tolstring(L, 1, &size);
  const double width = lua_tonumber(L, 2);
  const double height = lua_tonumber(L, 3);
  const size_t bytes = ChargeWrittenImage(L, width, height, kRenderPixelBytes, fn);
  try {
    render(ImageFile(file, size, fn), static_cast<int>(width), static_cast<int>(height));
  } catch (...) {
    RefundScriptMemory(ScriptMemoryAccount(L), bytes);
    throw;
  }
  RefundScriptMemory(ScriptMemoryAccount(L), bytes);
  return 0;
}

int RenderScreenshot(lua_State* L) {
  if (lua_gettop(L) != 3) return luaL_error(L, "wrong number of arguments to RenderScreenshot");
  return RenderCounted(L, "RenderScreenshot", [](const std::string& file, int width, int height) {
    if (Drawer3D* view = GetGameView()) view->RenderScreenshot(file, width, height);
  });
}

int RenderImage(lua_State* L) {
  if (lua_gettop(L) != 7) return luaL_error(L, "wrong number of arguments to RenderImage");
  const char* text1 = lua_tostring(L, 4);
  const char* text2 = lua_tostring(L, 5);
  const double x = lua_tonumber(L, 6);
  const double y = lua_tonumber(L, 7);
  return RenderCounted(L, "RenderImage", [=](const std::string& file, int width, int height) {
    if (Drawer3D* view = GetGameView()) {
      view->RenderImage(file, width, height, text1 ? text1 : "", text2 ? text2 : "", x, y);
    }
  });
}

}  // namespace scriptapi
