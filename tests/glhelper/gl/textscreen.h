// Test fixture for text drawing: the display harness's frame with the screen projection, read back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/display_harness.h"

class TextScreenTest : public testsupport::DisplayTest {
 protected:
  // Draws in white on a cleared black frame, origin at the top left, one unit per pixel, and returns the
  // frame's RGBA bytes, bottom row first.
  static std::vector<uint8_t> Render(const std::function<void()>& draw) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, kHeight, 0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    draw();
    return ReadPixels(0, 0, kWidth, kHeight);
  }
};
