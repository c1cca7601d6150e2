// The circle and globe vertex buffers: their contents and layout, the circles they draw and the GL
// state a draw leaves behind.
#include "world/meshbuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "tests/world/draw_fixture.h"
#include "utils/pi.h"
#include "world/globemesh.h"

namespace {

// Lit pixels in the left, right, bottom and top quarter strips and in the centre.
struct Spread {
  int left, right, bottom, top, centre;
};

class MeshBuffers : public worldtest::SceneDrawTest {
 protected:
  static Spread Measure() {
    const int q = kWidth / 4;
    return {LitPixels(0, 0, q, kHeight), LitPixels(kWidth - q, 0, q, kHeight), LitPixels(0, 0, kWidth, q),
            LitPixels(0, kHeight - q, kWidth, q), LitPixels(q, q, 2 * q, 2 * q)};
  }
};

TEST_F(MeshBuffers, HoldTheCirclesPairsAndTheGlobesPositions) {
  const worldtest::BufferState circle = worldtest::ReadBuffer(GetCircleMeshBuffer()->Id());
  EXPECT_EQ(GetCircleMeshBuffer()->vertex_count, 128);
  EXPECT_EQ(circle.size, 1024) << "128 vertices of two floats";
  EXPECT_EQ(circle.usage, GL_STATIC_DRAW);
  for (int i : {0, 1, 32, 127}) {
    EXPECT_FLOAT_EQ(circle.floats[2 * i], static_cast<float>(std::cos(2 * kPi * i / 128))) << i;
    EXPECT_FLOAT_EQ(circle.floats[2 * i + 1], static_cast<float>(std::sin(2 * kPi * i / 128))) << i;
  }

  const HalfEdgeMesh& mesh = GetGlobeMesh();
  ASSERT_EQ(mesh.vertices.size(), 2562u);
  const worldtest::BufferState globe = worldtest::ReadBuffer(GetGlobeMeshBuffer()->Id());
  EXPECT_EQ(GetGlobeMeshBuffer()->vertex_count, 2562);
  EXPECT_EQ(globe.size, 2562 * 12) << "positions only, three floats a vertex";
  EXPECT_EQ(globe.usage, GL_STATIC_DRAW);
  for (size_t i : {size_t{0}, size_t{11}, size_t{2561}}) {
    EXPECT_EQ(globe.floats[3 * i], mesh.vertices[i].position.x) << i;
    EXPECT_EQ(globe.floats[3 * i + 1], mesh.vertices[i].position.y) << i;
    EXPECT_EQ(globe.floats[3 * i + 2], mesh.vertices[i].position.z) << i;
  }
}

TEST_F(MeshBuffers, CirclesLieInThePlaneAcrossTheirNormal) {
  glColor3f(1, 1, 1);
  // About z (either way round) the circle of radius 3 fills the view's ring: every strip is crossed.
  for (float z : {1.0f, -1.0f}) {
    glClear(GL_COLOR_BUFFER_BIT);
    DrawCircle({0, 0, z}, 3);
    const Spread s = Measure();
    EXPECT_GT(s.left, 10) << z;
    EXPECT_GT(s.right, 10) << z;
    EXPECT_GT(s.bottom, 10) << z;
    EXPECT_GT(s.top, 10) << z;
    EXPECT_EQ(s.centre, 0) << z;
  }
  // About x it stands edge-on: a vertical line through the middle.
  glClear(GL_COLOR_BUFFER_BIT);
  DrawCircle({1, 0, 0}, 3);
  const Spread s = Measure();
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.right, 0);
  EXPECT_GT(s.centre, 0);
  EXPECT_EQ(CheckGLError("circles", false), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshBuffers, DrawsLeaveNoClientArrayOrBufferBound) {
  glColor3f(1, 1, 1);
  glMatrixMode(GL_MODELVIEW);
  glScalef(3, 3, 3);
  for (void (*draw)() : {&DrawCircle1, &DrawGlobePoints}) {
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    EXPECT_GT(LitPixels(), 20);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
  }
}

TEST_F(MeshBuffers, AGLErrorInADrawIsLoggedAndTheFrameGoesOn) {
  glColor3f(1, 1, 1);
  glScalef(3, 3, 3);
  // Drawing into a framebuffer without attachments fails with GL_INVALID_FRAMEBUFFER_OPERATION.
  GLuint incomplete = 0;
  glGenFramebuffersEXT(1, &incomplete);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, incomplete);
  {
    testsupport::CaptureStreams cap;
    DrawGlobePoints();
    EXPECT_NE(cap.Out().find(":DrawGlobePoints) GLException in DrawGlobePoints()\n"), std::string::npos)
        << cap.Out();
  }
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &incomplete);
  DrawGlobePoints();
  EXPECT_GT(LitPixels(), 20) << "the next draw works";
}

}  // namespace
