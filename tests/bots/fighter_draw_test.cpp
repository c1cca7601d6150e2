// The fighter in a real GL context: its point count clamped by distance, the mirrored cloud, the
// interpolated position, the pass brightness, the plain globe without a shape, culling, and the GL
// state left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "bots/fighter.h"
#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

using Vec3d = math3::Vec3<double>;

class FighterDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    drawer.viewport_width = kWidth;
    drawer.field_of_view = 1.0;
    drawer.interp_weight = 1.0;
    drawer.point_brightness = 1.0;
    worldtest::PlanesFromGL(drawer);
    GetWorld()->player->flight_view.current.position = {0, 0, 2};
    bot->pos = bot->old_pos = {0, 0, 0};
    bot->size = 1;
    bot->max_speed = 4;
  }

  int Draw() { return worldtest::PointsDrawnBy(*bot, drawer); }
  // Lit pixels of the left and the right half.
  int Left() { return LitPixels(0, 0, kWidth / 2, kHeight); }
  int Right() { return LitPixels(kWidth / 2, 0, kWidth / 2, kHeight); }

  Drawer3D drawer;
  StrongPtr<Fighter> bot = new Fighter();
};

TEST_F(FighterDrawing, PointCountFollowsTheDistanceWithinItsRange) {
  // 5 * (64 * 1 / 1)^2 / (e^2 + 1) points for each mirrored half, 10 to 6000.
  struct Case {
    double player_z;
    int points;
  } cases[] = {{2, 2 * 4096}, {20, 2 * 51}, {1000, 2 * 10}, {0.5, 2 * 6000}, {0, 2 * 6000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_z);
    GetWorld()->player->flight_view.current.position = {0, 0, c.player_z};
    EXPECT_EQ(Draw(), c.points);
    EXPECT_EQ(CheckGLError("fighter", false), static_cast<GLenum>(GL_NO_ERROR));
  }
  ASSERT_NE(bot->shape, nullptr);
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(FighterDrawing, TheCloudIsMirroredAndTheGLStateKept) {
  bot->size = 0.5f;
  GLint depth_before = 0, depth_after = 0, program = -1;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_before);
  EXPECT_GT(Draw(), 0);
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth_after);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(depth_after, depth_before);
  EXPECT_EQ(program, 0);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(CheckGLError("fighter", false), static_cast<GLenum>(GL_NO_ERROR));
  // Both halves of the view show one picture, mirrored.
  const int left = Left(), right = Right();
  EXPECT_GT(left, 20);
  EXPECT_LE(std::abs(left - right), left / 5);
}

TEST_F(FighterDrawing, DrawsAtTheInterpolatedPositionWithThePassBrightness) {
  bot->size = 0.3f;
  bot->old_pos = {-2.5, 0, 0};
  bot->pos = {2.5, 0, 0};
  drawer.interp_weight = 0;
  Draw();
  EXPECT_GT(Left(), 0);
  EXPECT_EQ(Right(), 0);
  glClear(GL_COLOR_BUFFER_BIT);
  drawer.interp_weight = 1;
  Draw();
  EXPECT_EQ(Left(), 0);
  EXPECT_GT(Right(), 0);

  glClear(GL_COLOR_BUFFER_BIT);
  drawer.point_brightness = 0;
  Draw();
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(FighterDrawing, NothingOutsideTheView) {
  // Within four times its size of the view it is drawn.
  bot->pos = bot->old_pos = {9, 0, 0};
  EXPECT_EQ(Draw(), 0);
  EXPECT_EQ(LitPixels(), 0);
  bot->pos = bot->old_pos = {7, 0, 0};
  EXPECT_GT(Draw(), 0);
}

TEST_F(FighterDrawing, WithoutASeedPoolItIsAPlainGlobe) {
  ShapeMaker& maker = GetWorld()->shape_maker;
  const std::vector<uint32_t> seeds = maker.seeds;
  maker.seeds.clear();
  // The plain program's brightness is whatever the scene pass left; dim enough not to saturate.
  ProgramObject* plain = GetTestShader();
  ASSERT_TRUE(plain->IsOk());
  glUseProgram(plain->id);
  glUniform1f(glGetUniformLocation(plain->id, "brightness"), 0.005f);
  glUseProgram(0);
  const int drawn = Draw();
  maker.seeds = seeds;
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(bot->shape, nullptr);
  EXPECT_GT(LitPixels(), 20);
  // The plain globe is red.
  const std::vector<uint8_t> pixels = ReadPixels(0, 0, kWidth, kHeight);
  int red = 0, blue = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) {
    red += pixels[i];
    blue += pixels[i + 2];
  }
  EXPECT_GT(red, blue);
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
}

}  // namespace
