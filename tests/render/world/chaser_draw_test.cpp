// Chasers drawn into a real GL context: the point budget of a shaped body, the plain globe body,
// culling and fading, and the HUD marker.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gl/shaderprograms.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"
#include "world/chaser.h"
#include "world/player.h"
#include "world/world.h"
#include "world/worldholder.h"

namespace {

class ChaserDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    drawer.viewport_width = kWidth;
    drawer.field_of_view = 1.0;
    worldtest::PlanesFromGL(drawer);
    GetWorld()->player->flight_view.current.position = {0, 0, 2};
    chaser->pos = chaser->old_pos = {0, 0, 0};
    ProgramObject* plain = GetTestShader();
    ASSERT_TRUE(plain->IsOk());
    glUseProgram(plain->id);
    // Dim enough that the body's colour does not saturate every channel.
    glUniform1f(glGetUniformLocation(plain->id, "brightness"), 0.005f);
    glUseProgram(0);
  }

  int Draw() { return worldtest::PointsDrawnBy(*chaser, drawer); }

  Drawer3D drawer;
  StrongPtr<Chaser> chaser = new Chaser();
};

TEST_F(ChaserDrawing, ShapePointBudgetFollowsTheDistance) {
  chaser->shape = GetWorld()->shape_maker.GenShape(-1);
  ASSERT_NE(chaser->shape, nullptr);
  // 5 * (64 * 0.6 / 1)^2 / (e^2 + 0.36) points, 10 to 6000.
  struct Case {
    double player_z;
    float size;
    int points;
  } cases[] = {{2, 0.6f, 1691}, {1000, 0.6f, 10}, {0, 0.6f, 6000}, {2, 0.0f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player_z);
    GetWorld()->player->flight_view.current.position = {0, 0, c.player_z};
    chaser->size = c.size;
    EXPECT_EQ(Draw(), c.points);
    EXPECT_EQ(CheckGLError("chaser", false), static_cast<GLenum>(GL_NO_ERROR));
  }
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(ChaserDrawing, PlainBodyIsARedGlobeThatFadesAtTheEnd) {
  chaser->size = 2;
  EXPECT_EQ(Draw(), 0);  // the globe only
  const int lit = LitPixels();
  EXPECT_GT(lit, 20);
  // Within the body's radius of 2 (the view spans 8 units over 64 pixels).
  EXPECT_EQ(LitPixels(0, 0, kWidth, 15), 0);
  EXPECT_EQ(LitPixels(0, 0, 15, kHeight), 0);
  const std::vector<uint8_t> centre = ReadPixels(0, 0, kWidth, kHeight);
  int red = 0, blue = 0;
  for (size_t i = 0; i < centre.size(); i += 4) {
    red += centre[i];
    blue += centre[i + 2];
  }
  EXPECT_GT(red, blue);

  glClear(GL_COLOR_BUFFER_BIT);
  chaser->lifetime = 0;
  Draw();
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(ChaserDrawing, NothingOutsideTheView) {
  chaser->shape = GetWorld()->shape_maker.GenShape(-1);
  chaser->pos = chaser->old_pos = {9, 0, 0};
  EXPECT_EQ(Draw(), 0);
  EXPECT_EQ(LitPixels(), 0);
  // Within four times its size of the view it is drawn.
  chaser->pos = chaser->old_pos = {6, 0, 0};
  EXPECT_GT(Draw(), 0);
}

TEST_F(ChaserDrawing, HudMarkerBrightensWhileFiring) {
  chaser->hud_label = "x";
  chaser->DrawHUD(&drawer, false);
  EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.2f);
  EXPECT_FLOAT_EQ(colour[1], 0.2f);
  chaser->shooting = true;
  chaser->DrawHUD(&drawer, true);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 1.0f);
  EXPECT_FLOAT_EQ(colour[1], 0.0f);
}

}  // namespace
