// The player's flight model and camera pose: integrates the controller's outputs once per fixed step and
// interpolates the pose drawn between the last two steps.
#pragma once

#include "utils/pi.h"
#include "utils/pose.h"
#include "utils/quaternion.h"
#include "utils/vec.h"

// Nearly x for large inputs, flat around 0: small stick deflections turn gently.
float SoftCube(float x);

// Orientations rotate the view's local frame into the world; the view looks along local -z.
struct FlightView {
  // Previous, current and visual pose all become the given pose.
  void SetPose(const math3::Quaternion<double>& orientation, const math3::Vec3<double>& position);
  // One step of dt seconds (at most 0.5 count). steer applies the controller's turn and throttle;
  // inertial accelerates toward the throttle's speed (scaled by the larger of speed_a and speed_b, never
  // backwards faster than speed_b) instead of taking it at once.
  void Update(bool steer, bool inertial, double dt, float speed_a, float speed_b);
  // The same step with the pointer's motion and the controller's steering source given instead of read
  // (a replay's or a held one).
  void Update(bool steer, bool inertial, double dt, float speed_a, float speed_b,
              math3::Vec2<float> mouse_motion, int steering_source);
  // The visual pose at fraction t of the way from the previous pose to the current one.
  void Interpolate(double t);
  // Replaces the current GL matrix by the view from the visual pose.
  void LoadViewMatrix() const;
  // The view direction of the current orientation.
  math3::Vec3<float> Forward() const;
  // Takes the pointer's position as the start of the next relative mouse step.
  void SyncMousePosition();
  // The pointer's motion since the last step (or sync); none without a window.
  math3::Vec2<float> MouseMotion() const;

  math3::Pose<double> previous{{1, 0, 0, 0}, {0, 0, 2}};
  math3::Pose<double> current{{1, 0, 0, 0}, {0, 0, 2}};
  math3::Pose<double> visual{{1, 0, 0, 0}, {0, 0, 2}};
  math3::Vec3<double> velocity;
  // Radians per second about the local x, y and z axes.
  math3::Vec3<double> angular_velocity;
  math3::Vec3<double> target_angular_velocity;
  // Speed units per second per second.
  double acceleration_limit = 10.0;
  // Per second.
  double roll_acceleration = kPi;
  double roll_damping = kPi;
  // Radians per second per second.
  double angular_acceleration_limit = 4 * kPi;
  // Radians per second at full deflection: 80 degrees.
  double turn_rate = 1.3962634;
  math3::Vec2<float> last_mouse;
  math3::Vec2<float> smoothed_mouse;
  // Velocity along the view direction after the last update.
  double forward_speed = 0;
  // The signed speed the throttle asked for in the last update.
  double target_speed = 0;
  double speed_scale = 1.0;
};
