// A scalar actuator that follows a goal under velocity, acceleration and jerk limits with bang-bang jerk.
#pragma once

class Servo {
 public:
  struct Quantity {
    float value = 0;
    float min = -1e20f;
    float max = 1e20f;
    float goal = 0;
  };

  Quantity position;
  // `goal` is the velocity wanted on arrival.
  Quantity velocity;
  // Its `goal` is carried but never read.
  Quantity acceleration;
  // `value` applies during the next step; `goal` is the jerk chosen towards the position goal before the
  // velocity guards.
  Quantity jerk;
  // Seconds ahead at which the servo predicts where it will be.
  float lookahead = 0.5f;

  // Advances the state by dt seconds at constant jerk.
  void Integrate(float dt);
  // Integrates, then picks the jerk for the next step.
  void Update(float dt);
};
