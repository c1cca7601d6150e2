// Reading PNG files into GL textures.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

class GLMTexture;

// A decoded image: palette and low-depth grey expanded, transparency turned into alpha, 16-bit samples
// stripped to 8 bits. colour_type is libpng's after those changes.
struct PngImage {
  int width = 0;
  int height = 0;
  int colour_type = 0;
  size_t row_bytes = 0;
  // height rows of row_bytes each, the file's first row first.
  std::unique_ptr<unsigned char[]> pixels;
};

// Decodes an open file; path only names it in the messages. Every failure is one line on the error
// stream (after libpng's own line where libpng gave up) and false.
bool ReadPngImage(FILE* file, const std::string& path, PngImage* image);

// Opens a file (a real path) and decodes it; a file that cannot be opened is reported like the rest.
bool ReadPngFile(const std::string& path, PngImage* image);

// Decodes a file (through the virtual folders) into the texture bound to GL_TEXTURE_2D with all its
// mipmap levels, and stores the size in texture. A refused image leaves texture as it was. True when
// the image was uploaded, also when building the mipmaps reported an error. Never throws.
bool LoadPngTexture(GLMTexture* texture, const char* file_name);
