/*
 * Advances a camera by one time step per Update: input changes the turn rates and velocity,
 * damping and braking reduce them, and the results are integrated into position and orientation.
 * Thrust follows the orientation from before this step's turn, while position moves by the
 * velocity just computed. Apply loads the resulting pose for drawing.
 */
#include "glhelper/window/flightcamera.h"

#include <algorithm>
#include <cmath>

#include "glhelper/gl/glmath.h"
#include "glhelper/window/glfw27.h"

namespace {

constexpr double kLongestStep = 0.5;

// Removes the fraction b of the rate; a step with b of 1 or more stops it.
void Damp(double& rate, double b) {
  const double c = std::fabs(rate) * b;
  if (rate > c) {
    rate -= c;
  } else if (rate < -c) {
    rate += c;
  } else {
    rate = 0;
  }
}

bool Down(int key) {
  return glfw27::GetKey(key);
}

}  // namespace

InteractiveFlightCamera::InteractiveFlightCamera(ContextWrapper* ctx)
    : UpdateEventReceiver(ctx), context(ctx) {}

void InteractiveFlightCamera::Update(double dt) {
  using namespace glfw27;
  dt = std::min(dt, kLongestStep);

  if (context->mouse.buttons == 1) {
    // The shorter side scales both axes: at 800 by 600, a pointer at x 700 gives a yaw rate of
    // -0.5 * mouse_sensitivity before damping.
    const double s = std::min(context->width, context->height);
    pitch_rate = -mouse_sensitivity * (context->mouse.y - context->height / 2.0) / s;
    yaw_rate = -mouse_sensitivity * (context->mouse.x - context->width / 2.0) / s;
  } else {
    if (Down(kKeyUp)) {
      pitch_rate -= dt * turn_accel;
    } else if (Down(kKeyDown)) {
      pitch_rate += dt * turn_accel;
    }
    if (Down(kKeyLeft)) {
      yaw_rate += dt * turn_accel;
    } else if (Down(kKeyRight)) {
      yaw_rate -= dt * turn_accel;
    }
  }

  if (Down(kKeyEnd) || Down(kKeyKp1) || context->IsPressed('D')) {
    roll_rate += dt * turn_accel;
  } else if (Down(kKeyPageDown) || Down(kKeyKp3) || context->IsPressed('F')) {
    roll_rate -= dt * turn_accel;
  }

  const double damping = dt * turn_damping;
  Damp(pitch_rate, damping);
  Damp(yaw_rate, damping);
  Damp(roll_rate, damping);

  // The camera's z axis: positive thrust pushes along -z, where it looks.
  const double scale = std::pow(speed_base, speed_exponent);
  const double m = -thrust * scale * dt;
  // The third column of the quaternion's rotation matrix, which is the camera's z axis only while
  // the orientation has unit length.
  const double w = orientation.w, x = orientation.x, y = orientation.y, z = orientation.z;
  const math3::Vec3<double> push(2 * (x * z + w * y) * m, 2 * (y * z - w * x) * m,
                                 (w * w - x * x - y * y + z * z) * m);
  if (Down(kKeyKpAdd) || context->IsPressed('A')) velocity += push;
  if (Down(kKeyKpSubtract) || context->IsPressed('S')) velocity -= push;

  if (Down(kKeyKpMultiply)) speed_exponent += dt;
  if (Down(kKeyKpDivide)) speed_exponent -= dt;

  if (Down(' ')) {
    // The scale is computed again because the exponent keys above may just have changed it.
    const double b = brake * std::pow(speed_base, speed_exponent) * dt;
    if (b >= 0) {
      const double v = velocity.Length();
      // Also catches zero speed, which would otherwise be divided by below. Speed 10 with b 2
      // scales the velocity by 0.8, keeping its direction.
      if (b + 1e-20 > v) {
        velocity = {};
      } else {
        velocity *= (v - b) / v;
      }
    }
  }

  if (Down(kKeyF10)) {
    speed_exponent = 0;
    velocity = {};
    pitch_rate = yaw_rate = roll_rate = 0;
  }

  position += velocity * dt;
  // orientation += orientation * (0, p, y, r): the rates turn about the camera's own axes.
  const double p = pitch_rate * dt / 2, q = yaw_rate * dt / 2, r = roll_rate * dt / 2;
  math3::Quaternion<double> turned(w - x * p - y * q - z * r, x + w * p + y * r - z * q,
                                   y + w * q - x * r + z * p, z + w * r + x * q - y * p);
  // The first-order turn lengthens the quaternion by sqrt(1 + p*p + q*q + r*r); without rescaling,
  // the error would grow each step and distort the thrust axis.
  const double length =
      std::sqrt(turned.w * turned.w + turned.x * turned.x + turned.y * turned.y + turned.z * turned.z);
  orientation = {turned.w / length, turned.x / length, turned.y / length, turned.z / length};
}

void InteractiveFlightCamera::Apply() {
  LoadInverseViewMatrix({orientation, position});
}
