// gl calls that read OpenGL state back: Get and its relatives, errors and strings.
#include <GL/glew.h>

#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/glenums.h"

namespace {

// Answers scripts by reading OpenGL state into small local arrays and pushing it onto the Lua
// stack as numbers, tables, constant names or bit strings. OpenGL does not say how many values a
// query wrote, so the count tables here and in LightCount decide how many are returned, with 1 for
// a name they do not list. The buffer is sized separately by ResultRoom, because OpenGL writes its
// full list whatever is returned. Each call returns the number of results Lua takes from the top
// of the stack.
int GetCount(GLenum name) {
  switch (name) {
    case GL_MODELVIEW_MATRIX:
    case GL_PROJECTION_MATRIX:
    case GL_TEXTURE_MATRIX:
      return 16;
    case GL_CURRENT_COLOR:
    case GL_CURRENT_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_COLOR:
    case GL_CURRENT_RASTER_TEXTURE_COORDS:
    case GL_CURRENT_RASTER_POSITION:
    case GL_LIGHT_MODEL_AMBIENT:
    case GL_FOG_COLOR:
    case GL_ACCUM_CLEAR_VALUE:
    case GL_VIEWPORT:
    case GL_SCISSOR_BOX:
    case GL_COLOR_CLEAR_VALUE:
    case GL_COLOR_WRITEMASK:
    case GL_MAP2_GRID_DOMAIN:
    case GL_TEXTURE_ENV_COLOR:
      return 4;
    case GL_CURRENT_NORMAL:
      return 3;
    case GL_POINT_SIZE_RANGE:
    case GL_POLYGON_MODE:
    case GL_DEPTH_RANGE:
    case GL_MAX_VIEWPORT_DIMS:
    case GL_MAP1_GRID_DOMAIN:
    case GL_MAP2_GRID_SEGMENTS:
      return 2;
    default:
      return 1;
  }
}

// These values are masks whose single bits matter, so GlGet returns them as text and not as a
// number.
bool IsBitPattern(GLenum name) {
  return name == GL_LINE_STIPPLE_PATTERN || name == GL_STENCIL_VALUE_MASK || name == GL_STENCIL_WRITEMASK ||
         name == GL_INDEX_WRITEMASK;
}

// Sixteen "0"/"1" characters, bit 15 first.
void PushBits(lua_State* L, GLint value) {
  char bits[16];
  // Shifting by 15 - k puts the highest bit first: 0x00FF becomes eight zeros followed by eight
  // ones.
  for (int k = 0; k < 16; ++k) bits[k] = (value >> (15 - k)) & 1 ? '1' : '0';
  lua_pushlstring(L, bits, sizeof bits);
}

// Pushes exactly one value in either case, so a caller's result count holds even when a value has
// no name and becomes nil.
void PushName(lua_State* L, uint32_t value) {
  const char* name = GlConstantName(value);
  if (name) {
    lua_pushstring(L, name);
  } else {
    lua_pushnil(L);
  }
}

// Results of the per-object queries: one value as a number, more as a table.
int PushFloats(lua_State* L, const GLfloat* values, int count) {
  if (count == 1) {
    lua_pushnumber(L, values[0]);
  } else {
    GlPushTable(L, values, count, GlElement::kFloat);
  }
  return 1;
}

// Shared by lights and materials. A single-valued name such as GL_SHININESS or GL_SPOT_CUTOFF
// falls to the default, and no count exceeds the callers' arrays of 4.
int LightCount(GLenum name) {
  switch (name) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_EMISSION:
      return 4;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
      return 3;
    default:
      return 1;
  }
}

// Room for what glGet writes: the few lists whose length OpenGL decides get all of it.
size_t ResultRoom(GLenum name) {
  GLenum count_name = 0;
  if (name == GL_COMPRESSED_TEXTURE_FORMATS) count_name = GL_NUM_COMPRESSED_TEXTURE_FORMATS;
  if (name == GL_PROGRAM_BINARY_FORMATS) count_name = GL_NUM_PROGRAM_BINARY_FORMATS;
  if (name == GL_SHADER_BINARY_FORMATS) count_name = GL_NUM_SHADER_BINARY_FORMATS;
  GLint count = 0;
  // The count stays 0 when OpenGL does not answer, and the floor of 16, enough for a matrix, then
  // applies.
  if (count_name) glGetIntegerv(count_name, &count);
  return count > 16 ? count : 16;
}

// A userdata (freed by the collector) when the local 16 values are too few.
template <class T>
T* Results(lua_State* L, GLenum name, T* local) {
  size_t room = ResultRoom(name);
  if (room <= 16) return local;
  // The userdata stays on the Lua stack, which keeps it alive while the caller uses the pointer.
  // No release is needed, even if a later push raises an error.
  return static_cast<T*>(lua_newuserdata(L, room * sizeof(T)));
}

}  // namespace

// Returns the values as separate results, so a viewport query gives the script four numbers.
int GlGet(lua_State* L) {
  GLenum name = GlEnum(L, 1, "Get");
  if (IsBitPattern(name)) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    PushBits(L, value);
    return 1;
  }
  GLdouble local[16] = {};
  GLdouble* values = Results(L, name, local);
  glGetDoublev(name, values);
  int count = GetCount(name);
  // A userdata from Results may lie beneath these numbers. Lua takes only the top count values, so
  // it is not returned.
  for (int i = 0; i < count; ++i) lua_pushnumber(L, values[i]);
  return count;
}

// Reads as GlGet does but returns one table, even for a single value.
int GlGetArray(lua_State* L) {
  GLenum name = GlEnum(L, 1, "GetArray");
  GLdouble local[16] = {};
  GLdouble* values = Results(L, name, local);
  glGetDoublev(name, values);
  GlPushTable(L, values, GetCount(name), GlElement::kDouble);
  return 1;
}

// For state whose value is itself a constant. It is read as integers because the lookup in
// PushName goes by exact value.
int GlGetConst(lua_State* L) {
  GLenum name = GlEnum(L, 1, "GetConst");
  GLint local[16] = {};
  GLint* values = Results(L, name, local);
  glGetIntegerv(name, values);
  int count = GetCount(name);
  for (int i = 0; i < count; ++i) PushName(L, static_cast<uint32_t>(values[i]));
  return count;
}

int GlGetError(lua_State* L) {
  GLenum error = glGetError();
  // GL_NO_ERROR is 0, a value it shares with constants such as GL_POINTS, so its name is written
  // here and not looked up by value.
  if (error == GL_NO_ERROR) {
    lua_pushstring(L, "NO_ERROR");
  } else {
    PushName(L, error);
  }
  return 1;
}

int GlGetClipPlane(lua_State* L) {
  GLdouble equation[4] = {};
  glGetClipPlane(GlEnum(L, 1, "GetClipPlane"), equation);
  GlPushTable(L, equation, 4, GlElement::kDouble);
  return 1;
}

// The array starts as zeros, so a query OpenGL rejects gives zeros and not leftover memory.
int GlGetLight(lua_State* L) {
  GLenum light = GlEnum(L, 1, "GetLight");
  GLenum name = GlEnum(L, 2, "GetLight");
  GLfloat values[4] = {};
  glGetLightfv(light, name, values);
  return PushFloats(L, values, LightCount(name));
}

int GlGetMaterial(lua_State* L) {
  GLenum face = GlEnum(L, 1, "GetMaterial");
  GLenum name = GlEnum(L, 2, "GetMaterial");
  GLfloat values[4] = {};
  glGetMaterialfv(face, name, values);
  return PushFloats(L, values, LightCount(name));
}

// The map's size is read first, so the table is exactly as long as the map.
int GlGetPixelMap(lua_State* L) {
  GLenum map = GlEnum(L, 1, "GetPixelMap");
  GLint size = 0;
  // The ten maps and their ten size names are numbered in the same order, so one offset serves
  // both: GL_PIXEL_MAP_I_TO_R is 2 past the first map, and its size 2 past the first size. A name
  // outside the range keeps size 0 and ends in the error below.
  if (map >= GL_PIXEL_MAP_I_TO_I && map <= GL_PIXEL_MAP_A_TO_A) {
    glGetIntegerv(map - GL_PIXEL_MAP_I_TO_I + GL_PIXEL_MAP_I_TO_I_SIZE, &size);
  }
  if (size <= 0) return GlError(L, "incorrect string argument", "GetPixelMap");
  // A map's length is known only at run time. Held as a userdata, the memory is freed by the
  // collector even if building the table raises an error.
  auto* values = static_cast<GLfloat*>(lua_newuserdata(L, size * sizeof(GLfloat)));
  glGetPixelMapfv(map, values);
  GlPushTable(L, values, size, GlElement::kFloat);
  return 1;
}

int GlGetString(lua_State* L) {
  const GLubyte* text = glGetString(GlEnum(L, 1, "GetString"));
  // OpenGL gives null for a name it does not accept, and the script then gets no result at all.
  if (!text) return 0;
  lua_pushstring(L, reinterpret_cast<const char*>(text));
  return 1;
}

// The target is fixed to GL_TEXTURE_ENV, so the script passes only the name. The color is the one
// query answered with a table of 4.
int GlGetTexEnv(lua_State* L) {
  GLenum name = GlEnum(L, 1, "GetTexEnv");
  GLfloat values[4] = {};
  glGetTexEnvfv(GL_TEXTURE_ENV, name, values);
  return PushFloats(L, values, name == GL_TEXTURE_ENV_COLOR ? 4 : 1);
}

int GlGetTexGen(lua_State* L) {
  GLenum coord = GlEnum(L, 1, "GetTexGen");
  GLenum name = GlEnum(L, 2, "GetTexGen");
  GLdouble values[4] = {};
  glGetTexGendv(coord, name, values);
  // A plane has four coefficients and comes back as a table; any other name, such as the
  // generation mode, is a single number.
  bool plane = name == GL_EYE_PLANE || name == GL_OBJECT_PLANE;
  if (!plane) {
    lua_pushnumber(L, values[0]);
  } else {
    GlPushTable(L, values, 4, GlElement::kDouble);
  }
  return 1;
}

int GlGetTexLevelParameter(lua_State* L) {
  GLenum target = GlEnum(L, 1, "GetTexLevelParameter");
  GLint level = GlInt(L, 2, "GetTexLevelParameter");
  GLenum name = GlEnum(L, 3, "GetTexLevelParameter");
  GLfloat value = 0;
  glGetTexLevelParameterfv(target, level, name, &value);
  lua_pushnumber(L, value);
  return 1;
}

// Only the border color has four components; filters, wrap modes and the rest come back as one
// number.
int GlGetTexParameter(lua_State* L) {
  GLenum target = GlEnum(L, 1, "GetTexParameter");
  GLenum name = GlEnum(L, 2, "GetTexParameter");
  GLfloat values[4] = {};
  glGetTexParameterfv(target, name, values);
  return PushFloats(L, values, name == GL_TEXTURE_BORDER_COLOR ? 4 : 1);
}

int GlIsEnabled(lua_State* L) {
  // OpenGL answers false for a capability it does not know, so the script gets false there too.
  lua_pushboolean(L, glIsEnabled(GlEnum(L, 1, "IsEnabled")));
  return 1;
}
