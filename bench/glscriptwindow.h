// The hidden GL window of the benchmarks that drive the gl table, with a plain Lua state that has it.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <lua.hpp>
#include <string>

#include "scripting/gl/gltable.h"

struct GlScriptWindow {
  bool ok = false;
  lua_State* L = nullptr;

  GlScriptWindow(int width, int height, const char* title) {
    if (!glfwInit()) return;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
    if (glewInit() != GLEW_OK) return;
    L = luaL_newstate();
    luaL_openlibs(L);
    OpenGlTable(L);
    lua_pop(L, 1);
    ok = true;
  }
};

// Runs the chunk; its first result (a number) or -1 on an error.
inline double RunChunk(lua_State* L, const std::string& code) {
  if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    lua_pop(L, 1);
    return -1;
  }
  const double result = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return result;
}
