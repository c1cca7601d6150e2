// Bouncy balls drawn into a real GL context: a small globe glowing by its temperature.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/bouncyball.h"

namespace {

// Draws one ball of radius 2 and judges it by the pixels read back. SetUp fixes the shared test
// shader's brightness; the tests then call Draw3D and count lit pixels or compare the sums from
// RedBlue.
class BouncyBallDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    worldtest::PlanesFromGL(drawer);
    ProgramObject* plain = GetTestShader();
    ASSERT_TRUE(plain->IsOk());
    glUseProgram(plain->id);
    glUniform1f(glGetUniformLocation(plain->id, "brightness"), 1.0f);
    glUseProgram(0);
    ball->radius = 2;
  }

  // Sum of the red and blue channels of the view.
  static std::pair<long, long> RedBlue() {
    const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWidth, kHeight);
    std::pair<long, long> sum{0, 0};
    for (size_t i = 0; i < pixels.size(); i += 4) {
      sum.first += pixels[i];
      sum.second += pixels[i + 2];
    }
    return sum;
  }

  Drawer3D drawer;
  StrongPtr<BouncyBall> ball = new BouncyBall();
};

TEST_F(BouncyBallDrawing, GlowsRedWhenCoolAndBluerWhenHot) {
  ball->Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("ball", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(LitPixels(), 20);
  // The view spans 8 units over 64 pixels, so radius 2 starts at row 16 and the lowest 15 rows
  // stay dark.
  EXPECT_EQ(LitPixels(0, 0, kWidth, 15), 0);
  const std::pair<long, long> cool = RedBlue();
  EXPECT_GT(cool.first, cool.second);

  // Otherwise the cool ball's pixels could count in the hot sums.
  glClear(GL_COLOR_BUFFER_BIT);
  ball->temperature = 20000;
  ball->Draw3D(&drawer);
  const std::pair<long, long> hot = RedBlue();
  EXPECT_GT(hot.second, cool.second);
}

TEST_F(BouncyBallDrawing, NothingOutsideTheView) {
  // The ball spans x from 5 to 9, past the view's edge at 4; equal positions leave interpolation
  // nothing to shift.
  ball->pos = ball->old_pos = {7, 0, 0};
  ball->Draw3D(&drawer);
  EXPECT_EQ(LitPixels(), 0);
}

}  // namespace
