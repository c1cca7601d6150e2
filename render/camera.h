// Small camera helpers of the game view: quaternion construction, the field of view's easing and the
// square viewport.
#pragma once

#include "utils/quaternion.h"
#include "utils/vec.h"

// The rotation by angle (radians) about axis (any length).
void QuaternionFromAxisAngle(math3::Quaternion<double>& out, const math3::Vec3<double>& axis, double angle);
// a x b: b's rotation applied first, in a's frame.
math3::Quaternion<double> QuaternionProduct(const math3::Quaternion<double>& a,
                                            const math3::Quaternion<double>& b);

// One frame's step of the field of view towards target, at most max_step; within max_step it lands.
double EaseFieldOfView(double current, double target, double max_step);

// x, y, width, height of the centred square two thirds the size of the shorter side.
struct SquareViewport {
  int x, y, size;
};
SquareViewport CentredSquare(int width, int height);
