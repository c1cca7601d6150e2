// The game view's drawing calls as the objects use them.
#include "render/drawer3d.h"

#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "tests/world/draw_fixture.h"

namespace {

class DrawerTest : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(0);
  }

  Drawer3D drawer;
};

TEST_F(DrawerTest, SphereInFrustumRejectsOnlySpheresWhollyOutside) {
  worldtest::PlanesFromGL(drawer);
  struct Case {
    math3::Vec3<double> centre;
    float radius;
    bool inside;
  };
  for (const Case& c :
       {Case{{0, 0, -10}, 1, true}, Case{{0, 0, 10}, 1, false}, Case{{0, 0, 1}, 1.5f, false},
        Case{{0, 0, 1}, 2.5f, true}, Case{{30, 0, -10}, 1, false}, Case{{11.5, 0, -10}, 2, true},
        Case{{0, 0, -200}, 50, false}, Case{{0, 0, -200}, 120, true}}) {
    EXPECT_EQ(drawer.SphereInFrustum(math3::Vec3<float>(c.centre), c.radius), c.inside)
        << c.centre.x << " " << c.centre.z << " r " << c.radius;
  }
}

TEST_F(DrawerTest, ImpactBlobMarksTheProjectedPointInItsColour) {
  drawer.DrawImpactBlob({1, 0, 0}, {0, 0, -5});
  EXPECT_EQ(CheckGLError("blob", false), static_cast<GLenum>(GL_NO_ERROR));
  std::vector<uint8_t> centre = ReadPixels(kWidth / 2 - 1, kHeight / 2 - 1, 2, 2);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 0);
  std::vector<uint8_t> corner = ReadPixels(0, 0, 4, 4);
  EXPECT_EQ(corner[0], 0);
}

TEST_F(DrawerTest, HudBoxMarksTheProjectedPoint) {
  drawer.DrawHUDBox({0, 0, -5}, "box.png", {0, 0, 0}, {0, 0, 1}, "edge.png", 10, false);
  EXPECT_EQ(CheckGLError("box", false), static_cast<GLenum>(GL_NO_ERROR));
  std::vector<uint8_t> centre = ReadPixels(kWidth / 2 - 1, kHeight / 2 - 1, 2, 2);
  EXPECT_EQ(centre[2], 255);
}

}  // namespace
