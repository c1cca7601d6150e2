// Pixel transfers between OpenGL and the arrays of the gl script calls.
#include "scripting/gl/glpixels.h"

#include "scripting/gl/glbuffer.h"

void* GlRawPixels(lua_State* L, int index, GLenum format, GLenum type, GLsizei width, GLsizei height,
                  GLsizei depth, bool pack, const char* fn) {
  size_t bytes = 0;
  if (!PixelTransferBytes(format, type, width, height, depth, pack, &bytes)) {
    GlError(L, "incorrect enum argument", fn);
  }
  return GlBufferData(L, index, bytes, fn);
}
