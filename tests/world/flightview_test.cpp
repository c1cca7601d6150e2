/*
 * Steps a FlightView through time and compares its poses, speeds and turn rates with values worked
 * out by hand. The view takes its steering from the shared controller and its direct turning from
 * the pointer position, so a test writes those first and then calls Update. Update keeps the old
 * pose as previous and advances current; Interpolate blends the two into visual, the pose that
 * LoadViewMatrix turns into a GL matrix. Speed and angular velocity carry over between steps,
 * which is why table-driven tests build a fresh view for each case.
 */
#include "world/flightview.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/display_harness.h"
#include "tests/world/controller_fixture.h"
#include "utils/pi.h"
#include "world/controller.h"

namespace flightview_test {

using Quatd = math3::Quaternion<double>;
using Vec3d = math3::Vec3<double>;
constexpr double kTol = 1e-6;

// Compares component by component, so q and -q count as different although they describe the same
// rotation. Expected quaternions must have the sign the view produces.
static void ExpectPose(const math3::Pose<double>& pose, const Quatd& q, const Vec3d& p, const char* what) {
  EXPECT_NEAR(pose.orientation.w, q.w, kTol) << what;
  EXPECT_NEAR(pose.orientation.x, q.x, kTol) << what;
  EXPECT_NEAR(pose.orientation.y, q.y, kTol) << what;
  EXPECT_NEAR(pose.orientation.z, q.z, kTol) << what;
  EXPECT_NEAR(pose.position.x, p.x, kTol) << what;
  EXPECT_NEAR(pose.position.y, p.y, kTol) << what;
  EXPECT_NEAR(pose.position.z, p.z, kTol) << what;
}

// The flight view reads the program-wide controller; each test sets its outputs and puts them back.
class FlightViewTest : public worldtest::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    controller = GlobController();
    Steer(0, 0, 0, 0, 1);
  }
  // The controller outlives the test, so its outputs go back to zero and the source to 0. Steer
  // does not cover the zoom, which needs its own reset.
  void TearDown() override {
    Steer(0, 0, 0, 0, 0);
    controller->state.zoom = 0;
    InputTest::TearDown();
  }

  // Source 0 lets the mouse steer; with 1 the yaw and pitch given here set the turn rates.
  void Steer(float yaw, float pitch, float roll, float throttle, int source) {
    controller->state.yaw = yaw;
    controller->state.pitch = pitch;
    controller->state.roll = roll;
    controller->state.throttle = throttle;
    controller->steering_source = source;
  }

  Controller* controller = nullptr;
  FlightView view;
};

TEST_F(FlightViewTest, StartsAtRestLookingDownTheZAxis) {
  ExpectPose(view.current, {1, 0, 0, 0}, {0, 0, 2}, "current");
  ExpectPose(view.visual, {1, 0, 0, 0}, {0, 0, 2}, "visual");
  const math3::Vec3<float> f = view.Forward();
  EXPECT_EQ(f.x, 0);
  EXPECT_EQ(f.y, 0);
  EXPECT_EQ(f.z, -1);

  // Quaternions are given as w, x, y, z. The square root of 0.5 is both the cosine and the sine of
  // 45 degrees, half of the 90 degree turn about y.
  const double s = std::sqrt(0.5);
  view.SetPose({s, 0, s, 0}, {1, 2, 3});
  ExpectPose(view.previous, {s, 0, s, 0}, {1, 2, 3}, "previous");
  ExpectPose(view.visual, {s, 0, s, 0}, {1, 2, 3}, "visual");
  // A quarter turn about y to the left.
  EXPECT_NEAR(view.Forward().x, -1, 1e-6);
  EXPECT_NEAR(view.Forward().z, 0, 1e-6);
}

TEST_F(FlightViewTest, AStepLongerThanHalfASecondCountsAsHalf) {
  for (double dt : {0.5, 2.0, 100.0}) {
    FlightView v;
    // One unit per second along -z. With the first argument of Update false this speed is kept,
    // although a throttle of 0 would otherwise ask for rest. Half a second then takes z from 2 to
    // 1.5, whichever dt is passed.
    v.velocity = {0, 0, -1};
    v.Update(false, true, dt, 30, 10);
    ExpectPose(v.current, {1, 0, 0, 0}, {0, 0, 1.5}, "after the step");
    ExpectPose(v.previous, {1, 0, 0, 0}, {0, 0, 2}, "before the step");
    EXPECT_NEAR(v.forward_speed, 1, kTol);
  }
}

TEST_F(FlightViewTest, AStepOfNoTimeChangesNothing) {
  Steer(0.5f, 0.5f, 0, 0, 1);
  view.Update(true, true, 0, 30, 10);
  view.Update(true, false, 0, 30, 10);
  ExpectPose(view.current, {1, 0, 0, 0}, {0, 0, 2}, "after two empty steps");
  EXPECT_EQ(view.velocity, Vec3d());
  EXPECT_EQ(view.angular_velocity, Vec3d());
}

// With inertia the scale is the larger of the two speeds, and the target is held between -speed_b
// and speed_a. Full reverse with 30 and 10 therefore gives -10, not -30. The throttle acts
// exponentially: 0.5 asks for 30 * 11.18 / 147.41, about 2.28, and without inertia -0.5 asks for
// about -1.47 out of 50.
struct SpeedCase {
  float throttle;
  bool inertial;
  float speed_a, speed_b;
  double target;
  double scale;
};

TEST_F(FlightViewTest, TheThrottleAsksForASpeedWithinTheLimits) {
  const std::vector<SpeedCase> cases = {
      {1, true, 30, 10, 30, 30},
      {-1, true, 30, 10, -10, 30},
      {-1, true, 10, 30, -30, 30},
      {0.5f, true, 30, 10, 30 * (std::exp(2.5) - 1) / (std::exp(5.0) - 1), 30},
      {0, true, 30, 10, 0, 30},
      {1, false, 30, 10, 50, 50},
      {-0.5f, false, 30, 10, -50 * (std::exp(3.5) - 1) / (std::exp(7.0) - 1), 50},
  };
  for (const SpeedCase& c : cases) {
    FlightView v;
    Steer(0, 0, 0, c.throttle, 1);
    v.Update(true, c.inertial, 0.1, c.speed_a, c.speed_b);
    EXPECT_NEAR(v.target_speed, c.target, 1e-5) << c.throttle;
    EXPECT_EQ(v.speed_scale, c.scale) << c.throttle;
    // With inertia the speed changes by at most 10 per second; without, it is there at once.
    const double first = c.inertial ? std::max(-1.0, std::min(1.0, c.target)) : c.target;
    EXPECT_NEAR(v.forward_speed, first, 1e-5) << c.throttle;
    // Forward is -z at the starting orientation, so a positive speed is a negative z velocity.
    EXPECT_NEAR(v.velocity.z, -first, 1e-5) << c.throttle;
    // Four more seconds at 10 per second allow a change of 40, enough to reach the largest
    // inertial target of 30.
    for (int i = 0; i < 40; ++i) v.Update(true, c.inertial, 0.1, c.speed_a, c.speed_b);
    EXPECT_NEAR(v.forward_speed, c.target, 1e-5) << c.throttle;
  }
}

TEST_F(FlightViewTest, TurnRatesEaseInUpToEightyDegreesPerSecond) {
  // 1.3962634 is 80 degrees in radians, which makes the full rate about 1.389.
  const double full = 1.3962634 / 1.005;  // SoftCube(1) of the turn rate
  // The most a turn rate may change in one step of 0.1, about 1.257. A full deflection therefore
  // needs two steps, while the zoomed rate of 0.463 is reached in the first. The limit applies to
  // the length of the change, so with both axes pushed each gets 1.257 * 0.707, about 0.889.
  const double limit = 0.1 * 4 * kPi;
  struct Case {
    const char* name;
    float yaw, pitch;
    int zoom;
    Vec3d first, second;
  } cases[] = {
      {"yaw", 1, 0, 0, {0, -limit, 0}, {0, -full, 0}},
      {"pitch", 0, -1, 0, {limit, 0, 0}, {full, 0, 0}},
      {"zoomed yaw", 1, 0, 1, {0, -full / 3, 0}, {0, -full / 3, 0}},
      {"both", 1, 1, 0, {-limit * std::sqrt(0.5), -limit * std::sqrt(0.5), 0}, {-full, -full, 0}},
  };
  for (const auto& c : cases) {
    FlightView v;
    Steer(c.yaw, c.pitch, 0, 0, 1);
    controller->state.zoom = c.zoom;
    v.Update(true, true, 0.1, 30, 10);
    EXPECT_NEAR(v.angular_velocity.x, c.first.x, 1e-5) << c.name;
    EXPECT_NEAR(v.angular_velocity.y, c.first.y, 1e-5) << c.name;
    v.Update(true, true, 0.1, 30, 10);
    EXPECT_NEAR(v.angular_velocity.x, c.second.x, 1e-5) << c.name;
    EXPECT_NEAR(v.angular_velocity.y, c.second.y, 1e-5) << c.name;
  }
  // Yawing right turns the view direction toward +x.
  FlightView v;
  Steer(1, 0, 0, 0, 1);
  controller->state.zoom = 0;
  v.Update(true, true, 0.1, 30, 10);
  EXPECT_GT(v.Forward().x, 0);
  // The step adds half of dt times the turn rate to the quaternion and normalises it: 0.0628
  // divided by the length 1.002 gives 0.0627, negative for a turn to the right.
  EXPECT_NEAR(v.current.orientation.y, -0.5 * 0.1 * limit / std::sqrt(1 + std::pow(0.05 * limit, 2)), kTol);
}

TEST_F(FlightViewTest, RollAcceleratesAndDecaysWhenReleased) {
  Steer(0, 0, 2, 0, 1);
  view.Update(true, true, 0.1, 30, 10);
  // Roll output 2 over 0.1 gives -0.628; damping in the same step multiplies it by 1 - 0.314 and
  // leaves -0.431. That is below the limit on the change per step, so the actual rate equals the
  // target at once.
  const double pushed = -2 * 0.1 * kPi;
  const double after_damping = pushed * (1 - kPi * 0.1);
  EXPECT_NEAR(view.target_angular_velocity.z, after_damping, kTol);
  EXPECT_NEAR(view.angular_velocity.z, after_damping, kTol);
  Steer(0, 0, 0, 0, 1);
  view.Update(true, true, 0.1, 30, 10);
  EXPECT_NEAR(view.target_angular_velocity.z, after_damping * (1 - kPi * 0.1), kTol);
  view.Update(true, true, 0.5, 30, 10);
  // For a step of 0.5 the damping factor would be 1 - 1.571, below zero. It is held at zero, so
  // the roll stops exactly instead of reversing.
  EXPECT_EQ(view.target_angular_velocity.z, 0);
}

// qx and qy are the x and y parts beside w = 1. Ten pixels at speed 1 turn by 0.01 radians, and a
// quaternion holds half the angle, hence 0.005. In the smoothed case a step of 0.01 takes only
// 0.01 / 0.05, a fifth of the movement, which gives 0.001.
struct MouseCase {
  const char* name;
  int dx, dy;
  int reverse_x, reverse_y, zoom;
  float speed;
  double dt;
  double qx, qy;  // before normalising
};

TEST_F(FlightViewTest, TheMouseTurnsDirectlyInRelativeMode) {
  const float third = 0.33333334f;
  const std::vector<MouseCase> cases = {
      {"right", 10, 0, 0, 0, 0, 1, 0.1, 0, -0.005},
      {"down", 0, 10, 0, 0, 0, 1, 0.1, -0.005, 0},
      {"reversed", 10, 10, 1, 1, 0, 1, 0.1, 0.005, 0.005},
      {"zoomed", 10, 0, 0, 0, 1, 1, 0.1, 0, -0.005 * third},
      {"faster", 10, 0, 0, 0, 0, 3, 0.1, 0, -0.015},
      {"speed 0", 10, 10, 0, 0, 0, 0, 0.1, 0, 0},
      {"smoothed", 10, 0, 0, 0, 0, 1, 0.01, 0, -0.001},
  };
  for (const MouseCase& c : cases) {
    Set(input_mouse_reverse_x, c.reverse_x);
    Set(input_mouse_reverse_y, c.reverse_y);
    Set(input_mouse_speed, c.speed);
    // The stick's outputs take no part while the mouse steers.
    Steer(1, 1, 0, 0, 0);
    controller->state.zoom = c.zoom;
    FlightView v;
    ctx->mouse.x = 100;
    ctx->mouse.y = 100;
    // Makes the present pointer position the starting point, so that only the offset added below
    // counts as movement.
    v.SyncMousePosition();
    ctx->mouse.x += c.dx;
    ctx->mouse.y += c.dy;
    v.Update(true, true, c.dt, 30, 10);
    const double n = std::sqrt(1 + c.qx * c.qx + c.qy * c.qy);
    EXPECT_NEAR(v.current.orientation.x, c.qx / n, 1e-6) << c.name;
    EXPECT_NEAR(v.current.orientation.y, c.qy / n, 1e-6) << c.name;
    EXPECT_NEAR(v.current.orientation.z, 0, 1e-9) << c.name;
    // The mouse turns the orientation itself and leaves no turn rate behind that would carry on
    // after it stops.
    EXPECT_EQ(v.angular_velocity.x, 0) << c.name;
    EXPECT_EQ(v.angular_velocity.y, 0) << c.name;
    EXPECT_EQ(v.last_mouse.x, static_cast<float>(ctx->mouse.x)) << c.name;
    // A resting pointer turns no further once a step of a twentieth of a second has cleared the smoothing.
    const Quatd before = v.current.orientation;
    v.Update(true, true, 0.1, 30, 10);
    v.Update(true, true, 0.1, 30, 10);
    EXPECT_NEAR(v.current.orientation.x, before.x, 1e-12) << c.name;
    EXPECT_NEAR(v.current.orientation.y, before.y, 1e-12) << c.name;
  }
}

TEST_F(FlightViewTest, TheMouseInAbsoluteModeAndKeysSetTurnRates) {
  Set(input_mouse_mode, 0);
  // In mode 0 the yaw output sets the turn rate even though the source is the mouse, under the
  // same limit per step as with keys.
  Steer(1, 0, 0, 0, 0);
  ctx->mouse.x = 500;
  view.Update(true, true, 0.1, 30, 10);
  EXPECT_NEAR(view.angular_velocity.y, -0.1 * 4 * kPi, 1e-6);
  EXPECT_EQ(view.current.orientation.x, 0);
}

TEST_F(FlightViewTest, SwitchingFromTheMouseToKeysStartsFromRest) {
  Steer(1, 1, 0, 0, 0);
  view.Update(true, true, 0.1, 30, 10);
  view.Update(true, true, 0.1, 30, 10);
  EXPECT_EQ(view.angular_velocity.y, 0);
  // The full outputs were already present while the mouse steered but built up no rate. The first
  // step with keys therefore gives 0.889 per axis, as from rest.
  Steer(1, 1, 0, 0, 1);
  view.Update(true, true, 0.1, 30, 10);
  EXPECT_NEAR(view.angular_velocity.y, -0.1 * 4 * kPi * std::sqrt(0.5), 1e-6);
}

TEST_F(FlightViewTest, InterpolateRunsFromThePreviousPoseToTheCurrentOne) {
  const double s = std::sqrt(0.5);
  view.previous = {{1, 0, 0, 0}, {0, 0, 0}};
  view.current = {{s, 0, s, 0}, {2, 4, -6}};
  view.Interpolate(0);
  ExpectPose(view.visual, {1, 0, 0, 0}, {0, 0, 0}, "t 0");
  view.Interpolate(1);
  ExpectPose(view.visual, {s, 0, s, 0}, {2, 4, -6}, "t 1");
  view.Interpolate(0.5);
  // The blend is linear and then normalised: w and y average to 0.854 and 0.354, and dividing by
  // the length 0.924 gives a 45 degree turn, half of the 90.
  const double n = std::sqrt((1 + s) * (1 + s) / 4 + s * s / 4);
  ExpectPose(view.visual, {(1 + s) / 2 / n, 0, s / 2 / n, 0}, {1, 2, -3}, "t 0.5");
}

class ViewMatrix : public testsupport::DisplayTest {};

TEST_F(ViewMatrix, TheViewMatrixUndoesThePose) {
  FlightView view;
  const double n = std::sqrt(0.3 * 0.3 + 0.5 * 0.5 + 0.2 * 0.2 + 0.7 * 0.7);
  view.SetPose({0.3 / n, -0.5 / n, 0.2 / n, 0.7 / n}, {3, -1, 7});
  // Now current differs from previous, so the check fails if the matrix is built from current
  // instead of visual.
  view.current = {{1, 0, 0, 0}, {0, 0, 0}};
  view.Interpolate(0);  // draws the previous pose
  glMatrixMode(GL_MODELVIEW);
  view.LoadViewMatrix();
  // The pose's own transform, column by column.
  const math3::Matrix3<double> r = QuatToMatrix3(view.visual.orientation);
  const math3::Vec3<double>& p = view.visual.position;
  // GL reads matrices by column, so each group of four is one column and the position comes last.
  const GLdouble pose[16] = {r(0, 0), r(1, 0), r(2, 0), 0, r(0, 1), r(1, 1), r(2, 1), 0,
                             r(0, 2), r(1, 2), r(2, 2), 0, p.x,     p.y,     p.z,     1};
  glMultMatrixd(pose);
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // View matrix times pose must be the identity, whose ones sit at indices 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], i % 5 == 0 ? 1 : 0, 1e-5) << i;
  glLoadIdentity();
}

}  // namespace flightview_test
