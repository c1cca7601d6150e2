// The nebula background: its program's uniforms from the settings, the picture they give, and the
// eye-centred cube whatever the eye's position.
#include "render/background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "settings/settings.h"
#include "tests/world/draw_fixture.h"

namespace {

class Background : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    // A flat grey texture of 128 in every channel.
    const std::vector<uint8_t> grey(4 * 4 * 3, 128);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, grey.data());
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not sampled. Nearest filtering also keeps the grey exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A 90-degree view. The near plane at 0.1 lies well in front of the cube's faces, which are
    // one unit from the eye, so they are not clipped.
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 1000);
    glMatrixMode(GL_MODELVIEW);
  }
  void TearDown() override {
    glDeleteTextures(1, &texture);
    visual_gamma_correction.ResetToDefault();
    visual_background_brightness.ResetToDefault();
  }

  // Reads the value stored in the program, which works after drawing when the program is no longer
  // in use. With an unknown name OpenGL sets an error and the result stays -1.
  float Uniform(const char* name) {
    ProgramObject* program = GetBackgroundShader();
    float value = -1;
    glGetUniformfv(program->id, glGetUniformLocation(program->id, name), &value);
    return value;
  }

  GLuint texture = 0;
};

TEST_F(Background, UniformsAndPictureFollowGammaAndBrightness) {
  ASSERT_TRUE(GetBackgroundShader()->IsOk());
  struct Case {
    float gamma, brightness;
    double want_brightness;
  };
  // The wanted uniform is 0.12 * 1.5^gamma * brightness: gamma 1.5 and brightness 0.2 give about
  // 0.044, and gamma 0 makes the middle factor 1, giving 0.024.
  for (const Case& c : {Case{1.5f, 0.2f, 0.12 * std::pow(1.5, 1.5) * 0.2}, Case{0, 0.2f, 0.12 * 0.2},
                        Case{1.5f, 0, 0}, Case{1, 10, 0.12 * 1.5 * 10}}) {
    visual_gamma_correction.Set(c.gamma);
    visual_background_brightness.Set(c.brightness);
    glClear(GL_COLOR_BUFFER_BIT);
    GLuint query = 0;
    glGenQueries(1, &query);
    // Counts the pixels drawn rather than their colour, so coverage can be checked even at
    // brightness 0. An exact match also means that no pixel was covered twice.
    glBeginQuery(GL_SAMPLES_PASSED, query);
    BackgroundDrawer(texture).Draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    glDeleteQueries(1, &query);
    EXPECT_EQ(CheckGLError("background", false), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_FLOAT_EQ(Uniform("power"), c.gamma) << c.gamma << " " << c.brightness;
    EXPECT_FLOAT_EQ(Uniform("brightness"), static_cast<float>(c.want_brightness))
        << c.gamma << " " << c.brightness;
    EXPECT_EQ(samples, static_cast<GLuint>(kWidth * kHeight)) << "the cube covers the view even when black";
    // The shader's result, clamped as the framebuffer does it. For gamma 1 and brightness 10 this
    // is 128 / 255 * 1.8 * 255 = 230.4.
    const double expected = std::min(1.0, std::pow(128 / 255.0, c.gamma) * c.want_brightness) * 255;
    EXPECT_NEAR(ReadPixels(kWidth / 2, kHeight / 2, 1, 1)[0], expected, 1.5)
        << c.gamma << " " << c.brightness;
  }
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(Background, SurroundsTheEyeWhereverItIs) {
  visual_background_brightness.Set(10);
  glLoadIdentity();
  glRotated(30, 1, 1, 0);
  // Turned and far from the origin, so a cube that kept the caller's translation would be out of
  // view and leave pixels black.
  glTranslated(1000, -300, 5000);
  double before[16], after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  GLint depth_before = 0, depth_after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
  BackgroundDrawer(texture).Draw();
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
  glGetDoublev(GL_MODELVIEW_MATRIX, after);
  EXPECT_EQ(LitPixels(), kWidth * kHeight);
  EXPECT_EQ(depth_after, depth_before);
  // Compared exactly: a matrix that was saved and restored matches bit for bit, while one moved
  // back by an opposite translation could carry rounding errors.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << "the caller's matrix is back, element " << i;
}

TEST_F(Background, CubeFacesComeInAxisOrderOnTheUnitCube) {
  // Captured through feedback under a 20-unit orthographic view: one window unit is 3.2 pixels.
  std::vector<GLfloat> buffer(1024);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The buffer has to be set before feedback mode is entered. Six quads need 6 * (2 + 4 * 3) = 84
  // values and twelve triangles 132, so 1024 leaves ample room.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  DrawBackgroundCube();
  const GLint values = glRenderMode(GL_RENDER);
  // Polygons as token, vertex count, then (x, y, z) per vertex; a quad may come back as two triangles.
  std::vector<std::vector<math3::Vec3<float>>> polygons;
  for (GLint i = 0; i < values;) {
    ASSERT_EQ(buffer[static_cast<size_t>(i)], static_cast<GLfloat>(GL_POLYGON_TOKEN));
    const int n = static_cast<int>(buffer[static_cast<size_t>(i) + 1]);
    std::vector<math3::Vec3<float>> polygon;
    for (int v = 0; v < n; ++v) {
      const GLfloat* p = &buffer[static_cast<size_t>(i + 2 + 3 * v)];
      polygon.push_back({p[0], p[1], p[2]});
    }
    polygons.push_back(polygon);
    // Skips the token, the count and three values per vertex: 14 for a quad, 11 for a triangle.
    i += 2 + 3 * n;
  }
  ASSERT_EQ(polygons.size() % 6, 0u);
  const size_t per_face = polygons.size() / 6;
  // At 64 pixels the centre is 32 and one unit is 3.2, so the +x face lies at 35.2 and the -x face
  // at 28.8.
  const float centre = kWidth / 2.0f, unit = kWidth / 20.0f;
  // Faces +x, -x, +y, -y: the window x of the x faces and y of the y faces.
  const float want[4] = {centre + unit, centre - unit, centre + unit, centre - unit};
  for (size_t face = 0; face < 4; ++face)
    for (size_t k = 0; k < per_face; ++k)
      for (const math3::Vec3<float>& v : polygons[face * per_face + k])
        EXPECT_FLOAT_EQ(face < 2 ? v.x : v.y, want[face]) << face;
  // The z faces: +z before -z, nearer the viewer first.
  EXPECT_LT(polygons[4 * per_face][0].z, polygons[5 * per_face][0].z);
}

}  // namespace
