// A free-flying camera steered with the keyboard and the mouse, for looking around a scene.
#pragma once

#include "glhelper/window/baseglutils.h"
#include "utils/quaternion.h"
#include "utils/vec.h"

// Integrates on every update event of its context: turns with rate inertia (or follows the pointer while
// the left button alone is held), thrusts along its view direction, brakes and scales its thrust
// exponentially. The creator sets every parameter.
class InteractiveFlightCamera : public UpdateEventReceiver {
 public:
  explicit InteractiveFlightCamera(ContextWrapper* context);

  // Frames longer than half a second count as half a second.
  void Update(double dt) override;
  // Loads the view matrix of the pose into the current GL matrix.
  void Apply();

  ContextWrapper* context;
  math3::Quaternion<double> orientation{1, 0, 0, 0};
  math3::Vec3<double> position;
  math3::Vec3<double> velocity;
  // Radians per second about the camera's own x, y and z axes.
  double pitch_rate = 0;
  double yaw_rate = 0;
  double roll_rate = 0;
  // Acceleration per unit of thrust scale.
  double thrust = 0;
  // Speed removed per second per unit of thrust scale.
  double brake = 0;
  // Change of a turn rate per second while a turn key is held.
  double turn_accel = 0;
  // Fraction of each turn rate removed per second.
  double turn_damping = 0;
  // Turn rate at full pointer deflection.
  double mouse_sensitivity = 0;
  // The thrust scale is speed_base to the power speed_exponent.
  double speed_exponent = 0;
  double speed_base = 0;
};
