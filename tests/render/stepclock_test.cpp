// The fixed-step clock over frames of given lengths: steps run, backlog dropped, interpolation weight.
#include "render/stepclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Each case feeds its frames in order to one StepClock, so every row holds the state expected
// after that frame and builds on the rows before it. dt is in seconds and the clock's times are in
// microseconds: 0.016 becomes a target of 16000, which takes two steps of 14285 to reach.
struct Frame {
  double dt;
  int steps;
  // Before any step this is -1 while sim_time is 0, so the two differ even then; a zero first
  // frame gives the weight (0 + 1) / (0 + 1) = 1.
  int64_t prev_step_time;
  int64_t sim_time;
  int64_t target_time;
  double interp_weight;
};

struct ClockCase {
  const char* name;
  std::vector<Frame> frames;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class StepClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(StepClockTest, FramesRunTheirSteps) {
  StepClock clock;
  // Kept across frames, so a step skipped or repeated between two frames fails as well as one
  // within a frame.
  int64_t stepped_to = 0;
  for (const Frame& f : GetParam().frames) {
    int calls = 0;
    const int steps = AdvanceStepClock(clock, f.dt, [&] {
      ++calls;
      EXPECT_EQ(clock.sim_time, stepped_to + kStepMicroseconds) << "a step sees the advanced clock";
      stepped_to = clock.sim_time;
    });
    EXPECT_EQ(steps, f.steps) << f.dt;
    EXPECT_EQ(calls, f.steps) << f.dt;
    EXPECT_EQ(clock.prev_step_time, f.prev_step_time) << f.dt;
    EXPECT_EQ(clock.sim_time, f.sim_time) << f.dt;
    EXPECT_EQ(clock.target_time, f.target_time) << f.dt;
    EXPECT_NEAR(clock.interp_weight, f.interp_weight, 1e-12) << f.dt;
  }
}

// A frame of 1 s stops after 4 steps and pulls the target back to 57140, so the lost time is not
// caught up later. The override value has to become exactly 14285, since one microsecond more
// would call for a second step. With frames of 5 ms, the first steps to 14285, the second (10000)
// is still covered, and the third (15000) steps to 28570 with weight (15000 - 14285) / 14285.
INSTANTIATE_TEST_SUITE_P(
    Frames, StepClockTest,
    ::testing::Values(ClockCase{"FirstFrame", {{0.016, 2, 14285, 28570, 16000, (16000.0 - 14285) / 14285}}},
                      ClockCase{"SlowFrameDropsTheBacklog", {{1.0, 4, 42855, 57140, 57140, 1.0}}},
                      ClockCase{"ZeroKeepsTheWeight",
                                {{0.016, 2, 14285, 28570, 16000, (16000.0 - 14285) / 14285},
                                 {0.0, 0, 14285, 28570, 16000, (16000.0 - 14285) / 14285}}},
                      ClockCase{"ZeroOnTheFirstFrame", {{0.0, 0, -1, 0, 0, 1.0}}},
                      ClockCase{"NegativeChangesNothing",
                                {{0.016, 2, 14285, 28570, 16000, (16000.0 - 14285) / 14285},
                                 {-0.5, 0, 14285, 28570, 16000, (16000.0 - 14285) / 14285}}},
                      ClockCase{"NaNChangesNothing", {{kNaN, 0, -1, 0, 0, 0.0}}},
                      ClockCase{"InfinityChangesNothing", {{kInf, 0, -1, 0, 0, 0.0}}},
                      // override_dt 0.014285 as a float is a little above one step.
                      ClockCase{"OverrideDtIsOneStepAFrame",
                                {{static_cast<double>(0.014285f), 1, 0, 14285, 14285, 1.0},
                                 {static_cast<double>(0.014285f), 1, 14285, 28570, 28570, 1.0},
                                 {static_cast<double>(0.014285f), 1, 28570, 42855, 42855, 1.0}}},
                      ClockCase{"SmallFramesShareAStep",
                                {{0.005, 1, 0, 14285, 5000, 5000.0 / 14285},
                                 {0.005, 0, 0, 14285, 10000, 10000.0 / 14285},
                                 {0.005, 1, 14285, 28570, 15000, 715.0 / 14285}}}),
    [](const ::testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

}  // namespace
