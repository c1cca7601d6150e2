// The game view's camera helpers: the field of view's easing, the square viewport and the quaternions
// the scene passes build.
#include "render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "utils/pi.h"

namespace {

constexpr double kDegree = kPi / 180;
// The easing's limit per second and degree of visual/horizontal_FOV.
constexpr double kRate = 0.03490658503988659;

TEST(FieldOfViewEasing, MovesAtMostTheFramesStepAndLandsWithinIt) {
  const double step = 0.016 * kRate * 70;
  EXPECT_NEAR(step / kDegree, 2.24, 1e-9) << "70 degrees at 16 ms a frame";
  EXPECT_DOUBLE_EQ(EaseFieldOfView(10 * kDegree, 70 * kDegree, step), 10 * kDegree + step);
  EXPECT_DOUBLE_EQ(EaseFieldOfView(90 * kDegree, 70 * kDegree, step), 90 * kDegree - step);
  EXPECT_DOUBLE_EQ(EaseFieldOfView(69 * kDegree, 70 * kDegree, step), 70 * kDegree);
  EXPECT_DOUBLE_EQ(EaseFieldOfView(70 * kDegree, 70 * kDegree, 0), 70 * kDegree);

  // Zoom: from 70 to a third of it.
  double fov = 70 * kDegree;
  int frames = 0;
  while (fov != 70 * kDegree / 3 && frames < 100) {
    fov = EaseFieldOfView(fov, 70 * kDegree / 3, step);
    ++frames;
  }
  EXPECT_EQ(frames, 21);
  EXPECT_NEAR(fov / kDegree, 23.333333, 1e-5);
}

TEST(CentredSquare, IsTwoThirdsOfTheShorterSideInTheMiddle) {
  struct Case {
    int width, height;
    int x, y, size;
  };
  for (const Case& c : {Case{1000, 600, 300, 100, 400}, Case{600, 1000, 100, 300, 400},
                        Case{64, 64, 11, 11, 42}, Case{5, 4, 1, 1, 2}, Case{1, 1, 0, 0, 0}}) {
    const SquareViewport s = CentredSquare(c.width, c.height);
    EXPECT_EQ(s.x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(s.y, c.y) << c.width << "x" << c.height;
    EXPECT_EQ(s.size, c.size) << c.width << "x" << c.height;
  }
}

math3::Vec3<double> Rotate(const math3::Quaternion<double>& q, const math3::Vec3<double>& v) {
  return QuatToMatrix3(q) * v;
}

TEST(CameraQuaternions, AxisAngleAndProductTurnAboutTheGivenAxes) {
  math3::Quaternion<double> q;
  QuaternionFromAxisAngle(q, {0, 3, 0}, -kPi / 2);
  EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(q.y, -std::sqrt(0.5), 1e-15) << "the axis is normalised";
  const math3::Vec3<double> forward = Rotate(q, {0, 0, -1});
  EXPECT_NEAR(forward.x, 1, 1e-12) << "-90 degrees about up turns the view to the right";
  EXPECT_NEAR(forward.z, 0, 1e-12);

  // The turn on the right happens in the first rotation's own frame.
  math3::Quaternion<double> roll;
  QuaternionFromAxisAngle(roll, {0, 0, 1}, kPi / 2);
  const math3::Vec3<double> up = Rotate(QuaternionProduct(roll, q), {0, 1, 0});
  const math3::Vec3<double> expected = Rotate(roll, Rotate(q, {0, 1, 0}));
  EXPECT_NEAR(up.x, expected.x, 1e-12);
  EXPECT_NEAR(up.y, expected.y, 1e-12);
}

}  // namespace
