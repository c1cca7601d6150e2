// Shared by the script API and package tests: scripts run in the program's Lua state, which has the
// packages and the API functions once the test program installs them, with a fresh "$$data" folder
// for each test.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>

#include "glhelper/config/vfs.h"
#include "scripting/limits/timeandmemory.h"
#include "scripting/lua/corelua.h"
#include "scripting/lua/scriptlog.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace scripttest {

// The error message of a chunk, or "" when it runs.
inline std::string Run(lua_State* L, const std::string& code) {
  int top = lua_gettop(L);
  std::string error;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=script") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    error = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return error;
}

// The results of a Lua expression list, each through tostring, joined by " ".
inline std::string Eval(lua_State* L, const std::string& expressions) {
  return luatest::Eval(
      L,
      "(function(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) "
      "end return table.concat(t, ' ') end)(" +
          expressions + ")");
}

// Each test starts with the script log's whole allowance: the program's lines during earlier tests'
// calls count against it too.
class ScriptTest : public luatest::LuaTest {
 protected:
  ScriptTest() : L(GetCoreLua()->State()) { SetScriptLogClock(nullptr); }

  std::string Run(const std::string& code) { return scripttest::Run(L, code); }
  std::string Eval(const std::string& expressions) { return scripttest::Eval(L, expressions); }

  lua_State* L;
};

// A GL context and a Lua state of the test's own, built with "$$data", "$$screenshots" and
// "$$userdata" in fresh folders.
class ScriptGlTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetScriptLogClock(nullptr);
    GetVFS()->SetFolder("data", dir.Path());
    GetVFS()->SetFolder("screenshots", dir.Path() + "/screenshots");
    GetVFS()->SetFolder("userdata", dir.Path() + "/userdata");
    dir.Write("init.lua", "");
    dir.Write("screenshots/.keep", "");
    dir.Write("userdata/.keep", "");
    lua.reset(new LuaMachine());
    L = lua->State();
    // Each test has a frame's drawing to itself, and its calls run outside the frames, each with a
    // time limit of its own, as the program's do before its main loop.
    BeginScriptFrame();
    EndScriptFrame();
  }
  void TearDown() override { lua.reset(); }

  std::string Run(const std::string& code) { return scripttest::Run(L, code); }
  std::string Eval(const std::string& expressions) { return scripttest::Eval(L, expressions); }

  testsupport::TempDir dir;
  std::unique_ptr<LuaMachine> lua;
  lua_State* L = nullptr;
};

// One call that must fail, with its message.
struct ErrorCase {
  const char* name;
  const char* code;
  const char* message;
};

}  // namespace scripttest
