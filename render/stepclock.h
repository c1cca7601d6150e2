// The game's fixed-step clock: how many steps of 14285 microseconds a frame of dt seconds runs, the
// backlog it drops, and the weight between the last two steps at which the frame is drawn.
#pragma once

#include <cstdint>
#include <functional>

constexpr int64_t kStepMicroseconds = 14285;
// At most this many steps per frame; the rest of the backlog is dropped.
constexpr int kMaxStepsPerFrame = 4;
// The step length in seconds, as the steps receive it.
constexpr double kStepSeconds = 14285 * 0.000001;

struct StepClock {
  // Simulated time before the last step.
  int64_t prev_step_time = -1;
  // Simulated time the steps reached.
  int64_t sim_time = 0;
  // Time the simulation should have reached.
  int64_t target_time = 0;
  double interp_weight = 0;
};

// Advances target_time by dt seconds and runs step once per fixed step (sim_time already advanced);
// returns the number of steps. A dt that is negative, not a number or beyond the clock changes nothing.
int AdvanceStepClock(StepClock& clock, double dt, const std::function<void()>& step);
