// Fuzz target of the PNG reader: decode any bytes as a texture image file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "glhelper/gl/pngloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The reader takes a file; a memory stream hands it the bytes without touching the disk.
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  PngImage image;
  ReadPngImage(file, "fuzz.png", &image);
  std::fclose(file);
  return 0;
}
