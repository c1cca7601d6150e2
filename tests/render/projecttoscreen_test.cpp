// Projecting HUD marker positions to the screen, with points off the screen and behind the camera
// slid onto the border.
#include "render/projecttoscreen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Looks down -z: X = x, Y = y, Z = W = -z.
constexpr double kView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -1, 0};

TEST(ProjectToScreen, PointsLandInsideTheBorder) {
  // A screen of 800 x 600 with a border of 20 and 30: normalised half-extents 0.95 and 0.9.
  struct Case {
    const char* name;
    math3::Vec3<double> p;
    double x, y;
    bool off_screen;
    double angle;
  } cases[] = {
      {"on the axis", {0, 0, -5}, 400, 300, false, 0},
      {"on the screen", {1, 0.5, -2}, 600, 225, false, std::atan2(std::sqrt(1.25), 2)},
      {"right of it", {4, 1, -2}, 780, 228.75, true, std::atan2(std::sqrt(17.0), 2)},
      {"past a corner", {4, 4, -2}, 760, 30, true, std::atan2(std::sqrt(32.0), 2)},
      {"left and below", {-1, -3, -1}, 280, 570, true, std::atan2(std::sqrt(10.0), 1)},
      {"behind, up and right", {2, 1, 5}, 780, 157.5, true, std::atan2(std::sqrt(5.0), -5)},
      {"behind, below", {0, -1, 3}, 400, 570, true, std::atan2(1.0, -3)},
      {"beside the eye", {1, 0, 0}, 780, 300, true, std::atan2(1.0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool off_screen = !c.off_screen;
    double angle = -1;
    const math3::Vec2<double> s = ProjectToScreen(kView, c.p, {800, 600}, {20, 30}, &off_screen, &angle);
    EXPECT_NEAR(s.x, c.x, 1e-9);
    EXPECT_NEAR(s.y, c.y, 1e-9);
    EXPECT_EQ(off_screen, c.off_screen);
    EXPECT_NEAR(angle, c.angle, 1e-12);
  }
}

}  // namespace
