// The base game objects drawn into a real GL context: the globe and the HUD marker.
#include <gtest/gtest.h>

#include <algorithm>

#include "glhelper/gl/glerror.h"
#include "render/drawer3d.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"
#include "world/gameobject.h"

namespace {

class ObjectDrawing : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(0);
  }

  static int LitPixels() {
    std::vector<uint8_t> px = ReadPixels(0, 0, kWidth, kHeight);
    int lit = 0;
    for (size_t i = 0; i < px.size(); i += 4) lit += (px[i] | px[i + 1] | px[i + 2]) != 0;
    return lit;
  }
};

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
