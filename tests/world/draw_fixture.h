// Shared by the object drawing tests: a black 64 x 64 view of the square from -4 to 4 around the
// origin, the data folder's shaders, and a count of lit pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "glhelper/config/vfs.h"
#include "tests/support/display_harness.h"

namespace worldtest {

class SceneDrawTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    GetVFS()->SetFolder("data", VELTRANE_SOURCE_DIR "/data");
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(0);
  }

  // Pixels of the rectangle with any colour; the whole view by default.
  static int LitPixels(int x = 0, int y = 0, int w = kWidth, int h = kHeight) {
    std::vector<uint8_t> px = ReadPixels(x, y, w, h);
    int lit = 0;
    for (size_t i = 0; i < px.size(); i += 4) lit += (px[i] | px[i + 1] | px[i + 2]) != 0;
    return lit;
  }
};

}  // namespace worldtest
