/*
 * Tests a Servo that steers position, velocity and acceleration towards a goal by switching jerk
 * between its limits. One group checks the closed-form step of Integrate, another the jerk Update
 * picks for a frozen state, and a last one runs whole moves and checks each step. The hand-made
 * states are written straight into the value and goal fields before the call, and the results are
 * read back from the same fields. The expected choices depend on the default lookahead that the
 * fresh-state test pins down.
 */
#include "utils/servo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Filled by position in the tables below, so the fields must stay as min, max pairs in the order
// velocity, acceleration, jerk.
struct Limits {
  float vmin, vmax, amin, amax, jmin, jmax;
};

// Position limits, lookahead, goals and state keep their defaults; callers set the goals and start
// values afterwards.
Servo Make(const Limits& l) {
  Servo s;
  s.velocity.min = l.vmin;
  s.velocity.max = l.vmax;
  s.acceleration.min = l.amin;
  s.acceleration.max = l.amax;
  s.jerk.min = l.jmin;
  s.jerk.max = l.jmax;
  return s;
}

TEST(Servo, FreshState) {
  const Servo s;
  for (const Servo::Quantity* q : {&s.position, &s.velocity, &s.acceleration, &s.jerk}) {
    EXPECT_EQ(q->value, 0.f);
    EXPECT_EQ(q->min, -1e20f);
    EXPECT_EQ(q->max, 1e20f);
    EXPECT_EQ(q->goal, 0.f);
  }
  EXPECT_EQ(s.lookahead, 0.5f);
}

// Expected values follow from constant jerk: x1 = x + v*dt + a*dt^2/2 + j*dt^3/6. For 1, 2, 3, 6
// and dt 1 that is 1 + 2 + 1.5 + 1 = 5.5, with v1 = 2 + 3 + 3 = 8 and a1 = 3 + 6 = 9.
struct IntegrateCase {
  float x, v, a, j, dt;
  float x1, v1, a1;
};

TEST(Servo, IntegrateAtConstantJerk) {
  const std::vector<IntegrateCase> cases = {
      {1, 2, 3, 6, 1, 5.5f, 8, 9},
      {1, 2, 3, 6, 0.5f, 2.5f, 4.25f, 6},
      {1, 2, 3, 6, 0, 1, 2, 3},
      {0, 0, 0, -1, 2, -4.f / 3, -2, -2},
  };
  for (const auto& c : cases) {
    Servo s;
    s.position.value = c.x;
    s.velocity.value = c.v;
    s.acceleration.value = c.a;
    s.jerk.value = c.j;
    s.Integrate(c.dt);
    EXPECT_FLOAT_EQ(s.position.value, c.x1) << "dt " << c.dt;
    EXPECT_FLOAT_EQ(s.velocity.value, c.v1) << "dt " << c.dt;
    EXPECT_FLOAT_EQ(s.acceleration.value, c.a1) << "dt " << c.dt;
    EXPECT_EQ(s.jerk.value, c.j);
  }
}

struct ChoiceCase {
  const char* name;
  Limits limits;
  float x, v, a, goal, vgoal;
  // jerk_goal is the choice made from the goal alone; jerk_value is what remains after the
  // velocity guards, so the two differ just in the guard cases.
  float a_after, jerk_goal, jerk_value;
};

const Limits kUnit = {-2, 2, -1, 1, -1, 1};

// Steps of 0 leave the state as it is, so each case shows one choice.
const std::vector<ChoiceCase> kChoices = {
    {"at_goal_counts_as_ahead",
     {-1e20f, 1e20f, -1e20f, 1e20f, -1e20f, 1e20f},
     0,
     0,
     0,
     0,
     0,
     0,
     1e20f,
     1e20f},
    {"behind_goal", kUnit, 0, 0, 0, 10, 0, 0, 1, 1},
    {"beyond_goal", kUnit, 0, 0, 0, -10, 0, 0, -1, -1},
    // Predicted: 1 from the velocity over the lookahead plus 2 while braking from 2 to 0.
    {"braking_distance_short", {-3, 3, -1, 1, -1, 1}, 0, 2, 0, 2.5f, 0, 0, -1, -1},
    {"braking_distance_enough", {-3, 3, -1, 1, -1, 1}, 0, 2, 0, 3.5f, 0, 0, 1, 1},
    {"arrival_velocity_shortens_braking", {-3, 3, -1, 1, -1, 1}, 0, 2, 0, 2.5f, 1, 0, 1, 1},
    {"zero_braking_limit_is_not_a_number", {-3, 3, 0, 1, -1, 1}, 0, 0, 0, 10, 0, 0, -1, -1},
    {"acceleration_clamped_high", {-100, 100, -1, 1, -1, 1}, 0, 0, 3, 1000, 0, 1, 1, 1},
    {"acceleration_clamped_low", {-100, 100, -1, 1, -1, 1}, 0, 0, -3, -1000, 0, -1, -1, -1},
    {"guard_at_velocity_max", kUnit, 0, 1.9f, 0.5f, 100, 0, 0.5f, 1, -1},
    {"guard_at_velocity_min", kUnit, 0, -1.9f, -0.5f, -100, 0, -0.5f, -1, 1},
    {"second_guard_wins", {0, 0, -1, 1, -1, 1}, 0, 0, 0, -100, 0, 0, -1, 1},
};

// A tie between predicted position and goal selects the maximum jerk. With a braking limit of 0
// and no velocity the prediction is 0/0, and since comparisons with NaN are false the minimum is
// selected. In second_guard_wins both velocity limits are 0, so both guards apply and the one for
// the minimum has the last word: +1.
TEST(Servo, UpdateChoosesTheJerk) {
  for (const auto& c : kChoices) {
    SCOPED_TRACE(c.name);
    Servo s = Make(c.limits);
    s.position.value = c.x;
    s.velocity.value = c.v;
    s.acceleration.value = c.a;
    s.position.goal = c.goal;
    s.velocity.goal = c.vgoal;
    s.Update(0);
    EXPECT_EQ(s.position.value, c.x);
    EXPECT_EQ(s.velocity.value, c.v);
    // The clamp to the acceleration limits acts even in a step of 0: a start value of 3 comes back
    // as 1.
    EXPECT_EQ(s.acceleration.value, c.a_after);
    EXPECT_EQ(s.jerk.goal, c.jerk_goal);
    EXPECT_EQ(s.jerk.value, c.jerk_value);
  }
}

struct Trajectory {
  const char* name;
  Limits limits;
  float goal, dt;
  int steps;
  float band;    // largest distance from the goal once it has been reached
  bool settles;  // ends at rest near the goal
};

void PrintTo(const Trajectory& t, std::ostream* os) {
  *os << t.name;
}

class ServoTrajectory : public ::testing::TestWithParam<Trajectory> {};

// Follows a whole move from rest and checks every step against the limits.
TEST_P(ServoTrajectory, StaysWithinItsLimits) {
  const Trajectory& t = GetParam();
  const Limits& l = t.limits;
  Servo s = Make(l);
  s.position.goal = t.goal;
  // The velocity guards look ahead, so one step's change may pass the limit.
  const float vslack = std::max(-l.amin, l.amax) * t.dt;
  const float jmax = std::max(-l.jmin, l.jmax);
  const float amax = std::max(-l.amin, l.amax);
  const float dir = t.goal > 0 ? 1.f : -1.f;

  // Index of the first step within 1% of the goal, or -1 until then. It splits the run into an
  // approach, which must not turn back, and the time after, which must stay within the band.
  int reached = -1;
  float far = 0;
  float tailFar = 0;
  bool tailMin = false, tailMax = false;
  for (int i = 0; i < t.steps; ++i) {
    const Servo before = s;
    s.Update(t.dt);
    SCOPED_TRACE(i);
    ASSERT_GE(s.acceleration.value, l.amin);
    ASSERT_LE(s.acceleration.value, l.amax);
    ASSERT_GE(s.velocity.value, l.vmin - vslack);
    ASSERT_LE(s.velocity.value, l.vmax + vslack);
    ASSERT_TRUE(s.jerk.value == l.jmin || s.jerk.value == l.jmax) << s.jerk.value;
    ASSERT_TRUE(s.jerk.goal == l.jmin || s.jerk.goal == l.jmax) << s.jerk.goal;
    // Smooth motion: each step changes the state by no more than the limits allow.
    ASSERT_LE(std::fabs(s.acceleration.value - before.acceleration.value), jmax * t.dt * 1.0001f);
    // At constant jerk the velocity changes by a*dt + j*dt^2/2. With unit limits and dt 0.01 the
    // bound is (1 + 0.005) * 0.01 = 0.01005; the factor 1.0001 leaves room for float rounding.
    ASSERT_LE(std::fabs(s.velocity.value - before.velocity.value), (amax + jmax * t.dt / 2) * t.dt * 1.0001f);

    const float off = s.position.value - t.goal;
    if (reached < 0) {
      // Rises towards the goal without turning back.
      ASSERT_GE((s.position.value - before.position.value) * dir, 0.f);
      // The threshold scales with the goal, 0.1 for a goal of 10, so a goal of 0 could never count
      // as reached.
      if (std::fabs(off) < 0.01f * std::fabs(t.goal)) reached = i;
    } else {
      far = std::max(far, std::fabs(off));
    }
    // Only the last quarter of the run, from step 4500 of 6000, tells lasting swings from the
    // first overshoot.
    if (i >= t.steps * 3 / 4) {
      tailFar = std::max(tailFar, std::fabs(off));
      tailMin |= s.jerk.value == l.jmin;
      tailMax |= s.jerk.value == l.jmax;
    }
  }
  ASSERT_GE(reached, 0) << "never reached the goal";
  EXPECT_LE(far, t.band);
  if (t.settles) {
    EXPECT_NEAR(s.position.value, t.goal, 0.05f);
    EXPECT_NEAR(s.velocity.value, 0, 0.05f);
  } else {
    // Bang-bang with these limits keeps swinging about the goal.
    EXPECT_GT(tailFar, 0.5f);
    EXPECT_TRUE(tailMin && tailMax);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, ServoTrajectory,
    ::testing::Values(Trajectory{"unit_limits_swing", {-2, 2, -1, 1, -1, 1}, 10, 0.01f, 6000, 2.5f, false},
                      Trajectory{"asymmetric_down", {-1, 3, -0.5f, 2, -2, 4}, -5, 0.02f, 3000, 0.1f, true},
                      Trajectory{"game_step", {-4, 4, -3, 3, -10, 10}, 20, 0.014285f, 5000, 0.25f, true},
                      Trajectory{"stiff_jerk", {-1, 1, -2, 2, -50, 50}, 3, 0.01f, 3000, 0.05f, true}),
    [](const ::testing::TestParamInfo<Trajectory>& p) { return std::string(p.param.name); });

}  // namespace
