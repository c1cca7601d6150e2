// The meteorite swarm, the snowflake and the Christmas tree in a real GL context: what they draw,
// through which program and uniforms, and the GL state they leave.
#include <gtest/gtest.h>

#include <cmath>

#include "bots/christmastree.h"
#include "bots/meteorites.h"
#include "bots/snowflake.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "utils/rgbe.h"

namespace {

using Vec3f = math3::Vec3<float>;

// The draws under test leave their program in use, and the helpers rely on it: they query
// whichever program is current, so they have to be called after a draw and before another program
// is bound.
class LineMeshesDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    // The drawer's planes come from the GL state, so the base class has to set up its view first.
    worldtest::PlanesFromGL(drawer);
    // Brightness and weight differ from each other and from 0 and 1, so a uniform fed from the
    // wrong one shows up.
    drawer.point_brightness = 0.75;
    drawer.interp_weight = 0.25;
  }
  // A test ends with the drawing's program still bound, which would otherwise carry over into the
  // next one.
  void TearDown() override {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glUseProgram(0);
  }

  static GLint CurrentProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
  }
  // Reads a single float. For a name the program lacks, the query fails and v keeps its -1, a
  // value none of the tests expects.
  static float Uniform(const char* name) {
    float v = -1;
    glGetUniformfv(static_cast<GLuint>(CurrentProgram()), glGetUniformLocation(CurrentProgram(), name), &v);
    return v;
  }
  // Attribute arrays of the current program still enabled, the array buffer binding and the
  // model-view stack depth compared with before.
  static void ExpectStateRestored(GLint depth_before, const char* const* attributes) {
    // The buffer starts at -1 so that a failed query cannot pass for the expected 0.
    GLint depth = 0, buffer = -1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    EXPECT_EQ(depth, depth_before);
    EXPECT_EQ(buffer, 0);
    // The list of names ends with a null pointer.
    for (; *attributes; ++attributes) {
      const GLint location = glGetAttribLocation(static_cast<GLuint>(CurrentProgram()), *attributes);
      // A location of -1 means the program has no such active attribute, and it must not be used
      // as an index below. The assertion leaves only this helper; the calling test goes on.
      ASSERT_GE(location, 0) << *attributes;
      GLint enabled = 1;
      glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
      EXPECT_EQ(enabled, 0) << *attributes;
    }
    // Checked last, so that errors raised by the queries above are caught as well.
    EXPECT_EQ(CheckGLError("restored", false), static_cast<GLenum>(GL_NO_ERROR));
  }
  static GLint Depth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
  }

  Drawer3D drawer;
};

// Particles lie in pairs, head then tail, and a tail is known by its countdown of -1. The empty
// swarm goes through the same checks, so it too has to bind the point program, set the uniforms
// and restore the state.
TEST_F(LineMeshesDrawing, TheSwarmDrawsStreaksOfAllAndPointsOfHeads) {
  for (const int pairs : {0, 1, 7}) {
    SCOPED_TRACE(pairs);
    StrongPtr<Meteorites> swarm = new Meteorites();
    swarm->brightness = 2;
    for (int j = 0; j < pairs; ++j) {
      const Vec3f head(-3 + 0.8f * j, 1, 0), tail(-3 + 0.8f * j, -1, 0);
      // Position and old position are equal, so the interpolation weight does not move the
      // streaks. Each runs from y = 1 down to y = -1, and the seventh pair stands at x = 1.8.
      swarm->particles.push_back({head, head, {0, 1, 0}, PackColorRGBE({1, 1, 1}), 1, 3});
      swarm->particles.push_back({tail, tail, {0, 1, 0}, PackColorRGBE({1, 1, 1}), 1, -1});
    }
    GLuint queries[2];
    glGenQueries(2, queries);
    const GLint depth = Depth();
    glClear(GL_COLOR_BUFFER_BIT);
    // The two queries have different targets, so both can be active around the same draw.
    glBeginQuery(GL_VERTICES_SUBMITTED_ARB, queries[0]);
    glBeginQuery(GL_PRIMITIVES_SUBMITTED_ARB, queries[1]);
    swarm->Draw3D(&drawer);
    glEndQuery(GL_PRIMITIVES_SUBMITTED_ARB);
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    GLuint vertices = 0, primitives = 0;
    // Asking for the result waits until the GPU has finished counting.
    glGetQueryObjectuiv(queries[0], GL_QUERY_RESULT, &vertices);
    glGetQueryObjectuiv(queries[1], GL_QUERY_RESULT, &primitives);
    glDeleteQueries(2, queries);
    // Every element as lines, then every head as a point.
    EXPECT_EQ(vertices, static_cast<GLuint>(2 * pairs + pairs));
    // Seven pairs give 7 lines and 7 points, 14 primitives from 14 + 7 = 21 vertices.
    EXPECT_EQ(primitives, static_cast<GLuint>(pairs + pairs));
    EXPECT_EQ(LitPixels() > 0, pairs > 0);
    // The point program stays in use with the pass's uniforms.
    EXPECT_EQ(static_cast<GLuint>(CurrentProgram()),
              GetShaderProgram("$$data/meteorite_point_v.glsl", "$$data/meteorite_point_f.glsl", "")->id);
    // The swarm's brightness 2 times the drawer's 0.75.
    EXPECT_FLOAT_EQ(Uniform("brightness"), 1.5f);
    EXPECT_FLOAT_EQ(Uniform("interp_t"), 0.25f);
    const char* const attributes[] = {"old_vertex", "lifetime", "mass", nullptr};
    ExpectStateRestored(depth, attributes);
  }
}

TEST_F(LineMeshesDrawing, TheFlakeIsScaledToItsDrawSizeAndTimedFromItsFirstDraw) {
  const char* const attributes[] = {"txpos", nullptr};
  for (const float size : {1.5f, 3.5f}) {
    SCOPED_TRACE(size);
    StrongPtr<Snowflake> flake = new Snowflake();
    flake->draw_size = size;
    flake->pos = {1, 0, 0};
    // Frame times are in microseconds: 3000000 becomes the start time 3.0 checked below.
    drawer.frame_time = 3000000;
    glClear(GL_COLOR_BUFFER_BIT);
    const GLint depth = Depth();
    flake->Draw3D(&drawer);
    ExpectStateRestored(depth, attributes);
    EXPECT_EQ(static_cast<GLuint>(CurrentProgram()), LineProgram());
    EXPECT_FLOAT_EQ(Uniform("brightness"), 0.75f);
    EXPECT_FLOAT_EQ(Uniform("t"), 0);
    EXPECT_EQ(flake->start_time, 3.0f);
    // A quarter of the way from the old position at x = 0 to the new one at x = 1.
    EXPECT_FLOAT_EQ(flake->draw_pos.x, 0.25f);
    // Drawn at the interpolated position, 8 pixels a unit, its arms reaching draw_size.
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWidth, kHeight);
    // The view's centre is pixel 32, so the flake at x = 0.25 is centred on 32 + 0.25 * 8 = 34.
    // Half a pixel is added to measure from pixel centres, and the division by 8 turns pixels back
    // into units.
    double farthest = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (pixels[static_cast<size_t>((y * kWidth + x) * 4)] != 0)
          farthest = std::max(farthest, std::hypot(x + 0.5 - 34, y + 0.5 - 32) / 8);
    // The margins allow for line width and pixel rounding: a flake of size 1.5 has to reach
    // between 1.1 and 1.7.
    EXPECT_LT(farthest, size + 0.2);
    EXPECT_GT(farthest, size - 0.4);

    // A later frame counts t from the first draw; the shape no longer follows seed_id.
    const std::vector<LineVertex> mesh = flake->mesh.vertices;
    flake->seed_id += 1;
    // Moving the start to 1 while the frame is at 5 seconds makes 4 seconds pass, and t runs at
    // ten per second, hence 40. A draw that restarted the clock would give 0.
    flake->start_time = 1;
    drawer.frame_time = 5000000;
    flake->Draw3D(&drawer);
    EXPECT_FLOAT_EQ(Uniform("t"), 40);
    // Only the number of vertices is compared, not their positions.
    EXPECT_EQ(flake->mesh.vertices.size(), mesh.size());
  }
}

TEST_F(LineMeshesDrawing, TheTreeUploadsItsWholeMeshOnce) {
  StrongPtr<ChristmasTree> tree = new ChristmasTree();
  tree->width = 2;
  tree->height = 3;
  // Old and current pose are the same, so the interpolation weight has no effect on where the tree
  // stands.
  tree->pos = tree->old_pos = {0, 1.5, 0};
  // A turn of minus 90 degrees about x, which carries the z axis onto y.
  tree->orientation = tree->old_orientation = {std::sqrt(0.5f), -std::sqrt(0.5f), 0, 0};  // tip up
  const GLint depth = Depth();
  tree->Draw3D(&drawer);
  const char* const attributes[] = {"txpos", nullptr};
  ExpectStateRestored(depth, attributes);
  EXPECT_EQ(static_cast<GLuint>(CurrentProgram()), LineProgram());
  EXPECT_FLOAT_EQ(Uniform("brightness"), 0.75f);
  EXPECT_GT(LitPixels(), 20);
  GLint bytes = 0;
  // The size can only be queried through a binding. This comes after the state check, which
  // expects no array buffer to be bound.
  glBindBuffer(GL_ARRAY_BUFFER, tree->mesh.buffer);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // 23778 vertices of 24 bytes each, 570672 bytes; a partial upload would leave a smaller buffer.
  EXPECT_EQ(bytes, 23778 * 24);
}

}  // namespace
