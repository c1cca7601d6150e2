// The level portals in a real GL context: the hex cell mesh and its buffer, both looks with their
// uniforms and fade, the GL state they hand back, and the HUD marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bots/hexmesh.h"
#include "bots/levelportal.h"
#include "glhelper/gl/glerror.h"
#include "tests/render/drawer_camera.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"

namespace {

using Vec3f = math3::Vec3<float>;

// Reads the value stored in the program object, which need not be in use, so it works after the
// draw has finished. For an unknown name the location is -1, the query only raises a GL error and
// 0 is returned.
float Uniform(GLuint program, const char* name) {
  float v = 0;
  glGetUniformfv(program, glGetUniformLocation(program, name), &v);
  return v;
}

HexMeshBuffer* HexMesh() {
  testsupport::CaptureStreams quiet;
  return GetHexMeshBuffer();
}

// A portal of size 2 at the origin, in the fixture's view of the square from -4 to 4.
class LevelPortalDrawing : public worldtest::SceneDrawTest {
 protected:
  // The base class sets up the view first, since the planes are taken from GL. Asking for the mesh
  // here keeps a first build out of the GL state comparison in the tests.
  void SetUp() override {
    SceneDrawTest::SetUp();
    worldtest::PlanesFromGL(drawer);
    HexMesh();
  }

  // Fade 1 is fully shown, so a test that needs another stage sets it afterwards. The result is
  // held as the base class, so both looks can share one loop.
  template <class Portal>
  StrongPtr<LevelPortal> Make() {
    StrongPtr<LevelPortal> portal = new Portal();
    portal->size = 2;
    portal->fade = 1;
    return portal;
  }

  Drawer3D drawer;
};

// Five subdivisions of an icosahedron give 20 * 4^5 = 20480 triangles and 10 * 4^5 + 2 = 10242
// vertices; the dual swaps the two. The 12 original corners have five neighbours and become
// pentagons, which leaves 10230 hexagons.
TEST_F(LevelPortalDrawing, TheHexMeshIsTheDualOfTheSubdividedIcosahedron) {
  HalfEdgeMesh cells;
  {
    testsupport::CaptureStreams quiet;
    cells = BuildHexCellMesh();
  }
  EXPECT_TRUE(cells.CheckConsistency());
  EXPECT_EQ(cells.vertices.size(), 20480u);
  ASSERT_EQ(cells.faces.size(), 10242u);
  int pentagons = 0, hexagons = 0;
  for (const HalfEdgeMesh::Face& f : cells.faces) {
    int corners = 0;
    int e = f.edge;
    // Follows next around the face until it is back at the first edge. The limit of 10 ends the
    // walk if the links never close.
    do {
      ++corners;
      e = cells.half_edges.at(static_cast<size_t>(e)).next;
    } while (e != f.edge && corners < 10);
    pentagons += corners == 5;
    hexagons += corners == 6;
  }
  EXPECT_EQ(pentagons, 12);
  EXPECT_EQ(hexagons, 10230);

  HexMeshBuffer* mesh = HexMesh();
  // The mesh has 30 * 4^5 = 30720 edges, each stored as two separate end points. A point is three
  // floats, hence the 12 bytes below.
  ASSERT_EQ(mesh->line_vertices.size(), 61440u);
  GLint bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, mesh->Id());
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_EQ(bytes, 61440 * 12);
  // Short segments between neighbouring centroids on the unit sphere.
  float shortest = 1, longest = 0;
  for (size_t i = 0; i < mesh->line_vertices.size(); i += 2) {
    const Vec3f a = mesh->line_vertices[i], b = mesh->line_vertices[i + 1];
    ASSERT_NEAR(a.Length(), 1, 1e-5);
    shortest = std::min(shortest, (a - b).Length());
    longest = std::max(longest, (a - b).Length());
  }
  EXPECT_GT(shortest, 0.005f);
  EXPECT_LT(longest, 0.05f);
}

TEST_F(LevelPortalDrawing, BothLooksDrawWithTheirUniformsAndKeepTheGLState) {
  // The time is in microseconds, so this is 2 seconds; with the time_delta of 0.25 the shaders get
  // T = 2.25.
  drawer.frame_time = 2000000;
  drawer.point_brightness = 0.5;
  struct Case {
    const char* name;
    StrongPtr<LevelPortal> portal;
    ProgramObject* program;
    float brightness, t;
  } cases[] = {
      // size^2 x brightness x fade, then -3 T for the inner cloud; T = 2 + 0.25.
      {"points", Make<LevelPortal>(), GetLevelPortalShader(), 1.0f, -6.75f},
      {"hex cells", Make<LevelPortal2>(), GetLevelPortal2Shader(), 0.001f, 2.25f},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.program->IsOk());
    c.portal->time_delta = 0.25f;
    c.portal->fade = 0.5f;
    const worldtest::DrawState before = worldtest::DrawState::Read();
    c.portal->Draw3D(&drawer);
    EXPECT_EQ(CheckGLError("portal", false), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(worldtest::DrawState::Read() == before);
    EXPECT_FLOAT_EQ(Uniform(c.program->id, "brightness"), c.brightness);
    EXPECT_FLOAT_EQ(Uniform(c.program->id, "t"), c.t);
  }
}

TEST_F(LevelPortalDrawing, NothingShowsBeforeTheFadeIn) {
  // So bright that even faint drawing would light pixels; the empty picture at fade 0 then comes
  // from the fade and not from dimness.
  drawer.point_brightness = 1000;
  for (StrongPtr<LevelPortal> portal : {Make<LevelPortal>(), Make<LevelPortal2>()}) {
    SCOPED_TRACE(portal->GetClassName());
    glClear(GL_COLOR_BUFFER_BIT);
    portal->Draw3D(&drawer);
    const int lit = LitPixels();
    EXPECT_GT(lit, 50);
    // The drawing scales with size: nothing reaches the corners of the view.
    EXPECT_EQ(LitPixels(0, 0, 8, 8), 0);
    glClear(GL_COLOR_BUFFER_BIT);
    portal->fade = 0;
    portal->Draw3D(&drawer);
    EXPECT_EQ(LitPixels(), 0);
  }
}

TEST_F(LevelPortalDrawing, TheHudMarkerIsABluishBoxAtTheInterpolatedPosition) {
  worldtest::PrepareHUD(drawer, 640, 640);
  StrongPtr<LevelPortal> portal = Make<LevelPortal>();
  portal->old_pos = {-20, 0, -120};
  portal->pos = {20, 0, -120};
  // Halfway between x = -20 and x = 20 is x = 0, the middle of the view. Drawn at either end
  // position, the marker would miss the block read below.
  drawer.interp_weight = 0.5;
  portal->DrawHUD(&drawer, true);
  EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
  const int lit = LitPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4);
  EXPECT_GT(lit, 0);
  // No pixel is lit outside the central 4 by 4 block. The check above, that some are lit inside
  // it, keeps this from passing on an empty picture.
  EXPECT_EQ(LitPixels(), lit);
  const std::vector<uint8_t> px = ReadPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4);
  int sum[3] = {0, 0, 0};
  // Four bytes per pixel; the alpha byte is left out of the sums.
  for (size_t i = 0; i < px.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) sum[c] += px[i + c];
  EXPECT_LT(sum[0], sum[1]);
  EXPECT_LT(sum[1], sum[2]);
}

}  // namespace
