// Spawned bonus pods drawn into a real GL context: a 2 by 2 picture of the bonus facing the camera.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/bonuspod.h"

namespace {

class BonusPodDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    pod->pos = {0, 0, 0};
  }

  Drawer3D drawer;
  StrongPtr<SimpleBonusPod> pod = new SimpleBonusPod();
};

TEST_F(BonusPodDrawing, PictureOfTheBonusFacingTheCamera) {
  pod->bonus_id = 2;
  pod->Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("pod", false), static_cast<GLenum>(GL_NO_ERROR));
  // The view spans 8 units over 64 pixels: the picture fills the square from -1 to 1, pixels 24 to 39.
  const int inside = LitPixels(24, 24, 16, 16);
  EXPECT_GT(inside, 100);
  EXPECT_EQ(LitPixels(), inside);
  // The fuel drop's round body is at the bottom, its tip at the top.
  EXPECT_GT(LitPixels(24, 24, 16, 8), LitPixels(24, 32, 16, 8));
  // Fixed-function state is left as the next drawing expects it.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
}

TEST_F(BonusPodDrawing, ColourOfTheBonusImage) {
  struct Case {
    int32_t id;
    int channel;  // the brightest at the centre
  } cases[] = {{1, 0}, {2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    glClear(GL_COLOR_BUFFER_BIT);
    pod->bonus_id = c.id;
    pod->Draw3D(&drawer);
    std::vector<uint8_t> centre = ReadPixels(kWidth / 2, kHeight / 2, 1, 1);
    for (int k = 0; k < 3; ++k) {
      if (k != c.channel) {
        EXPECT_GT(centre[c.channel], centre[k]) << k;
      }
    }
  }
}

TEST_F(BonusPodDrawing, SeenEdgeOnWhenTheCameraAxesSaySo) {
  drawer.billboard_up = {0, 0, 1};
  pod->Draw3D(&drawer);
  EXPECT_LT(LitPixels(), 20);
}

// A pod has no box: its picture marks it only at the screen edge, here the right one.
TEST_F(BonusPodDrawing, HudMarkerOnlyAtTheEdge) {
  worldtest::PrepareHUD(drawer, 640, 640);
  pod->pos = {0, 0, -20};
  pod->DrawHUD(&drawer, true);
  EXPECT_EQ(LitPixels(), 0);
  pod->pos = {1, 0, 20};
  pod->DrawHUD(&drawer, true);
  EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(LitPixels(kWidth - 4, kHeight / 2 - 2, 4, 4), 0);
  EXPECT_EQ(LitPixels(0, 0, kWidth - 4, kHeight), 0);
}

}  // namespace
