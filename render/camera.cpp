/*
 * Pure calculations for the camera, without state or OpenGL calls.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>

// The axis must not have length 0: dividing by its length makes the result a unit quaternion.
void QuaternionFromAxisAngle(math3::Quaternion<double>& out, const math3::Vec3<double>& axis, double angle) {
  const double s = std::sin(angle / 2) / axis.Length();
  out = {std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s};
}

math3::Quaternion<double> QuaternionProduct(const math3::Quaternion<double>& a,
                                            const math3::Quaternion<double>& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// From 60 to 75 with a step of 5 the results are 65, 70 and 75, with no overshoot.
double EaseFieldOfView(double current, double target, double max_step) {
  if (current < target - max_step) return current + max_step;
  if (current > target + max_step) return current - max_step;
  return target;
}

SquareViewport CentredSquare(int width, int height) {
  // 1920 x 1080 gives a side of 720 at (600, 180).
  const int s = 2 * std::min(width, height) / 3;
  return {(width - s) / 2, (height - s) / 2, s};
}
