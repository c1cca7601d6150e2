// Pixel transfers between OpenGL and the arrays of the gl script calls.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "glhelper/gl/pixelstore.h"
#include "scripting/gl/glargs.h"
#include "scripting/gl/glscratch.h"

// The buffer at index when it holds the bytes a raw transfer of width x height (x depth) pixels of format
// and type reaches under the pack (pack) or unpack state in force; else raises the enum error for a format
// or type of unknown size and the argument error for anything else.
void* GlRawPixels(lua_State* L, int index, GLenum format, GLenum type, GLsizei width, GLsizei height,
                  GLsizei depth, bool pack, const char* fn);

// The table calls move their arrays with packed rows (PackedPixels), whatever the script set with
// PixelStore, so OpenGL reads and writes no more than the array holds.

// Pushes a table of count floats that read(pixels) writes with packed rows; read is not called for
// none. The errors raised name fn. read must hold nothing that needs destroying: errors jump out.
template <class Read>
int PushPackedFloats(lua_State* L, size_t count, const char* fn, Read read) {
  if (count > INT32_MAX) return GlArgError(L, fn);
  lua_createtable(L, static_cast<int>(count), 0);
  void* pixels = TakeGlTemporary(count * sizeof(GLfloat));
  if (!pixels) return GlError(L, "out of memory in argument", fn);
  PackedPixels packed;
  BeginPackedPixels(&packed);
  if (count) read(pixels);
  EndPackedPixels(&packed);
  GlFillTable(L, pixels, count, GlElement::kFloat);
  ReleaseGlTemporary(pixels);
  return 1;
}
