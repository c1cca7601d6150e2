// The effect objects drawn into a real GL context: a firework fragment's point and a sound object's
// debug marker.
#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "glhelper/gl/shaderprograms.h"
#include "glhelper/gl/shaders.h"
#include "render/drawer3d.h"
#include "settings/settings.h"
#include "tests/render/drawer_camera.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "world/fireworkfragment.h"
#include "world/soundobject.h"

namespace {

// Draws a firework fragment in 3D and a sound object's marker in the HUD, then checks which pixels
// lit up. SetUp gives the shared test shader full brightness before any drawing, and TearDown
// switches the global debug setting off again.
class EffectsDrawing : public worldtest::SceneDrawTest {
 protected:
  void SetUp() override {
    SceneDrawTest::SetUp();
    testsupport::CaptureStreams cap;  // building logs its success lines
    ProgramObject* program = GetTestShader();
    glUseProgram(program->id);
    // This writes to the program in use, and the value stays with that program after it is
    // unbound.
    glUniform1f(glGetUniformLocation(program->id, "brightness"), 1.0f);
    glUseProgram(0);
  }
  void TearDown() override { devel_draw_debug_info.Set(0); }
};

TEST_F(EffectsDrawing, FragmentIsOnePointBetweenItsLastTwoPositions) {
  StrongPtr<FireworkFragment> f = new FireworkFragment();
  f->old_pos = {-2, 0, 0};
  f->pos = {2, 0, 0};
  Drawer3D drawer;
  // Halfway from x = -2 to x = 2 is 0, the centre of the view.
  drawer.interp_weight = 0.5;
  glPointSize(3);
  testsupport::CaptureStreams cap;
  f->Draw3D(&drawer);
  // Program and point size are context state that later drawing would inherit.
  glUseProgram(0);
  glPointSize(1);
  EXPECT_EQ(CheckGLError("fragment", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_GT(LitPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4), 0);
  // Equal counts mean that nothing is lit outside the central 4 by 4 block, which has room for the
  // 3-pixel point.
  EXPECT_EQ(LitPixels(), LitPixels(kWidth / 2 - 2, kHeight / 2 - 2, 4, 4));
}

TEST_F(EffectsDrawing, BurntOutFragmentIsDark) {
  StrongPtr<FireworkFragment> f = new FireworkFragment();
  // The fragment may be drawn black or not at all: both pass.
  f->lifetime = 0;
  Drawer3D drawer;
  f->Draw3D(&drawer);
  glUseProgram(0);
  EXPECT_EQ(LitPixels(), 0);
}

TEST_F(EffectsDrawing, SoundMarkerOnlyWithDebugInfo) {
  StrongPtr<SoundObject> s = new SoundObject({0, 0, -5}, 0, {}, 1.0);
  Drawer3D drawer;
  worldtest::PrepareHUD(drawer, kWidth, kHeight);
  s->DrawHUD(&drawer, true);
  EXPECT_EQ(LitPixels(), 0);
  // The first call left the view dark, so no clear is needed before this one.
  devel_draw_debug_info.Set(1);
  s->DrawHUD(&drawer, true);
  EXPECT_EQ(CheckGLError("marker", false), static_cast<GLenum>(GL_NO_ERROR));
  // The diamond's left corner.
  std::vector<uint8_t> corner = ReadPixels(kWidth / 2 - 2, kHeight / 2 - 1, 1, 1);
  EXPECT_EQ(corner[0], 0);
  EXPECT_EQ(corner[1], 0);
  EXPECT_EQ(corner[2], 255);
}

}  // namespace
