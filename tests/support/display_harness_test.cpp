/*
 * Draws with the fixed-function pipeline and reads single pixels back, then checks that the
 * context reports at least OpenGL 2.
 */
#include "tests/support/display_harness.h"

namespace {

using testsupport::DisplayTest;

// The shared fixture under this file's name.
using DisplayHarnessTest = DisplayTest;

TEST_F(DisplayHarnessTest, ClearAndQuadReadBack) {
  glClearColor(0.f, 0.f, 1.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The quad ends at x 32 in these units, so the sample at x 10 falls inside it and the one at x
  // 50 keeps the clear colour.
  glOrtho(0, kWidth, 0, kHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1.f, 0.f, 0.f);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(32, 0);
  glVertex2i(32, 64);
  glVertex2i(0, 64);
  glEnd();
  glFinish();
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  auto left = ReadPixels(10, 10, 1, 1);
  auto right = ReadPixels(50, 10, 1, 1);
  EXPECT_EQ(left, (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(right, (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST_F(DisplayHarnessTest, CompatibilityContextOffersGl2) {
  GLint major = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // The version string starts with the major number: "4.6" gives '4' - '0' = 4.
  major = version[0] - '0';
  EXPECT_GE(major, 2) << version;
  EXPECT_TRUE(GLEW_VERSION_2_0);
}

}  // namespace
