/*
 * Checks that the framebuffer set as current is the one bound later, with 0 meaning the window,
 * and that the drawn point count is one shared value. Each test leaves its value at 0 for later
 * ones.
 */
#include "glhelper/gl/glstate.h"

#include <gtest/gtest.h>

#include "tests/support/display_harness.h"

namespace {

using GLStateTest = testsupport::DisplayTest;

GLuint BoundFramebuffer() {
  // A failed query leaves -1, which matches no name compared here.
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  return static_cast<GLuint>(bound);
}

TEST_F(GLStateTest, BindCurrentFramebufferBindsTheStandInOrTheWindow) {
  EXPECT_EQ(GetCurrentFramebuffer(), 0u);
  GLuint fbo = 0;
  glGenFramebuffersEXT(1, &fbo);
  SetCurrentFramebuffer(fbo);
  EXPECT_EQ(GetCurrentFramebuffer(), fbo);
  BindCurrentFramebuffer();
  EXPECT_EQ(BoundFramebuffer(), fbo);
  SetCurrentFramebuffer(0);
  BindCurrentFramebuffer();
  EXPECT_EQ(BoundFramebuffer(), 0u);
  glDeleteFramebuffersEXT(1, &fbo);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DrawnPoints, OneCounterForTheProcess) {
  EXPECT_EQ(DrawnPointsCounter(), 0);
  DrawnPointsCounter() += 300;
  EXPECT_EQ(DrawnPointsCounter(), 300);
  DrawnPointsCounter() = 0;
}

}  // namespace
