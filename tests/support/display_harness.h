// Test fixture with a hidden GL 2 compatibility context (GLFW 3 + GLEW); fails, never skips, without a
// display.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace testsupport {

class DisplayTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 64;

  static void SetUpTestSuite();

 protected:
  void SetUp() override;

  static void ResetState();

  static GLFWwindow* Window();
  // RGBA bytes of a rectangle of the back buffer, bottom row first (as GL reads them).
  static std::vector<uint8_t> ReadPixels(int x, int y, int w, int h);
  // Pixels of the rectangle with any colour; the whole back buffer by default.
  static int LitPixels(int x = 0, int y = 0, int w = kWidth, int h = kHeight);
};

}  // namespace testsupport
