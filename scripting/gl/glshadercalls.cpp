// gl calls of the shader programs the scripts use; the entry points come from GLEW.
#include <GL/glew.h>

#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldisplaylists.h"

// Turns script arguments into GLEW calls that look up a uniform's location, set its value and
// choose the program in use. A script passes the location it was given on to Uniform, which writes
// to whichever program is current, so UseProgram has to come first. A name OpenGL does not find
// comes back as -1, a location glUniform calls ignore silently.
int GlGetUniformLocation(lua_State* L) {
  GLuint program = GlUint(L, 1, "GetUniformLocation");
  if (!lua_isstring(L, 2)) return GlArgError(L, "GetUniformLocation");
  lua_pushnumber(L, glGetUniformLocation(program, lua_tostring(L, 2)));
  return 1;
}

// Uniform(location, 1 to 4 numbers) or Uniform(location, {1 to 4, 9 or 16 numbers}); 9 and 16 set a
// 3x3 or 4x4 matrix.
int GlUniform(lua_State* L) {
  if (lua_gettop(L) < 2) return luaL_error(L, "no parameters to function 'gl.Uniform'");
  GLint location = GlInt(L, 1, "Uniform");
  GLfloat values[16];
  int count = 0;
  if (lua_istable(L, 2)) {
    size_t length = lua_objlen(L, 2);
    // Keeps the cast to int below in range. A table of 20 numbers becomes 17: the loop fills the
    // 16 values, then the switch takes its default and raises.
    if (length > 16) length = 17;  // only its being wrong matters
    for (size_t i = 0; i < length && i < 16; ++i) {
      lua_rawgeti(L, 2, static_cast<int>(i + 1));
      if (!lua_isnumber(L, -1)) return luaL_error(L, "nonnumber argument to function 'gl.Uniform'");
      values[i] = static_cast<GLfloat>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
    count = static_cast<int>(length);
  } else {
    // The location holds slot 1, so value i sits in slot i + 2: Uniform(location, 5, 6, 7) has a
    // top of 4 and a count of 3.
    count = lua_gettop(L) - 1;
    for (int i = 0; i < count && i < 16; ++i) {
      if (!lua_isnumber(L, i + 2)) return luaL_error(L, "nonnumber argument to function 'gl.Uniform'");
      values[i] = static_cast<GLfloat>(lua_tonumber(L, i + 2));
    }
  }
  switch (count) {
    case 1:
      glUniform1fv(location, 1, values);
      break;
    case 2:
      glUniform2fv(location, 1, values);
      break;
    case 3:
      glUniform3fv(location, 1, values);
      break;
    case 4:
      glUniform4fv(location, 1, values);
      break;
    case 9:
      // GL_FALSE means no transposing: the first three numbers are the matrix's first column.
      glUniformMatrix3fv(location, 1, GL_FALSE, values);
      break;
    case 16:
      glUniformMatrix4fv(location, 1, GL_FALSE, values);
      break;
    default:
      return luaL_error(
          L,
          "incorrect argument to function 'gl.Uniform' (if you pass matrix in table, it must be "
          "either 3x3 or 4x4)");
  }
  return 0;
}

int GlUseProgram(lua_State* L) {
  GLuint program = GlUint(L, 1, "UseProgram");
  GlListAddCall(L, GlListOpKind::kUseProgram, program, nullptr, 0, "UseProgram");
  glUseProgram(program);
  return 0;
}
