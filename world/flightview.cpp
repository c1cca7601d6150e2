/*
 * Steps a flying pose from controller and pointer input and blends a pose for drawing. Update
 * saves the current pose as previous, sets the wanted rates and speed, lets the actual ones
 * follow, then turns and moves the current pose. Interpolate mixes the two poses into visual,
 * which LoadViewMatrix loads. last_mouse links the steps: MouseMotion measures from it without
 * changing it, while Update and SyncMousePosition move it on.
 */
#include "world/flightview.h"

#include <algorithm>
#include <cmath>

#include "glhelper/gl/glmath.h"
#include "glhelper/window/baseglutils.h"
#include "settings/settings.h"
#include "world/controller.h"

namespace {

using Quat = math3::Quaternion<double>;
using Vec3d = math3::Vec3<double>;

// The Hamilton product: b's rotation applied in a's local frame.
Quat QuatProduct(const Quat& a, const Quat& b) {
  return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

Quat QuatNormalized(const Quat& q) {
  const double length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

// Moves value toward target by at most limit; a zero limit leaves it where it is.
void Approach(Vec3d& value, const Vec3d& target, double limit) {
  const Vec3d difference = target - value;
  const double distance = difference.Length();
  // The second test covers a zero limit at zero distance, which would otherwise divide 0 by 0.
  if (distance < limit || distance == 0) {
    value = target;
  } else {
    value += difference * (limit / distance);
  }
}

math3::Vec2<float> MousePosition(const math3::Vec2<float>& fallback) {
  const ContextWrapper* context = GetContextWrapper();
  if (!context) return fallback;
  return {static_cast<float>(context->mouse.x), static_cast<float>(context->mouse.y)};
}

}  // namespace

float SoftCube(float x) {
  // Keeps the sign of x. An input of 0.05 gives 0.000125 / 0.0075, about 0.017, while 1 gives
  // about 0.995.
  return x * x * x / (x * x + 0.005f);
}

void FlightView::SetPose(const math3::Quaternion<double>& orientation, const math3::Vec3<double>& position) {
  current = {orientation, position};
  previous = current;
  visual = current;
}

void FlightView::Update(bool steer, bool inertial, double dt, float speed_a, float speed_b) {
  Update(steer, inertial, dt, speed_a, speed_b, MouseMotion(), GlobController()->steering_source);
}

void FlightView::Update(bool steer, bool inertial, double dt, float speed_a, float speed_b,
                        math3::Vec2<float> mouse_motion, int steering_source) {
  previous = current;
  const double h = std::min(dt, 0.5);
  // Taken before the turn below, so velocity and forward_speed follow the orientation at the start
  // of the step.
  const Vec3d f(Forward());
  Controller* controller = GlobController();
  const float zoom = controller->GetZoom() ? 0.33333334f : 1.f;

  if (steer) {
    target_angular_velocity.x = -SoftCube(controller->GetPitch()) * turn_rate * zoom;
    target_angular_velocity.y = -SoftCube(controller->GetYaw()) * turn_rate * zoom;
    // Roll input adds to the wanted rate instead of setting it, and the damping below balances it:
    // with the default factors and short steps, an input held at 1 settles near 1 radian per
    // second.
    target_angular_velocity.z -= controller->GetRoll() * h * roll_acceleration;
    if (inertial) {
      speed_scale = std::max(speed_a, speed_b);
      target_speed = SignedResponseCurve(controller->GetThrottle(), 5) * speed_scale;
      target_speed = std::max(target_speed, -static_cast<double>(speed_b));
      Approach(velocity, f * target_speed, h * acceleration_limit);
    } else {
      speed_scale = 50;
      target_speed = SignedResponseCurve(controller->GetThrottle(), 7) * 50;
      velocity = f * target_speed;
    }
  }

  double& r = target_angular_velocity.z;
  // The damping takes the share roll_damping * h off the rate. Once that share reaches 1, as at h
  // = 0.5 with the default, the rate becomes 0 instead of changing sign.
  const double k = std::fabs(r) * roll_damping * h;
  r = r > k ? r - k : (r < -k ? r + k : 0);

  Approach(angular_velocity, target_angular_velocity, h * angular_acceleration_limit);

  Quat& q = current.orientation;
  if (input_mouse_mode.Get() != 0 && steering_source != 1) {
    // The pointer's motion turns the craft directly, smoothed over about a twentieth of a second.
    angular_velocity.x = 0;
    angular_velocity.y = 0;
    math3::Vec2<float> d = mouse_motion;
    if (input_mouse_reverse_x.Get()) d.x = -d.x;
    if (input_mouse_reverse_y.Get()) d.y = -d.y;
    const float turn = input_mouse_speed.Get() * -0.0005f * zoom;
    // At h = 0.01 a fifth of the new motion enters the average; from h = 0.05 upwards the motion
    // is taken unsmoothed.
    const float s = static_cast<float>(std::min(h * 20, 1.0));
    smoothed_mouse = d * s + smoothed_mouse * (1 - s);
    q = QuatNormalized(
        QuatProduct(q, {1, turn * smoothed_mouse.y, turn * smoothed_mouse.x, 0.5 * h * angular_velocity.z}));
  } else {
    // A small turn is the quaternion of 1 and half the angle about each axis, hence the 0.5;
    // normalizing restores unit length.
    const Vec3d w = angular_velocity * (0.5 * h);
    q = QuatNormalized(QuatProduct(q, {1, w.x, w.y, w.z}));
  }
  // Moves the reference point on, so the same motion is not counted again in the next step.
  last_mouse = MousePosition(last_mouse + mouse_motion);

  visual.orientation = q;
  current.position += velocity * h;
  visual.position = current.position;
  forward_speed = Dot(f, velocity);
}

void FlightView::Interpolate(double t) {
  visual.position = previous.position + (current.position - previous.position) * t;
  const Quat& a = previous.orientation;
  const Quat& b = current.orientation;
  // Blending part by part stays close to a true rotation blend because one step turns the view
  // only a little.
  visual.orientation = QuatNormalized(
      {a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
}

void FlightView::LoadViewMatrix() const {
  LoadInverseViewMatrix(visual);
}

math3::Vec3<float> FlightView::Forward() const {
  // The negated third column is where the rotation takes local -z.
  const math3::Matrix3<double> m = QuatToMatrix3(current.orientation);
  return {static_cast<float>(-m(0, 2)), static_cast<float>(-m(1, 2)), static_cast<float>(-m(2, 2))};
}

void FlightView::SyncMousePosition() {
  last_mouse = MousePosition(last_mouse);
}

math3::Vec2<float> FlightView::MouseMotion() const {
  return MousePosition(last_mouse) - last_mouse;
}
