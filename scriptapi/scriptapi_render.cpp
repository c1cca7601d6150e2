// Script API: shader programs and off-screen renders of the scene into image files.
#include <lua.hpp>
#include <stdexcept>
#include <string>

#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "scriptapi/scriptapi.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/limits/filepaths.h"
#include "scripting/limits/imagequota.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/packages/rendertargetcost.h"
#include "utils/log.h"
#include "utils/regularfile.h"

namespace scriptapi {

namespace {

// The path to write the image file named by the script (size bytes; null for a value that is no
// name); throws the refusal naming fn when scripts may not write there (the calls are registered
// guarded). With empty_saves_nothing an empty name stays empty: the render saves nothing.
std::string ImageFile(const char* file, size_t size, const char* fn, bool empty_saves_nothing) {
  if (empty_saves_nothing && file && size == 0) return std::string();
  std::string path = file ? ScriptImagePath(std::string(file, size)) : std::string();
  if (path.empty()) throw std::invalid_argument(ScriptImageError(fn));
  return path;
}

// Whether scripts may read the shader file they name; the reason is logged when they may not.
bool ShaderFileAllowed(const char* name) {
  const std::string why = ScriptReadRefusal(name ? name : "", utils::kShaderFileLimit);
  if (why.empty()) return true;
  VLOG_AS("GetShader", "GetShader : " << why);
  return false;
}

lua_Integer ShaderProgramId(const char* vertex, const char* fragment) {
  const bool vertex_allowed = ShaderFileAllowed(vertex);
  const bool fragment_allowed = ShaderFileAllowed(fragment);
  // A refused file goes as a file that cannot be read: no program, the number 0.
  if (!vertex_allowed || !fragment_allowed) return 0;
  // The program cache keeps every pair it is asked for until the program ends: it is asked for the
  // files of the data folder alone, each under one name however a script spells its path. A name that
  // leads nowhere makes a program that is kept nowhere (its failure logged as before), and 0.
  const std::string vertex_name = ScriptDataName(vertex ? vertex : "");
  const std::string fragment_name = ScriptDataName(fragment ? fragment : "");
  if (vertex_name.empty() || fragment_name.empty()) {
    ProgramObject unkept(vertex ? vertex : "", fragment ? fragment : "", "");
    return 0;
  }
  return static_cast<lua_Integer>(GetShaderProgram(vertex_name, fragment_name, "")->id);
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
int RenderCounted(lua_State* L, const char* fn, bool empty_saves_nothing, const Render& render) {
  size_t size = 0;
  const char* file = lua_tolstring(L, 1, &size);
  const double width = lua_tonumber(L, 2);
  const double height = lua_tonumber(L, 3);
  const double work = kRenderedImagePrice + ScriptImageWork(width, height, kRenderedPixelPrice);
  const size_t bytes = ChargeWrittenImage(L, width, height, kRenderPixelBytes, work, fn);
  try {
    const std::string path = ImageFile(file, size, fn, empty_saves_nothing);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (path.empty())
      render(path, w, h);
    else
      SaveCountedScriptImage(path, w, h, fn, [&] { render(path, w, h); });
  } catch (...) {
    RefundScriptMemory(ScriptMemoryAccount(L), bytes);
    GlRefundFrameWork(work);
    throw;
  }
  RefundScriptMemory(ScriptMemoryAccount(L), bytes);
  return 0;
}

int RenderScreenshot(lua_State* L) {
  if (lua_gettop(L) != 3) return luaL_error(L, "wrong number of arguments to RenderScreenshot");
  return RenderCounted(L, "RenderScreenshot", false, [](const std::string& file, int width, int height) {
    if (Drawer3D* view = GetGameView()) view->RenderScreenshot(file, width, height);
  });
}

int RenderImage(lua_State* L) {
  if (lua_gettop(L) != 7) return luaL_error(L, "wrong number of arguments to RenderImage");
  const char* text1 = lua_tostring(L, 4);
  const char* text2 = lua_tostring(L, 5);
  const double x = lua_tonumber(L, 6);
  const double y = lua_tonumber(L, 7);
  return RenderCounted(L, "RenderImage", true, [=](const std::string& file, int width, int height) {
    if (Drawer3D* view = GetGameView()) {
      view->RenderImage(file, width, height, text1 ? text1 : "", text2 ? text2 : "", x, y);
    }
  });
}

}  // namespace scriptapi
