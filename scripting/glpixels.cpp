/*
 * Gives a pixel format's component count, and swaps OpenGL's pack and unpack settings for tight
 * ones between Begin and End, which share the saved values.
 */
#include "scripting/glpixels.h"

namespace {

const GLenum kStoreNames[8] = {GL_PACK_ALIGNMENT,     GL_PACK_ROW_LENGTH,  GL_PACK_SKIP_PIXELS,
                               GL_PACK_SKIP_ROWS,     GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH,
                               GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS};
// In the order of kStoreNames: alignment 1, the rest 0. At alignment 8, a row of three floats (12
// bytes) would take 16.
const GLint kPacked[8] = {1, 0, 0, 0, 1, 0, 0, 0};

}  // namespace

int GlFormatComponents(GLenum format) {
  switch (format) {
    case GL_COLOR_INDEX:
    case GL_STENCIL_INDEX:
    case GL_DEPTH_COMPONENT:
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
    case GL_BGR_EXT:
      return 3;
    case GL_RGBA:
    case GL_BGRA_EXT:
      return 4;
    default:
      return 0;
  }
}

void BeginPackedPixels(GlPackedPixels* state) {
  for (int i = 0; i < 8; ++i) {
    // Read before the overwrite; a second Begin on the same state would lose the script's values.
    glGetIntegerv(kStoreNames[i], &state->saved[i]);
    glPixelStorei(kStoreNames[i], kPacked[i]);
  }
}

void EndPackedPixels(const GlPackedPixels* state) {
  for (int i = 0; i < 8; ++i) glPixelStorei(kStoreNames[i], state->saved[i]);
}
