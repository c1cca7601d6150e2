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

// The path to write the image file argument at index 1; throws the refusal naming fn when scripts may
// not write there (the calls are registered guarded).
std::string ImageFile(lua_State* L, const char* fn) {
  size_t size = 0;
  const char* file = lua_tolstring(L, 1, &size);
  std::string path = file ? ScriptImagePath(std::string(file, size)) : std::string();
  if (path.empty()) throw std::invalid_argument(ScriptImageError(fn));
  return path;
}

// The shader file argument at the index; throws the refusal when scripts may not read it (the calls are
// registered guarded).
std::string ShaderFile(lua_State* L, int index) {
  const char* name = lua_tostring(L, index);
  const std::string file = name ? name : "";
  const std::string why = ScriptReadRefusal(file, utils::kShaderFileLimit);
  if (!why.empty()) throw std::invalid_argument("GetShader : " + why);
  return file;
}

}  // namespace

int GetShader(lua_State* L) {
  if (lua_gettop(L) != 2) return luaL_error(L, "wrong number of arguments to GetShader");
  const std::string vertex = ShaderFile(L, 1);
  const std::string fragment = ShaderFile(L, 2);
  ProgramObject* program = GetShaderProgram(vertex, fragment, "");
  lua_pushinteger(L, program ? program->id : 0);
  return 1;
}

// Renders with the memory of the image counted against the script's limit while it is made. The count
// comes first: its refusal is a Lua error, which no C++ object may be alive across.
template <class Render>
int RenderCounted(lua_State* L, const char* fn, const Render& render) {
  const size_t bytes = ChargeWrittenImage(L, lua_tonumber(L, 2), lua_tonumber(L, 3), kRenderPixelBytes, fn);
  try {
    render(static_cast<int>(lua_tonumber(L, 2)), static_cast<int>(lua_tonumber(L, 3)));
  } catch (...) {
    RefundScriptMemory(ScriptMemoryAccount(L), bytes);
    throw;
  }
  RefundScriptMemory(ScriptMemoryAccount(L), bytes);
  return 0;
}

int RenderScreenshot(lua_State* L) {
  if (lua_gettop(L) != 3) return luaL_error(L, "wrong number of arguments to RenderScreenshot");
  return RenderCounted(L, "RenderScreenshot", [L](int width, int height) {
    const std::string file = ImageFile(L, "RenderScreenshot");
    if (Drawer3D* view = GetGameView()) view->RenderScreenshot(file, width, height);
  });
}

int RenderImage(lua_State* L) {
  if (lua_gettop(L) != 7) return luaL_error(L, "wrong number of arguments to RenderImage");
  return RenderCounted(L, "RenderImage", [L](int width, int height) {
    const std::string file = ImageFile(L, "RenderImage");
    const char* text1 = lua_tostring(L, 4);
    const char* text2 = lua_tostring(L, 5);
    if (Drawer3D* view = GetGameView()) {
      view->RenderImage(file, width, height, text1 ? text1 : "", text2 ? text2 : "", lua_tonumber(L, 6),
                        lua_tonumber(L, 7));
    }
  });
}

}  // namespace scriptapi
