#include "glhelper/gl/pngwriter.h"

#include <GL/glew.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "glhelper/gl/pixelstore.h"
#include "utils/log.h"
#include "utils/safefile.h"

namespace {

// libpng reports errors by longjmp back here, so this frame holds nothing with a destructor. Returns
// the name of the step that failed, or null.
const char* WriteSteps(png_structp png, png_infop info, FILE* file, int width, int height,
                       unsigned char** rows) {
  const char* volatile step = "png_init_io";
  if (setjmp(png_jmpbuf(png))) return step;
  png_init_io(png, file);
  step = "png_set_IHDR or png_write_info";
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  step = "png_write_image";
  png_write_image(png, rows);
  step = "png_write_end";
  png_write_end(png, nullptr);
  return nullptr;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height, unsigned char** rows) {
  utils::SafeFileWriter file(path);
  if (!file.File()) {
    utils::ErrLine("SaveScreenshot: cannot open file" + path + "for writing.");
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  if (!png) {
    utils::ErrLine("SaveScreenshot: png_create_write_struct failed");
  } else if (!info) {
    utils::ErrLine("SaveScreenshot: png_create_info_struct failed");
  } else if (const char* failed = WriteSteps(png, info, file.File(), width, height, rows)) {
    utils::ErrLine(std::string("SaveScreenshot: ") + failed + " longjumped");
  } else {
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // Without a commit the new file is dropped and an older one of the name stays as it was.
  return written && file.Commit();
}

void SavePixelsAsPng(const std::string& path, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  size_t stride = static_cast<size_t>(width) * 3;
  std::vector<unsigned char> pixels(stride * height);
  std::vector<unsigned char*> rows(height);
  for (int i = 0; i < height; ++i) rows[i] = pixels.data() + stride * (height - 1 - i);
  {
    // Rows exactly as long as the array's, whatever a script left in the pixel-store state.
    PackedPixelsScope packed;
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  }
  WriteRgbPng(path, width, height, rows.data());
}
