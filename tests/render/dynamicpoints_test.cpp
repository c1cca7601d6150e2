// The world's particles as the scene's dynamic points: drawn straight from the world's array with the
// record layout, between their last two positions, leaving no client array enabled.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/world/draw_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

// Keeps the point shader bound for the whole test, so that the drawer's uniforms can be read back
// from the program afterwards.
class DynamicPoints : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    program = GetPlankpointShader();
    ASSERT_TRUE(program->IsOk());
    glUseProgram(program->id);
    // glUniform1f writes to the program in use, so this has to follow glUseProgram.
    glUniform1f(glGetUniformLocation(program->id, "brightness"), 1.0f);
  }
  void TearDown() override {
    // The particles belong to the world, not to the fixture, and would otherwise outlast the test.
    GetWorld()->particles.clear();
    glUseProgram(0);
  }

  static Particle At(const math3::Vec3<float>& old_pos, const math3::Vec3<float>& pos) {
    Particle p{};
    p.pos = pos;
    p.old_pos = old_pos;
    // RGBE white of about 2 in every channel.
    p.color = 0x78ffffffu;
    return p;
  }

  float Uniform(const char* name) {
    // An unknown uniform name leaves the value untouched, and -1 matches none of the expected
    // weights.
    float value = -1;
    glGetUniformfv(program->id, glGetUniformLocation(program->id, name), &value);
    return value;
  }

  ProgramObject* program = nullptr;
  Drawer3D drawer;
};

TEST_F(DynamicPoints, FeedTheRecordLayoutStraightFromTheWorldsArray) {
  std::vector<Particle>& particles = GetWorld()->particles;
  particles = {At({0, 0, 0}, {1, 1, 0}), At({-1, 0, 0}, {-1, -1, 0})};
  drawer.interp_weight = 0.25;
  drawer.DrawDynamicPoints();
  EXPECT_EQ(CheckGLError("dynamic points", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FLOAT_EQ(Uniform("interp_t"), 0.25f);

  // Taken after the assignment, which may reallocate the array; nothing below resizes it.
  const char* base = reinterpret_cast<const char*>(particles.data());
  void* pointer = nullptr;
  GLint stride = 0, size = 0, type = 0;
  glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
  glGetIntegerv(GL_VERTEX_ARRAY_STRIDE, &stride);
  glGetIntegerv(GL_VERTEX_ARRAY_SIZE, &size);
  EXPECT_EQ(pointer, base);
  EXPECT_EQ(stride, 52);
  EXPECT_EQ(size, 3);
  glGetPointerv(GL_COLOR_ARRAY_POINTER, &pointer);
  glGetIntegerv(GL_COLOR_ARRAY_STRIDE, &stride);
  glGetIntegerv(GL_COLOR_ARRAY_TYPE, &type);
  // Both pointers start in the first record and step by its 52 bytes: the colour sits at byte 44,
  // the old position at byte 12, behind the three floats of the current one.
  EXPECT_EQ(pointer, base + 44);
  EXPECT_EQ(stride, 52);
  EXPECT_EQ(type, GL_UNSIGNED_BYTE);

  const GLint old_vertex = glGetAttribLocation(program->id, "old_vertex");
  // Stops here on a missing attribute, since -1 cast to GLuint would be a huge index in the
  // queries below.
  ASSERT_NE(old_vertex, -1);
  const GLuint at = static_cast<GLuint>(old_vertex);
  // Starting at -1 keeps a failed query from passing as GL_FALSE.
  GLint normalized = -1, enabled = -1;
  glGetVertexAttribPointerv(at, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
  glGetVertexAttribiv(at, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
  glGetVertexAttribiv(at, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
  glGetVertexAttribiv(at, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
  glGetVertexAttribiv(at, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_EQ(pointer, base + 12);
  EXPECT_EQ(stride, 52);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(normalized, GL_FALSE);

  // The pointers lead into an array that may move: nothing stays enabled to read through them.
  EXPECT_EQ(enabled, GL_FALSE);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST_F(DynamicPoints, LieBetweenTheirLastTwoPositions) {
  GetWorld()->particles = {At({-2, 0, 0}, {2, 0, 0})};
  struct Case {
    double weight;
    int x;  // the pixel column where x = -2 + 4 * weight lands
  };
  // The columns follow from 8 pixels per unit around column 32: weight 0 gives x = -2 and 32 - 16
  // = 16, weight 1 gives x = 2 and 48.
  for (const Case& c : {Case{0, 16}, Case{0.5, 32}, Case{1, 48}}) {
    // Without this the point from the previous weight would still be lit and counted.
    glClear(GL_COLOR_BUFFER_BIT);
    drawer.interp_weight = c.weight;
    drawer.DrawDynamicPoints();
    // Equal counts mean that no pixel outside the 2 x 2 block is lit; the next check rules out an
    // empty picture, where both are 0.
    EXPECT_EQ(LitPixels(), LitPixels(c.x - 1, kHeight / 2 - 1, 2, 2)) << c.weight;
    EXPECT_GT(LitPixels(), 0) << c.weight;
  }
}

TEST_F(DynamicPoints, NoParticlesSetTheWeightAndDrawNothing) {
  // No other test here uses this weight, so finding it in the uniform shows that this call set it,
  // even with an empty array.
  drawer.interp_weight = 0.75;
  drawer.DrawDynamicPoints();
  EXPECT_FLOAT_EQ(Uniform("interp_t"), 0.75f);
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(CheckGLError("no particles", false), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
