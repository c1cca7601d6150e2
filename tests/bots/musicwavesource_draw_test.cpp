// The music wave source in a real GL context: the cell sphere with its uniforms, texture and "fpos"
// attribute, the interpolated draw position, culling, and the GL state it hands back.
#include <gtest/gtest.h>

#include "bots/musicwavesource.h"
#include "glhelper/gl/glerror.h"
#include "tests/render/drawer_camera.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "world/meshbuffers.h"

namespace {

using Vec3f = math3::Vec3<float>;

// A source of radius 2 at the origin, in the fixture's view of the square from -4 to 4, with a white
// texture of one texel.
class MusicWaveSourceDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    worldtest::PlanesFromGL(drawer);
    {
      testsupport::CaptureStreams quiet;
      source = new MusicWaveSource();
    }
    source->radius = 2;
    source->color = {1, 0.5f, 0.25f};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    source->texture_id = static_cast<int32_t>(texture);
  }
  void TearDown() override { glDeleteTextures(1, &texture); }

  Drawer3D drawer;
  StrongPtr<MusicWaveSource> source;
  GLuint texture = 0;
};

TEST_F(MusicWaveSourceDrawing, DrawsTheCellSphereWithItsUniformsAndKeepsTheGLState) {
  ProgramObject* program = GetMusicSourceShader();
  ASSERT_TRUE(program->IsOk());
  source->texture_offset = 0.25f;
  source->texture_scale = 3;
  source->color_phase = 1.5f;
  drawer.point_brightness = 0.01;
  GLint depth_before = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
  source->Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("source", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(LitPixels(), 200);
  EXPECT_EQ(LitPixels(0, 0, 4, 4), 0);

  float brightness[3] = {0, 0, 0}, value = 0;
  glGetUniformfv(program->id, glGetUniformLocation(program->id, "brightness"), brightness);
  EXPECT_FLOAT_EQ(brightness[0], 0.04f);
  EXPECT_FLOAT_EQ(brightness[1], 0.02f);
  EXPECT_FLOAT_EQ(brightness[2], 0.01f);
  glGetUniformfv(program->id, glGetUniformLocation(program->id, "texture_offset"), &value);
  EXPECT_EQ(value, 0.25f);
  glGetUniformfv(program->id, glGetUniformLocation(program->id, "texture_scale"), &value);
  EXPECT_EQ(value, 3.0f);
  glGetUniformfv(program->id, glGetUniformLocation(program->id, "color_phase"), &value);
  EXPECT_EQ(value, 1.5f);
  GLint unit = -1;
  glGetUniformiv(program->id, glGetUniformLocation(program->id, "texture"), &unit);
  EXPECT_EQ(unit, 0);

  GLint depth = 0, current = -1, buffer = -1, bound = -1, fpos_enabled = 1;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  GLint elements = -1;
  glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
  EXPECT_EQ(elements, 0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  const GLint fpos = glGetAttribLocation(program->id, "fpos");
  ASSERT_GE(fpos, 0);
  glGetVertexAttribiv(static_cast<GLuint>(fpos), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &fpos_enabled);
  EXPECT_EQ(depth, depth_before);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(buffer, 0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(fpos_enabled, 0);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // No colour, no light.
  glClear(GL_COLOR_BUFFER_BIT);
  source->color = {0, 0, 0};
  source->Draw3D(&drawer);
  EXPECT_EQ(LitPixels(), 0);
}

// The shared corners change nothing on screen: the same lines with each end stored on its own, as the
// mesh once held them, give the same pixels.
TEST_F(MusicWaveSourceDrawing, SharedCornersDrawWhatEveryLineEndOnItsOwnDraws) {
  MusicSourceMeshBuffer* mesh = GetMusicSourceMeshBuffer();
  ASSERT_FALSE(mesh->vertices.empty());
  source->texture_scale = 3;
  source->color_phase = 1.5f;
  drawer.point_brightness = 0.01;
  source->Draw3D(&drawer);
  const std::vector<uint8_t> shared = ReadPixels(0, 0, kWidth, kHeight);
  EXPECT_GT(LitPixels(), 200);

  std::vector<MusicSourceMeshBuffer::Vertex> ends;
  std::vector<uint32_t> in_order;
  for (uint32_t i : mesh->indices) {
    in_order.push_back(static_cast<uint32_t>(ends.size()));
    ends.push_back(mesh->vertices[i]);
  }
  // The mesh is shared: its buffers are filled again with what it holds before the test ends.
  const auto fill = [mesh](const std::vector<MusicSourceMeshBuffer::Vertex>& v,
                           const std::vector<uint32_t>& i) {
    EXPECT_TRUE(UploadStatic(*mesh, GL_ARRAY_BUFFER, v.data(), static_cast<long>(v.size() * sizeof(v[0]))));
    EXPECT_TRUE(UploadStatic(mesh->index_buffer, GL_ELEMENT_ARRAY_BUFFER, i.data(),
                             static_cast<long>(i.size() * sizeof(i[0]))));
  };
  fill(ends, in_order);
  glClear(GL_COLOR_BUFFER_BIT);
  source->Draw3D(&drawer);
  const std::vector<uint8_t> separate = ReadPixels(0, 0, kWidth, kHeight);
  fill(mesh->vertices, mesh->indices);
  EXPECT_EQ(CheckGLError("redrawn", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(shared == separate);
}

TEST_F(MusicWaveSourceDrawing, DrawsAtTheInterpolatedPositionAndNotOutsideTheView) {
  source->radius = 0.5f;
  source->old_pos = {-2.5, 0, 0};
  source->pos = {2.5, 0, 0};
  drawer.point_brightness = 0.05;
  drawer.interp_weight = 0.2;
  source->Draw3D(&drawer);
  EXPECT_EQ(source->draw_pos, Vec3f(-1.5f, 0, 0));
  EXPECT_GT(LitPixels(0, 0, kWidth / 2, kHeight), 0);
  EXPECT_EQ(LitPixels(kWidth / 2, 0, kWidth / 2, kHeight), 0);

  // Out of view the position is still written and nothing is drawn.
  glClear(GL_COLOR_BUFFER_BIT);
  source->old_pos = source->pos = {30, 0, 0};
  source->Draw3D(&drawer);
  EXPECT_EQ(source->draw_pos, Vec3f(30, 0, 0));
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
