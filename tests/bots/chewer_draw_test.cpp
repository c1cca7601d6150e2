// The chewer in a real GL context: its three vertex buffers, the rings, brows and eyes of its colour
// pass with the mouth open and shut, the occluder of its depth pass, the GL failures it survives and
// the GL state both passes leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bots/chewer.h"
#include "bots/chewerdraw.h"
#include "glhelper/gl/glerror.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/globemesh.h"

namespace {

// A chewer of size 2 at the origin facing away from the viewer, in the fixture's view of the square
// from -4 to 4 (8 pixels a unit).
class ChewerDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    worldtest::PlanesFromGL(drawer);
    chewer->pos = chewer->old_pos = {0, 0, 0};
    chewer->size = 2;
    chewer->time_offset = 0;
    chewer->mouth = chewer->old_mouth = 0;
    drawer.frame_time = 0;
  }

  // The brightest channel of any pixel within two of the world point (x, y), red, green and blue.
  std::vector<int> Around(float x, float y) {
    const int px = static_cast<int>((x + 4) * 8), py = static_cast<int>((y + 4) * 8);
    const std::vector<uint8_t> p = ReadPixels(px - 2, py - 2, 5, 5);
    std::vector<int> rgb(3, 0);
    for (size_t i = 0; i < p.size(); i += 4)
      for (size_t c = 0; c < 3; ++c) rgb[c] = std::max(rgb[c], static_cast<int>(p[i + c]));
    return rgb;
  }

  // Lit pixels of the lower half (below the eyes and brows) farther than r pixels from the centre.
  int LitBelowBeyond(double r) {
    const std::vector<uint8_t> p = ReadPixels(0, 0, kWidth, kHeight / 2);
    int n = 0;
    for (int y = 0; y < kHeight / 2; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(4 * (y * kWidth + x));
        const double d = std::hypot(x + 0.5 - kWidth / 2, y + 0.5 - kHeight / 2);
        if (d > r && (p[i] | p[i + 1] | p[i + 2])) ++n;
      }
    return n;
  }

  Drawer3D drawer;
  StrongPtr<Chewer> chewer = new Chewer();
};

TEST_F(ChewerDrawing, MeshVertexCountsAndLayoutsBuiltOnce) {
  struct Sample {
    int index;
    float x, y;
  };
  struct Case {
    const char* name;
    MeshBuffer* buffer;
    int count;
    std::vector<Sample> samples;
  };
  ChewerMeshBuffer* teeth = GetChewerMeshBuffer();
  const Case cases[] = {
      // Teeth rise over ten vertices from 0 to 1 and fall back to 0.1.
      {"teeth",
       teeth,
       201,
       {{0, 0, 0}, {5, 0.025f, 0.5f}, {10, 0.05f, 1}, {19, 0.095f, 0.1f}, {20, 0.1f, 0}, {200, 1, 0}}},
      // Column pairs up the even columns and down the odd ones.
      {"plane",
       GetSolidPlaneMeshBuffer(),
       420,
       {{0, 0, 0},
        {1, 0.1f, 0},
        {2, 0, 0.05f},
        {41, 0.1f, 1},
        {42, 0.1f, 1},
        {43, 0.2f, 1},
        {44, 0.1f, 0.95f},
        {419, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.buffer->vertex_count, c.count);
    const worldtest::BufferState s = worldtest::ReadBuffer(c.buffer->Id());
    EXPECT_EQ(s.size, c.count * 8) << "two floats a vertex";
    EXPECT_EQ(s.usage, GL_STATIC_DRAW);
    ASSERT_EQ(s.floats.size(), static_cast<size_t>(2 * c.count));
    for (const Sample& v : c.samples) {
      EXPECT_NEAR(s.floats[2 * v.index], v.x, 1e-6) << v.index;
      EXPECT_NEAR(s.floats[2 * v.index + 1], v.y, 1e-6) << v.index;
    }
  }
  ASSERT_EQ(teeth->vertices.size(), 201u);
  EXPECT_NEAR(teeth->vertices[15].y, 0.5f, 1e-6);

  // One triangle per globe face, corners in the order of the face's half-edge loop.
  const HalfEdgeMesh& globe = GetGlobeMesh();
  SolidGlobeMeshBuffer* solid = GetSolidGlobeMeshBuffer();
  ASSERT_EQ(solid->vertex_count, static_cast<int>(3 * globe.faces.size()));
  EXPECT_EQ(solid->vertex_count, 3 * 5120);
  const worldtest::BufferState s = worldtest::ReadBuffer(solid->Id());
  EXPECT_EQ(s.size, solid->vertex_count * 12);
  for (size_t f : {size_t{0}, globe.faces.size() - 1}) {
    int e = globe.faces[f].edge;
    for (int k = 0; k < 3; ++k, e = globe.half_edges[static_cast<size_t>(e)].next) {
      const math3::Vec3<float>& p =
          globe.vertices[static_cast<size_t>(globe.half_edges[static_cast<size_t>(e)].origin)].position;
      EXPECT_EQ(s.floats[9 * f + 3 * k], p.x) << f << " " << k;
      EXPECT_EQ(s.floats[9 * f + 3 * k + 2], p.z) << f << " " << k;
    }
  }

  // Later requests hand out the same buffers.
  const GLuint id = teeth->Id();
  EXPECT_EQ(GetChewerMeshBuffer(), teeth);
  EXPECT_EQ(GetChewerMeshBuffer()->Id(), id);
  EXPECT_EQ(GetSolidGlobeMeshBuffer(), solid);
  EXPECT_EQ(GetChewerShader(), GetChewerShader());
  EXPECT_TRUE(GetChewerShader()->IsOk());
  EXPECT_TRUE(GetChewerOccluderShader()->IsOk());
}

TEST_F(ChewerDrawing, ABufferThatGetsNoGLNameStaysEmptyAndSetsTheFailureFlag) {
  const bool failed_before = gl_failed;
  gl_failed = false;
  // Without a current context no buffer name can be made.
  glfwMakeContextCurrent(nullptr);
  {
    testsupport::CaptureStreams quiet;
    ChewerMeshBuffer teeth;
    SolidPlaneMeshBuffer plane;
    glfwMakeContextCurrent(Window());
    EXPECT_TRUE(gl_failed);
    EXPECT_TRUE(teeth.vertices.empty());
    EXPECT_EQ(teeth.vertex_count, 0);
    EXPECT_EQ(plane.vertex_count, 0);
  }
  gl_failed = failed_before;
}

TEST_F(ChewerDrawing, RingsBrowsAndEyesWithTheMouthOpenAndShut) {
  // The mouth opens from shut (-1) to open (1) between the steps; the weight picks the picture.
  chewer->old_mouth = -1;
  chewer->mouth = 1;
  const worldtest::DrawState before = worldtest::DrawState::Read();

  drawer.interp_weight = 1;
  chewer->Draw3D(&drawer);
  EXPECT_TRUE(worldtest::DrawState::Read() == before);
  EXPECT_EQ(CheckGLError("chewer", false), static_cast<GLenum>(GL_NO_ERROR));
  // Open: the lip lies about 15 pixels out, the rings within it.
  EXPECT_GT(LitBelowBeyond(13), 5);
  EXPECT_EQ(LitBelowBeyond(17), 0);

  glClear(GL_COLOR_BUFFER_BIT);
  drawer.interp_weight = 0;
  chewer->Draw3D(&drawer);
  // Shut: the teeth and lip shrink to the middle.
  EXPECT_EQ(LitBelowBeyond(3), 0);
  EXPECT_GT(LitPixels(28, 28, 8, 8), 0);

  // With the mouth at 0 and the clock at 0 the eyes sit at (+-0.959, 1.374) and the brows' middles
  // 0.5 above them, in units of the size 2 body.
  glClear(GL_COLOR_BUFFER_BIT);
  chewer->old_mouth = chewer->mouth = 0;
  chewer->Draw3D(&drawer);
  for (float x : {-0.959f, 0.959f}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Around(x, 1.374f)[1], 255) << "a green eye";
    EXPECT_EQ(Around(x, 1.874f)[2], 255) << "brow";
  }
  EXPECT_EQ(LitPixels(0, 56, kWidth, 8), 0) << "nothing above the brows";
}

TEST_F(ChewerDrawing, EyeColourFollowsTheSprintAndTheSceneBrightness) {
  // At this brightness only the eyes show, about four units from the eye of the view: green-blue, or
  // yellow while sprinting.
  struct Case {
    int32_t state;
    std::vector<int> rgb;
  } cases[] = {{Chewer::kExploring, {14, 255, 29}}, {Chewer::kSprinting, {255, 222, 15}}};
  drawer.point_brightness = 0.0015;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    glClear(GL_COLOR_BUFFER_BIT);
    chewer->state = c.state;
    chewer->Draw3D(&drawer);
    const std::vector<int> eye = Around(0.959f, 1.374f);
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(eye[k], c.rgb[k], 3) << k;
  }
}

TEST_F(ChewerDrawing, DepthPassHidesWhatLiesBehindTheBody) {
  glClearDepth(1);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  const worldtest::DrawState before = worldtest::DrawState::Read();
  chewer->DrawDepth3D(&drawer);
  EXPECT_TRUE(worldtest::DrawState::Read() == before);
  EXPECT_EQ(LitPixels(), 0) << "depth only, in black";
  glPointSize(3);
  glColor3f(1, 1, 1);
  glBegin(GL_POINTS);
  glVertex3f(0, 0, -5);       // behind
  glVertex3f(-3, -3, -5);     // beside
  glVertex3f(0.5f, 0.5f, 5);  // in front
  glEnd();
  glPointSize(1);
  glDisable(GL_DEPTH_TEST);
  EXPECT_EQ(LitPixels(30, 30, 4, 4), 0);
  EXPECT_GT(LitPixels(6, 6, 4, 4), 0);
  EXPECT_GT(LitPixels(34, 34, 4, 4), 0);
  EXPECT_EQ(CheckGLError("chewer depth", false), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ChewerDrawing, BothPassesUseTheInterpolatedPositionAndSkipWhatIsOutOfView) {
  chewer->old_pos = {100, 0, 0};
  glClearDepth(1);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  for (double weight : {0.0, 1.0}) {
    SCOPED_TRACE(weight);
    drawer.interp_weight = weight;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    chewer->DrawDepth3D(&drawer);
    GLfloat depth = 0;
    glReadPixels(32, 32, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth < 1, weight == 1) << depth;
    glDisable(GL_DEPTH_TEST);
    chewer->Draw3D(&drawer);
    glEnable(GL_DEPTH_TEST);
    EXPECT_EQ(LitPixels() > 0, weight == 1);
  }
  glDisable(GL_DEPTH_TEST);
}

TEST_F(ChewerDrawing, GLErrorsInThePassesAreLoggedAndTheFrameGoesOn) {
  const worldtest::DrawState before = worldtest::DrawState::Read();
  // Drawing into a framebuffer without attachments fails with GL_INVALID_FRAMEBUFFER_OPERATION.
  GLuint incomplete = 0;
  glGenFramebuffersEXT(1, &incomplete);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, incomplete);
  {
    testsupport::CaptureStreams cap;
    chewer->Draw3D(&drawer);
    chewer->DrawDepth3D(&drawer);
    const std::string out = cap.Out();
    size_t rings = 0;
    for (size_t at = out.find(":Draw3D) GLException in Chewer::Draw3D\n"); at != std::string::npos;
         at = out.find(":Draw3D) GLException in Chewer::Draw3D\n", at + 1))
      ++rings;
    EXPECT_EQ(rings, 4u) << out;
    EXPECT_NE(out.find(":DrawDepth3D) GLException in Chewer::DrawDepth3D\n"), std::string::npos) << out;
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &incomplete);
  while (glGetError() != GL_NO_ERROR) {
  }
  EXPECT_TRUE(worldtest::DrawState::Read() == before);
  chewer->Draw3D(&drawer);
  EXPECT_GT(LitPixels(), 10) << "the next draw works";
}

}  // namespace
