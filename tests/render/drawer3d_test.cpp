// The game view's drawing calls as the objects use them.
#include "render/drawer3d.h"

#include <gtest/gtest.h>

#include "glhelper/gl/glerror.h"
#include "tests/render/drawer_camera.h"
#include "tests/world/draw_fixture.h"

namespace {

// The frustum is 90 degrees wide on an identity model-view, so world and eye space coincide: near
// plane z = -1, far plane z = -100, sides at |x| = -z and |y| = -z.
class Drawer3dTest : public testsupport::DisplayTest {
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

TEST_F(Drawer3dTest, SphereInFrustumRejectsOnlySpheresWhollyOutside) {
  worldtest::PlanesFromGL(drawer);
  struct Case {
    math3::Vec3<double> centre;
    float radius;
    bool inside;
  };
  // At z = -10 the right plane is x = 10, so a centre at 11.5 lies 1.5 / sqrt(2), about 1.06,
  // outside it and radius 2 still reaches in.
  for (const Case& c :
       {Case{{0, 0, -10}, 1, true}, Case{{0, 0, 10}, 1, false}, Case{{0, 0, 1}, 1.5f, false},
        Case{{0, 0, 1}, 2.5f, true}, Case{{30, 0, -10}, 1, false}, Case{{11.5, 0, -10}, 2, true},
        Case{{0, 0, -200}, 50, false}, Case{{0, 0, -200}, 120, true}}) {
    EXPECT_EQ(drawer.SphereInFrustum(math3::Vec3<float>(c.centre), c.radius), c.inside)
        << c.centre.x << " " << c.centre.z << " r " << c.radius;
  }
}

}  // namespace
