// Pixel transfers between OpenGL and the arrays of the gl script calls.
#pragma once

#include <GL/glew.h>

// Components per pixel of a format; 0 when unknown.
int GlFormatComponents(GLenum format);

// Rows exactly as long as their pixels, whatever the script set with PixelStore, so OpenGL reads and
// writes no more than the array holds. End restores the script's settings.
struct GlPackedPixels {
  GLint saved[8];
};
void BeginPackedPixels(GlPackedPixels* state);
void EndPackedPixels(const GlPackedPixels* state);
