// Pixel transfers between OpenGL and the arrays of the gl script calls.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "scripting/glargs.h"
#include "scripting/glscratch.h"

// Components per pixel of a format; 0 when unknown.
int GlFormatComponents(GLenum format);

// Rows exactly as long as their pixels, whatever the script set with PixelStore, so OpenGL reads and
// writes no more than the array holds. End restores the script's settings.
struct GlPackedPixels {
  GLint saved[8];
};
void BeginPackedPixels(GlPackedPixels* state);
void EndPackedPixels(const GlPackedPixels* state);

// Pushes a table of count floats that read(pixels) writes with packed rows; read is not called for
// none. The errors raised name fn. read must hold nothing that needs destroying: errors jump out.
template <class Read>
int PushPackedFloats(lua_State* L, size_t count, const char* fn, Read read) {
  if (count > INT32_MAX) return GlArgError(L, fn);
  lua_createtable(L, static_cast<int>(count), 0);
  void* pixels = TakeGlTemporary(count * sizeof(GLfloat));
  if (!pixels) return GlError(L, "out of memory in argument", fn);
  GlPackedPixels packed;
  BeginPackedPixels(&packed);
  if (count) read(pixels);
  EndPackedPixels(&packed);
  GlFillTable(L, pixels, count, GlElement::kFloat);
  ReleaseGlTemporary(pixels);
  return 1;
}
