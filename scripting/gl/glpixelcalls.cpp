// gl calls that move pixels.
// Bitmaps, drawing and reading pixels, pixel maps and store modes, and the polygon stipple.
#include <GL/glew.h>

#include <cstdint>
#include <lua.hpp>

#include "scripting/gl/glargs.h"
#include "scripting/gl/glcalls.h"
#include "scripting/gl/gldrawwork.h"
#include "scripting/gl/glpixels.h"
#include "scripting/gl/glscratch.h"

namespace {

// 32 x 32 pixels at one bit each: 1024 / 8.
constexpr size_t kStippleBytes = 128;

// The test comes before the casts, where a negative size would turn into a huge count. 4 x 2
// pixels of 4 components give 32.
size_t PixelCount(GLsizei width, GLsizei height, int components) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height) * components;
}

}  // namespace

// Bitmap(xorig, yorig, xmove, ymove, rows of bytes): each byte holds eight pixels.
int GlBitmap(lua_State* L) {
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = GlNumber(L, i + 1, "Bitmap");
  GlArray bits = GlRead2D(L, 5, GlElement::kUbyte, GlStorage::kTemporary, "Bitmap");
  // This is the overload with five arguments, not the Lua call GlDrawPixels below. It takes
  // pixels, so rows of 2 bytes pass a width of 16.
  GlDrawPixels(L, static_cast<int64_t>(bits.cols) * 8, static_cast<int64_t>(bits.rows), false, "Bitmap");
  // glBitmap reads the bits by the pixel store state, so the call sits between this pair. Nothing
  // between them may raise a Lua error, which would skip EndPackedPixels.
  PackedPixels packed;
  BeginPackedPixels(&packed);
  glBitmap(static_cast<GLsizei>(bits.cols * 8), static_cast<GLsizei>(bits.rows), static_cast<GLfloat>(v[0]),
           static_cast<GLfloat>(v[1]), static_cast<GLfloat>(v[2]), static_cast<GLfloat>(v[3]),
           static_cast<const GLubyte*>(bits.data));
  EndPackedPixels(&packed);
  // OpenGL has read the bits when glBitmap returns, even when it records them into a list, so the
  // array can go.
  GlFreeArray(bits, GlStorage::kTemporary);
  return 0;
}

int GlBitmapRaw(lua_State* L) {
  GLsizei width = GlInt(L, 1, "BitmapRaw");
  GLsizei height = GlInt(L, 2, "BitmapRaw");
  double v[4];
  for (int i = 0; i < 4; ++i) v[i] = GlNumber(L, i + 3, "BitmapRaw");
  // One bit a pixel, in the script's own buffer. No packing pair surrounds the call, so the rows
  // follow the pixel store modes in force.
  void* bits = GlRawPixels(L, 7, GL_COLOR_INDEX, GL_BITMAP, width, height, 0, false, "BitmapRaw");
  GlDrawPixels(L, width, height, false, "BitmapRaw");
  glBitmap(width, height, static_cast<GLfloat>(v[0]), static_cast<GLfloat>(v[1]), static_cast<GLfloat>(v[2]),
           static_cast<GLfloat>(v[3]), static_cast<const GLubyte*>(bits));
  return 0;
}

int GlCopyPixels(lua_State* L) {
  GLint x = GlInt(L, 1, "CopyPixels");
  GLint y = GlInt(L, 2, "CopyPixels");
  GLsizei width = GlInt(L, 3, "CopyPixels");
  GLsizei height = GlInt(L, 4, "CopyPixels");
  GLenum type = GlEnum(L, 5, "CopyPixels");
  GlDrawPixels(L, width, height, true, "CopyPixels");
  glCopyPixels(x, y, width, height, type);
  return 0;
}

// DrawPixels(width, height, format, pixels): the pixels as floats, at least width x height x
// components of them.
int GlDrawPixels(lua_State* L) {
  GLsizei width = GlInt(L, 1, "DrawPixels");
  GLsizei height = GlInt(L, 2, "DrawPixels");
  GLenum format = GlEnum(L, 3, "DrawPixels");
  int components = PixelFormatComponents(format);
  // The component count sizes the check below, so a format that has none must stop here.
  if (!components) return GlError(L, "incorrect format argument", "DrawPixels");
  GlArray pixels = GlReadArray(L, 4, GlElement::kFloat, GlStorage::kTemporary, "DrawPixels");
  // glDrawPixels reads width x height x components floats whatever the array holds, so a short one
  // must stop here: 2 x 2 pixels of 3 components need 12. A size of zero or less needs none and is
  // left to OpenGL.
  if (pixels.count() < PixelCount(width, height, components)) return GlArgError(L, "DrawPixels");
  GlDrawPixels(L, width, height, true, "DrawPixels");
  PackedPixels packed;
  BeginPackedPixels(&packed);
  glDrawPixels(width, height, format, GL_FLOAT, pixels.data);
  EndPackedPixels(&packed);
  GlFreeArray(pixels, GlStorage::kTemporary);
  return 0;
}

int GlDrawPixelsRaw(lua_State* L) {
  GLsizei width = GlInt(L, 1, "DrawPixelsRaw");
  GLsizei height = GlInt(L, 2, "DrawPixelsRaw");
  GLenum format = GlRawEnum(L, 3, "DrawPixelsRaw");
  GLenum type = GlRawEnum(L, 4, "DrawPixelsRaw");
  void* pixels = GlRawPixels(L, 5, format, type, width, height, 0, false, "DrawPixelsRaw");
  GlDrawPixels(L, width, height, true, "DrawPixelsRaw");
  glDrawPixels(width, height, format, type, pixels);
  return 0;
}

int GlPixelMap(lua_State* L) {
  GLenum map = GlEnum(L, 1, "PixelMap");
  GlArray values = GlReadArray(L, 2, GlElement::kFloat, GlStorage::kTemporary, "PixelMap");
  // The number of values is passed as the map's size, so the table's length sets it.
  glPixelMapfv(map, static_cast<GLsizei>(values.count()), static_cast<const GLfloat*>(values.data));
  GlFreeArray(values, GlStorage::kTemporary);
  return 0;
}

int GlPixelStore(lua_State* L) {
  GLenum name = GlEnum(L, 1, "PixelStore");
  GlParam value = GlReadParam(L, 2, kGlParamNumber | kGlParamBoolean, "PixelStore");
  // The float form serves integer and boolean modes alike: OpenGL rounds it for the first and
  // takes nonzero as true for the second.
  glPixelStoref(name, value.floats[0]);
  return 0;
}

int GlPixelTransfer(lua_State* L) {
  GLenum name = GlEnum(L, 1, "PixelTransfer");
  GlParam value = GlReadParam(L, 2, kGlParamNumber | kGlParamBoolean, "PixelTransfer");
  glPixelTransferf(name, value.floats[0]);
  return 0;
}

int GlPixelZoom(lua_State* L) {
  // Applies to DrawPixels and CopyPixels, not to Bitmap; a negative factor mirrors the image.
  glPixelZoom(static_cast<GLfloat>(GlNumber(L, 1, "PixelZoom")),
              static_cast<GLfloat>(GlNumber(L, 2, "PixelZoom")));
  return 0;
}

// The pattern as 32 rows of 4 bytes, or as one flat table of 128 bytes.
int GlPolygonStipple(lua_State* L) {
  GlArray pattern = GlRead2D(L, 1, GlElement::kUbyte, GlStorage::kTemporary, "PolygonStipple");
  // glPolygonStipple takes no length and reads 128 bytes, so the total must match exactly. How it
  // divides into rows is not checked.
  if (pattern.count() != kStippleBytes) return GlArgError(L, "PolygonStipple");
  PackedPixels packed;
  BeginPackedPixels(&packed);
  glPolygonStipple(static_cast<const GLubyte*>(pattern.data));
  EndPackedPixels(&packed);
  GlFreeArray(pattern, GlStorage::kTemporary);
  return 0;
}

int GlGetPolygonStipple(lua_State* L) {
  // Zeroed so that the script gets zeros, not stale stack bytes, if OpenGL refuses the query.
  GLubyte pattern[kStippleBytes] = {};
  PackedPixels packed;
  BeginPackedPixels(&packed);
  glGetPolygonStipple(pattern);
  EndPackedPixels(&packed);
  GlPushTable(L, pattern, kStippleBytes, GlElement::kUbyte);
  return 1;
}

int GlReadPixels(lua_State* L) {
  GLint x = GlInt(L, 1, "ReadPixels");
  GLint y = GlInt(L, 2, "ReadPixels");
  GLsizei width = GlInt(L, 3, "ReadPixels");
  GLsizei height = GlInt(L, 4, "ReadPixels");
  GLenum format = GlEnum(L, 5, "ReadPixels");
  int components = PixelFormatComponents(format);
  if (!components) return GlError(L, "incorrect format argument", "ReadPixels");
  // Counted in pixels, hence 1 component, while the buffer below is counted in floats: 10 x 10
  // pixels of 4 components are 100 here and 400 there.
  GlDrawRead(L, static_cast<double>(PixelCount(width, height, 1)), "ReadPixels");
  return PushPackedFloats(L, PixelCount(width, height, components), "ReadPixels",
                          [&](void* pixels) { glReadPixels(x, y, width, height, format, GL_FLOAT, pixels); });
}

int GlReadPixelsRaw(lua_State* L) {
  GLint x = GlInt(L, 1, "ReadPixelsRaw");
  GLint y = GlInt(L, 2, "ReadPixelsRaw");
  GLsizei width = GlInt(L, 3, "ReadPixelsRaw");
  GLsizei height = GlInt(L, 4, "ReadPixelsRaw");
  GLenum format = GlRawEnum(L, 5, "ReadPixelsRaw");
  GLenum type = GlRawEnum(L, 6, "ReadPixelsRaw");
  // The flag is true here and false in the drawing calls, since OpenGL writes into this buffer
  // instead of reading it.
  void* pixels = GlRawPixels(L, 7, format, type, width, height, 0, true, "ReadPixelsRaw");
  GlDrawRead(L, static_cast<double>(PixelCount(width, height, 1)), "ReadPixelsRaw");
  glReadPixels(x, y, width, height, format, type, pixels);
  return 0;
}
