// Shared by the gl table tests: a GL context (its state reset for each test by the harness) and a Lua
// state with the gl table.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/gl/gltable.h"
#include "scripting/limits/timeandmemory.h"
#include "tests/support/display_harness.h"

namespace gltest {

class GlScriptTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    L = luaL_newstate();
    luaL_openlibs(L);
    OpenGlTable(L);
    lua_settop(L, 0);
    // Each test draws in a frame of its own.
    BeginScriptFrame();
  }

  void TearDown() override {
    if (L) lua_close(L);
  }

  // Runs Lua code as the chunk "script"; "" on success, else the error message (its position is
  // "script:1: " for one line of code).
  std::string Run(const std::string& code) {
    int top = lua_gettop(L);
    std::string error;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=script") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      error = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return error;
  }

  // The results of a Lua expression list, each through tostring, joined by " ".
  std::string Eval(const std::string& expressions) {
    int top = lua_gettop(L);
    std::string code =
        "local function pack(...) return {n = select('#', ...), ...} end local r = pack(" + expressions +
        ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end return table.concat(t, ' ')";
    std::string out;
    if (luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
      out = lua_tostring(L, -1);
    } else {
      out = "<error: " + std::string(lua_tostring(L, -1)) + ">";
    }
    lua_settop(L, top);
    return out;
  }

  lua_State* L = nullptr;
};

}  // namespace gltest
