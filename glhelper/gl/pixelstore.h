// The pixel-store state of OpenGL's pixel transfers: packed rows around the program's own reads and
// writes, and how far a transfer reaches from its pointer under the state in force.
#pragma once

#include <GL/glew.h>

#include <cstddef>

// Components per pixel of a format; 0 when unknown.
int PixelFormatComponents(GLenum format);

// Every pack and unpack setting that moves where a transfer reads or writes, set to packed rows (alignment
// 1, no row length, image height or skips) by Begin; End restores what was set before. No destructor, so
// the script calls can hold it where a Lua error may jump.
struct PackedPixels {
  GLint saved[12];
};
void BeginPackedPixels(PackedPixels* state);
void EndPackedPixels(const PackedPixels* state);

// The same for a C++ scope.
class PackedPixelsScope {
 public:
  PackedPixelsScope() { BeginPackedPixels(&state); }
  ~PackedPixelsScope() { EndPackedPixels(&state); }
  PackedPixelsScope(const PackedPixelsScope&) = delete;
  PackedPixelsScope& operator=(const PackedPixelsScope&) = delete;

 private:
  PackedPixels state;
};

// How many bytes from its pointer a transfer of width x height pixels (x depth images when depth > 0,
// whose image height and skipped images then count) reads or writes under the pack state (pack) or the
// unpack state in force; SIZE_MAX when that does not fit. False for a format or type of unknown size.
bool PixelTransferBytes(GLenum format, GLenum type, GLsizei width, GLsizei height, GLsizei depth, bool pack,
                        size_t* bytes);
