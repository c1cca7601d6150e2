// Flowers drawn into a real GL context: one copy of the shape per face frame of the solid, the point
// budget, culling, and the HUD box.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/flower.h"
#include "world/player.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

class FlowerDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    drawer.viewport_width = kWidth;
    drawer.field_of_view = 1.0;
    worldtest::PlanesFromGL(drawer);
    // The player 2 away: 0.2 * (64 * 2 / 1)^2 / (2^2 + 2^2) = 409.6 points per copy.
    GetWorld()->player->flight_view.current.position = {0, 0, 2};
    flower->pos = flower->old_pos = {0, 0, 0};
  }

  int Draw() { return worldtest::PointsDrawnBy(*flower, drawer); }

  Drawer3D drawer;
  StrongPtr<Flower> flower = new Flower();
};

TEST_F(FlowerDrawing, AutocolourProgramBuildsWithBothUniforms) {
  ProgramObject* p = GetTestAutocolorShader();
  ASSERT_TRUE(p->IsOk());
  EXPECT_GE(glGetUniformLocation(p->id, "brightness"), 0);
  EXPECT_GE(glGetUniformLocation(p->id, "color_matrix"), 0);
}

TEST_F(FlowerDrawing, OneCopyPerFaceFrameOfTheSolid) {
  struct Case {
    int32_t poly_n;
    size_t frames;
  } cases[] = {{0, 12}, {1, 24}, {2, 24}, {3, 60}, {4, 60}, {9, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.poly_n);
    flower = new Flower();
    flower->poly_n = c.poly_n;
    EXPECT_EQ(Draw(), static_cast<int>(c.frames) * 409);
    EXPECT_EQ(flower->frames.size(), c.frames);
    ASSERT_NE(flower->shape, nullptr);
    EXPECT_EQ(CheckGLError("flower", false), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(FlowerDrawing, DrawsWithinItsSize) {
  flower->poly_n = 4;
  flower->size = 2;
  Draw();
  EXPECT_GT(LitPixels(), 100);
  // The view spans 8 units over 64 pixels: outside the square of radius 2 + a pixel nothing is lit.
  EXPECT_EQ(LitPixels(0, 0, kWidth, 15), 0);
  EXPECT_EQ(LitPixels(0, 49, kWidth, 15), 0);
  EXPECT_EQ(LitPixels(0, 0, 15, kHeight), 0);
  EXPECT_EQ(LitPixels(49, 0, 15, kHeight), 0);
}

TEST_F(FlowerDrawing, PointBudgetFollowsDistanceAndQuality) {
  struct Case {
    double player_z;
    float quality;
    int per_copy;
  } cases[] = {{2, 1, 409}, {2, 2, 819}, {1000, 1, 10}, {2, 100, 6000}, {2, 0, 10}};
  flower->poly_n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_z);
    GetWorld()->player->flight_view.current.position = {0, 0, c.player_z};
    flower->quality = c.quality;
    EXPECT_EQ(Draw(), 12 * c.per_copy);
  }
}

TEST_F(FlowerDrawing, NothingOutsideTheView) {
  flower->pos = flower->old_pos = {10, 0, 0};
  EXPECT_EQ(Draw(), 0);
  EXPECT_EQ(LitPixels(), 0);
  // The shape is made all the same.
  EXPECT_NE(flower->shape, nullptr);
}

TEST_F(FlowerDrawing, SpinsWithTheClock) {
  flower->poly_n = 0;
  flower->time_delta = 0;
  Draw();
  const std::vector<uint8_t> first = ReadPixels(0, 0, kWidth, kHeight);
  glClear(GL_COLOR_BUFFER_BIT);
  drawer.step_clock = 5000000;
  Draw();
  EXPECT_NE(ReadPixels(0, 0, kWidth, kHeight), first);
}

// A 640-unit view over the 64 pixels: far off, the box keeps its least half size of 8 units, so it
// covers about 2 by 2 pixels.
TEST_F(FlowerDrawing, HudBoxAtTheInterpolatedPosition) {
  worldtest::PrepareHUD(drawer, 640, 640);
  flower->old_pos = {-20, 0, -120};
  flower->pos = {20, 0, -120};
  drawer.interp_weight = 0.5;
  flower->DrawHUD(&drawer, true);
  EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
  const int lit = LitPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4);
  EXPECT_GT(lit, 0);
  EXPECT_EQ(LitPixels(), lit);
  // The box's colour: blue over green over red.
  std::vector<uint8_t> px = ReadPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4);
  int sum[3] = {0, 0, 0};
  for (size_t i = 0; i < px.size(); i += 4)
    for (size_t c = 0; c < 3; ++c) sum[c] += px[i + c];
  EXPECT_LT(sum[0], sum[1]);
  EXPECT_LT(sum[1], sum[2]);
}

}  // namespace
