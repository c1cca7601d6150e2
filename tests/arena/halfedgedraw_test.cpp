// Drawing a half-edge mesh straight from its faces.
#include <gtest/gtest.h>

#include "arena/halfedgemesh.h"
#include "tests/support/display_harness.h"

namespace {

using HalfEdgeDraw = testsupport::DisplayTest;

TEST_F(HalfEdgeDraw, OctahedronCoversTheCentreAndLeavesTheCorners) {
  HalfEdgeMesh m;
  m.MakeOctahedron();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  m.DrawTriangles();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const auto centre = ReadPixels(kWidth / 2, kHeight / 2, 1, 1);
  const auto corner = ReadPixels(1, 1, 1, 1);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(corner[0], 0);
  // The last face's normal is the last one sent, of unit length.
  GLfloat normal[3];
  glGetFloatv(GL_CURRENT_NORMAL, normal);
  EXPECT_NEAR(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2], 1.0f, 1e-5f);
}

}  // namespace
