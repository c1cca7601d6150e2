// The base game objects drawn into a real GL context: the globe and the HUD marker.
#include <gtest/gtest.h>

#include <algorithm>

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "tests/support/capture.h"
#include "tests/world/draw_fixture.h"
#include "world/gameobject.h"

namespace {

using ObjectDrawing = worldtest::SceneDrawTest;

TEST_F(ObjectDrawing, GlobeDrawsAroundThePosition) {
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

TEST_F(ObjectDrawing, HudMarkerInTheFlagColour) {
  PGameObject o = new GameObject();
  o->pos = {0, 0, 0};
  Drawer3D drawer;
  testsupport::CaptureStreams cap;
  o->DrawHUD(&drawer, true);
  EXPECT_EQ(CheckGLError("hud", false), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_EQ(cap.Err(), "");
  std::vector<uint8_t> centre = ReadPixels(kWidth / 2 - 1, kHeight / 2 - 1, 2, 2);
  EXPECT_EQ(centre[0], 0);
  EXPECT_EQ(centre[1], 255);
  EXPECT_EQ(centre[2], 0);
}

}  // namespace
