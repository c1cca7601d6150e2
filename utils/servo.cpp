#include "utils/servo.h"

void Servo::Integrate(float dt) {
  const double x = position.value, v = velocity.value, a = acceleration.value, j = jerk.value, t = dt;
  position.value = static_cast<float>(x + v * t + t * t * (j * t / 6 + a / 2));
  acceleration.value = static_cast<float>(a + j * t);
  velocity.value = static_cast<float>(v + a * t + j * t * t / 2);
}

void Servo::Update(float dt) {
  Integrate(dt);
  float& a = acceleration.value;
  if (a > acceleration.max) a = acceleration.max;
  if (a < acceleration.min) a = acceleration.min;

  const float x = position.value, v = velocity.value, T = lookahead, vg = velocity.goal;
  const float limit = vg > v ? acceleration.max : acceleration.min;
  // Where the servo would be after the lookahead, plus the distance covered while braking to the goal
  // velocity.
  const float predicted = x + T * v + T * T * a / 2 + ((vg + v) / 2) * ((vg - v) / limit);
  // A difference that is not a number counts as overshot.
  jerk.goal = (position.goal - predicted >= 0) ? jerk.max : jerk.min;
  jerk.value = jerk.goal;

  // The velocity reached when the acceleration is brought back to zero after the lookahead.
  const float base = v + T * a;
  if (base - a * a / (2 * jerk.min) >= velocity.max) jerk.value = jerk.min;
  if (base - a * a / (2 * jerk.max) <= velocity.min) jerk.value = jerk.max;
}
