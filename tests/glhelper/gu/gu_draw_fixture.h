// A fixture for drawing toolkit nodes: the window's projection with the origin at the top left, a cleared
// back buffer, and pixels read back by top-left coordinates.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "glhelper/gl/pngwriter.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/support/display_harness.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

class DrawFixture : public KindFixture<DisplayTest> {
 protected:
  using Rgb = std::array<int, 3>;

  void SetUp() override {
    KindFixture::SetUp();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    Clear(0, 0, 0);
  }

  static void Clear(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  // Draws the node at the origin with the offered size; returns the used size.
  static V DrawAt(gu::UINode& node, V size) {
    gu::DrawParams p = Offer(size, 1);
    node.Draw(p);
    return p.used_size;
  }

  // Writes a PNG of one colour into the test's folder and returns its path, a new name every time, so
  // the program-wide texture manager loads it afresh.
  std::string Image(int w, int h, Rgb color) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i)
      for (int c : color) pixels.push_back(static_cast<unsigned char>(c));
    std::vector<unsigned char*> rows;
    for (int y = 0; y < h; ++y) rows.push_back(pixels.data() + static_cast<size_t>(y) * w * 3);
    const std::string path = images.File("image" + std::to_string(image_count++) + ".png");
    WriteRgbPng(path, w, h, rows.data());
    return path;
  }

  // Replaces a texture's image by RGBA texels, first row at t = 0, sampled nearest.
  static void SetTexels(GLuint id, int w, int h, const std::vector<uint8_t>& rgba) {
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }

  // The pixel at (x, y) counted from the top left.
  static Rgb Pixel(int x, int y) {
    const std::vector<uint8_t> px = ReadPixels(x, kHeight - 1 - y, 1, 1);
    return {px[0], px[1], px[2]};
  }

  TempDir images;
  int image_count = 0;
};

}  // namespace testsupport
