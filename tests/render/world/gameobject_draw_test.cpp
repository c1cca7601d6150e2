// The base game objects drawn into a real GL context: the globe and the HUD marker.
#include <gtest/gtest.h>

#include <algorithm>

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "tests/render/drawer_camera.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "world/gameobject.h"

namespace {

using GameObjectDrawing = worldtest::SceneDrawTest;

TEST_F(GameObjectDrawing, GlobeDrawsAroundThePosition) {
  PGameObject o = new RotatableObject();
  o->pos = {1, 0, 0};
  Drawer3D drawer;
  testsupport::CaptureStreams cap;
  o->Draw3D(&drawer);
  EXPECT_EQ(CheckGLError("globe", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_GT(LitPixels(), 20);
  // Nothing left of the globe (x below 0 is the left half of the view).
  std::vector<uint8_t> left = ReadPixels(0, 0, kWidth / 2 - 1, kHeight);
  EXPECT_EQ(std::count(left.begin(), left.end(), 0), static_cast<long>(left.size() / 4 * 3));
}

// The marker shows beyond 20 units only, in green with the flag and yellow without.
TEST_F(GameObjectDrawing, HudMarkerInTheFlagColourBeyondTwentyUnits) {
  PGameObject o = new GameObject();
  Drawer3D drawer;
  worldtest::PrepareHUD(drawer, kWidth, kHeight);
  testsupport::CaptureStreams cap;
  o->pos = {0, 0, -10};
  o->DrawHUD(&drawer, true);
  EXPECT_EQ(LitPixels(), 0);
  for (bool flag : {true, false}) {
    glClear(GL_COLOR_BUFFER_BIT);
    o->pos = {0, 0, -30};
    o->DrawHUD(&drawer, flag);
    EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
    // The diamond's left corner.
    std::vector<uint8_t> corner = ReadPixels(kWidth / 2 - 2, kHeight / 2 - 1, 1, 1);
    EXPECT_EQ(corner[0], flag ? 0 : 255) << flag;
    EXPECT_EQ(corner[1], 255) << flag;
    EXPECT_EQ(corner[2], 0) << flag;
  }
  EXPECT_EQ(cap.Err(), "");
}

}  // namespace
