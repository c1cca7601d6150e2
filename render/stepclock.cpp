/*
 * Turns a frame time into whole fixed steps, calls step for each and sets the weight for drawing
 * between the last two.
 */
#include "render/stepclock.h"

int AdvanceStepClock(StepClock& clock, double dt, const std::function<void()>& step) {
  if (!(dt >= 0)) return 0;
  const double target = dt * 1000000 + static_cast<double>(clock.target_time);
  // Beyond the 64-bit clock (an infinite frame time) the conversion would be undefined.
  if (!(target < 9.2e18)) return 0;
  clock.target_time = static_cast<int64_t>(target);
  int steps = 0;
  while (clock.sim_time < clock.target_time && steps < kMaxStepsPerFrame) {
    clock.prev_step_time = clock.sim_time;
    clock.sim_time += kStepMicroseconds;
    ++steps;
    step();
  }
  // From zero with a target of 100000 us, four steps reach 57140, the other 42860 is dropped and
  // the weight becomes 1.
  if (clock.sim_time < clock.target_time) clock.target_time = clock.sim_time;
  clock.interp_weight = static_cast<double>(clock.target_time - clock.prev_step_time) /
                        static_cast<double>(clock.sim_time - clock.prev_step_time);
  return steps;
}
