// A saved RGB picture read back for checks at sample points.
#pragma once

#include <string>

#include "glhelper/gl/pngloader.h"
#include "utils/vec.h"

namespace uitest {

struct Rgb {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
  std::string Text() const { return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b); }
};

class Picture {
 public:
  // An empty picture when the file cannot be read.
  explicit Picture(const std::string& path) {
    if (!ReadPngFile(path, &image) || image.colour_type != kRgbType) image = PngImage();
  }
  math3::Vec2<int> Size() const { return {image.width, image.height}; }
  // Black outside the picture; y counts from the top row.
  Rgb At(const math3::Vec2<int>& at) const {
    if (at.x < 0 || at.y < 0 || at.x >= image.width || at.y >= image.height) return Rgb();
    const unsigned char* p = image.pixels.get() + image.row_bytes * static_cast<size_t>(at.y) + 3 * at.x;
    return {p[0], p[1], p[2]};
  }

 private:
  static constexpr int kRgbType = 2;
  PngImage image;
};

}  // namespace uitest
