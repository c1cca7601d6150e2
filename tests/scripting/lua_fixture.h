// Shared by the scripting tests: a temporary "$$data" folder, Lua evaluation and log comparison.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <lua.hpp>
#include <string>

#include "glhelper/config/vfs.h"
#include "tests/support/temp_dir.h"

namespace luatest {

// A fresh folder registered as "$$data" for each test, with an empty init.lua.
class LuaTest : public ::testing::Test {
 protected:
  LuaTest() {
    GetVFS()->SetFolder("data", dir.Path());
    Write("init.lua", "");
  }

  void RemoveInit() const { std::remove(dir.File("init.lua").c_str()); }

  std::string Data() const { return dir.Path(); }
  std::string Write(const std::string& name, const std::string& contents) const {
    return dir.Write(name, contents);
  }

  testsupport::TempDir dir;
};

// The log text with the line number of every "(line:function) " prefix replaced by N.
inline std::string WithoutLineNumbers(const std::string& text) {
  std::string out;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    end = end == std::string::npos ? text.size() : end + 1;
    size_t digits = line + 1;
    while (digits < end && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    if (text[line] == '(' && digits > line + 1 && digits < end && text[digits] == ':') {
      out += "(N" + text.substr(digits, end - digits);
    } else {
      out += text.substr(line, end - line);
    }
    line = end;
  }
  return out;
}

// How Lua names a file's chunk in its messages: the path, or "..." and its last characters when it is
// longer than fits (temporary folders under a long TMPDIR are).
inline std::string ChunkName(const std::string& path) {
  constexpr size_t kLongest = LUA_IDSIZE - sizeof(" '...' ");
  return path.size() > kLongest ? "..." + path.substr(path.size() - kLongest) : path;
}

// tostring of a Lua expression, evaluated with the bare Lua API; "<error>" when it fails. The
// stack is left as it was.
inline std::string Eval(lua_State* L, const std::string& expression) {
  int top = lua_gettop(L);
  std::string code = "return tostring(" + expression + ")";
  std::string out = "<error>";
  if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0 && lua_isstring(L, -1))
    out = lua_tostring(L, -1);
  lua_settop(L, top);
  return out;
}

// Runs Lua source with the bare Lua API; true on success.
inline bool RunLua(lua_State* L, const std::string& code) {
  int top = lua_gettop(L);
  bool ok = luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
  lua_settop(L, top);
  return ok;
}

// Names the cases of a parameterised test after their `name` field.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& case_info) const {
    return case_info.param.name;
  }
};

}  // namespace luatest
