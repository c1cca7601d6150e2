// Loading Lua source files for scripts, refusing precompiled chunks.
#include "scripting/limits/scriptfiles.h"

#include <algorithm>

#include "glhelper/config/vfs.h"
#include "scripting/limits/boundedparse.h"
#include "scripting/limits/frozenscriptrecord.h"
#include "scripting/limits/luaprotected.h"
#include "utils/regularfile.h"

const char kBinaryRefused[] = "binary chunks are refused";

bool IsBinaryChunk(const char* text, size_t size) {
  // Only the first byte is compared, and an empty text counts as source.
  return size > 0 && text[0] == LUA_SIGNATURE[0];
}

namespace {

// Loads the text or pushes why not; raises nothing, so the caller's strings are freed on every path.
int LoadText(lua_State* L, const std::string& path, ScriptOrigin origin, std::string* text,
             std::string* why) {
  const bool read = origin == ScriptOrigin::ChosenByPlayer
                        ? utils::ReadRegularFile(path, utils::kScriptFileLimit, text, why)
                        : utils::ReadRegularFileInside(GetVFS()->Translate("$$data"), path,
                                                       utils::kScriptFileLimit, text, why);
  if (!read) return LUA_ERRFILE;
  // Erasing stops before the line ending, so "#!lua\nx=1" becomes "\nx=1" and line numbers in
  // errors stay right. Without any line ending, find gives npos, which min cuts to the size,
  // leaving an empty text.
  if (!text->empty() && (*text)[0] == '#') text->erase(0, std::min(text->find('\n'), text->size()));
  if (IsBinaryChunk(text->data(), text->size())) {
    *why = kBinaryRefused;
    return LUA_ERRSYNTAX;
  }
  // why stays empty on this path, which tells LoadLuaSourceFile to push no message of its own.
  return LoadScriptBuffer(L, text->data(), text->size(), ("@" + path).c_str());
}

}  // namespace

int LoadLuaSourceFile(lua_State* L, const std::string& path, ScriptOrigin origin) {
  std::string text;
  std::string why;
  // The frozen check comes first, so a refused file is never read; both branches leave their
  // reason in why.
  int status = RefusedAsFrozen(path, origin, &why) ? LUA_ERRFILE : LoadText(L, path, origin, &text, &why);
  if (status != 0 && !why.empty()) PushTextProtected(L, why.data(), why.size());
  return status;
}
