/*
 * Drives a flight camera one Update at a time and compares its rates, velocity, position and
 * orientation with values worked out by hand. Key presses reach it through the window layer's
 * OnKey, while pointer position and buttons are written straight into the context's mouse state.
 * The context and its window can outlast a test, so the fixture resets the mouse before each test
 * and releases the keys it pressed afterwards.
 */
#include "glhelper/window/flightcamera.h"

// For the GL headers and the leak-check setting of GL test programs; the camera reads the input of the
// window context, which opens its own window, so the harness fixture is not used here.
#include <cmath>
#include <memory>
#include <vector>

#include "glhelper/window/glfw27.h"
#include "tests/support/display_harness.h"

namespace flightcamera_test {

using Vec3d = math3::Vec3<double>;
using namespace glfw27;

class FlightCamera : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetHiddenWindows(true); }

  // Opens a window only when none is there yet. The settings are round numbers the expected values
  // build on: thrust 2 for 0.1 s gives a speed of 0.2.
  void SetUp() override {
    ctx = GetContextWrapper();
    if (!Window()) {
      ASSERT_TRUE(ctx->OpenWindow()) << "no window: tests need an X server (xvfb-run)";
    }
    ctx->mouse = MouseState();
    cam = std::make_unique<InteractiveFlightCamera>(ctx);
    cam->thrust = 2;
    cam->brake = 3;
    cam->turn_accel = 1;
    cam->mouse_sensitivity = 1.5;
    cam->speed_base = 2;
  }

  // Key state lives in the layer, not in the camera, so a key left down would act on the next
  // test's camera too.
  void TearDown() override {
    for (int key : held) OnKey(Window(), KeyToGlfw3(key), 0, GLFW_RELEASE, 0);
  }

  void Hold(int key) {
    OnKey(Window(), KeyToGlfw3(key), 0, GLFW_PRESS, 0);
    held.push_back(key);
  }
  void ReleaseAll() {
    TearDown();
    held.clear();
  }

  ContextWrapper* ctx = nullptr;
  std::unique_ptr<InteractiveFlightCamera> cam;
  std::vector<int> held;
};

struct KeyCase {
  std::vector<int> keys;
  double pitch, yaw, roll;
  Vec3d velocity;
  double exponent;
};

TEST_F(FlightCamera, KeysTurnRollThrustAndScale) {
  // Rows with two opposite keys settle which one counts: Up wins over Down and D over F, while A
  // and S cancel out.
  const std::vector<KeyCase> cases = {
      {{kKeyUp}, -0.1, 0, 0, {}, 0},
      {{kKeyDown}, 0.1, 0, 0, {}, 0},
      {{kKeyUp, kKeyDown}, -0.1, 0, 0, {}, 0},
      {{kKeyLeft}, 0, 0.1, 0, {}, 0},
      {{kKeyRight}, 0, -0.1, 0, {}, 0},
      {{kKeyEnd}, 0, 0, 0.1, {}, 0},
      {{kKeyKp1}, 0, 0, 0.1, {}, 0},
      {{'D'}, 0, 0, 0.1, {}, 0},
      {{kKeyPageDown}, 0, 0, -0.1, {}, 0},
      {{kKeyKp3}, 0, 0, -0.1, {}, 0},
      {{'F'}, 0, 0, -0.1, {}, 0},
      {{'D', 'F'}, 0, 0, 0.1, {}, 0},
      // Thrust pushes along -z, the view direction: 2 x 2^0 x 0.1.
      {{kKeyKpAdd}, 0, 0, 0, {0, 0, -0.2}, 0},
      {{'A'}, 0, 0, 0, {0, 0, -0.2}, 0},
      {{kKeyKpSubtract}, 0, 0, 0, {0, 0, 0.2}, 0},
      {{'S'}, 0, 0, 0, {0, 0, 0.2}, 0},
      {{'A', 'S'}, 0, 0, 0, {0, 0, 0}, 0},
      {{kKeyKpMultiply}, 0, 0, 0, {}, 0.1},
      {{kKeyKpDivide}, 0, 0, 0, {}, -0.1},
  };
  for (const KeyCase& c : cases) {
    // Rates, velocity and exponent carry over from update to update, so each row needs a camera of
    // its own.
    cam = std::make_unique<InteractiveFlightCamera>(ctx);
    cam->thrust = 2;
    cam->turn_accel = 1;
    cam->speed_base = 2;
    for (int key : c.keys) Hold(key);
    cam->Update(0.1);
    ReleaseAll();
    EXPECT_DOUBLE_EQ(cam->pitch_rate, c.pitch) << c.keys[0];
    EXPECT_DOUBLE_EQ(cam->yaw_rate, c.yaw) << c.keys[0];
    EXPECT_DOUBLE_EQ(cam->roll_rate, c.roll) << c.keys[0];
    EXPECT_NEAR(cam->velocity.x, c.velocity.x, 1e-12) << c.keys[0];
    EXPECT_NEAR(cam->velocity.y, c.velocity.y, 1e-12) << c.keys[0];
    EXPECT_NEAR(cam->velocity.z, c.velocity.z, 1e-12) << c.keys[0];
    EXPECT_DOUBLE_EQ(cam->speed_exponent, c.exponent) << c.keys[0];
  }
}

TEST_F(FlightCamera, LongFramesCountAsHalfASecond) {
  cam->velocity = {1, 0, 0};
  // The 2 s are cut to 0.5, so x moves by 1 x 0.5; the 0.25 s frame below is under the limit and
  // counts in full.
  cam->Update(2.0);
  EXPECT_DOUBLE_EQ(cam->position.x, 0.5);
  cam->Update(0.25);
  EXPECT_DOUBLE_EQ(cam->position.x, 0.75);
}

struct PointerCase {
  int x, y, buttons;
  double pitch, yaw;
};

// The left button alone hands the turn rates to the pointer; keys then do not turn.
TEST_F(FlightCamera, LeftButtonSteersByThePointer) {
  ctx->width = 800;
  ctx->height = 600;
  // Offsets count from the centre (400, 300) and both axes divide by the height: x = 800 gives a
  // yaw rate of -1.5 x 400 / 600 = -1.
  const std::vector<PointerCase> cases = {
      {400, 300, 1, 0, 0},
      {800, 300, 1, 0, -1.5 * 400 / 600},
      {400, 0, 1, 1.5 * 300 / 600, 0},
      {0, 600, 1, -1.5 * 300 / 600, 1.5 * 400 / 600},
      {800, 300, 3, -0.1, 0.5},  // two buttons: the keys turn
  };
  Hold(kKeyUp);
  for (const PointerCase& c : cases) {
    cam->pitch_rate = 0;
    // Not zero, to show that the pointer replaces the rate instead of adding to it. With two
    // buttons it stays 0.5, as no yaw key is held.
    cam->yaw_rate = 0.5;
    ctx->mouse.x = c.x;
    ctx->mouse.y = c.y;
    ctx->mouse.buttons = c.buttons;
    cam->Update(0.1);
    EXPECT_DOUBLE_EQ(cam->pitch_rate, c.pitch) << c.x << "," << c.y;
    EXPECT_DOUBLE_EQ(cam->yaw_rate, c.yaw) << c.x << "," << c.y;
  }
}

struct DampingCase {
  double rate, damping, dt, after;
};

TEST_F(FlightCamera, DampingRemovesAFractionAndStopsAtOne) {
  // The fraction removed is damping x dt, at most 1: 2 x 0.25 halves the rate, while 4 x 0.5 = 2
  // would turn -1 into +1 without the limit.
  const std::vector<DampingCase> cases = {
      {1, 2, 0.25, 0.5}, {-1, 2, 0.25, -0.5}, {1, 2, 0.5, 0},
      {-1, 4, 0.5, 0},   {0, 2, 0.25, 0},     {1, 0, 0.5, 1},
  };
  for (const DampingCase& c : cases) {
    cam->pitch_rate = cam->yaw_rate = cam->roll_rate = c.rate;
    cam->turn_damping = c.damping;
    cam->Update(c.dt);
    EXPECT_DOUBLE_EQ(cam->pitch_rate, c.after) << c.rate << " " << c.dt;
    EXPECT_DOUBLE_EQ(cam->yaw_rate, c.after);
    EXPECT_DOUBLE_EQ(cam->roll_rate, c.after);
  }
}

// Braking shortens the velocity without turning it and ends at exactly zero.
TEST_F(FlightCamera, BrakeStopsWithoutReversing) {
  cam->velocity = {3, 4, 0};
  Hold(' ');
  double speed = 5;
  for (int i = 0; i < 10; ++i) {
    cam->Update(0.5);
    const double now = cam->velocity.Length();
    EXPECT_LE(now, speed);
    EXPECT_GE(cam->velocity.x, 0);
    // At a standstill the ratio would be 0 / 0, a NaN that fails the check.
    if (now > 0) {
      EXPECT_NEAR(cam->velocity.x / cam->velocity.y, 0.75, 1e-12);
    }
    speed = now;
  }
  EXPECT_EQ(cam->velocity.x, 0);
  EXPECT_EQ(cam->velocity.y, 0);
  EXPECT_EQ(cam->velocity.z, 0);
}

TEST_F(FlightCamera, F10StopsEverything) {
  cam->velocity = {1, 2, 3};
  cam->pitch_rate = cam->yaw_rate = cam->roll_rate = 1;
  cam->speed_exponent = 3;
  Hold(kKeyF10);
  cam->Update(0.1);
  EXPECT_EQ(cam->speed_exponent, 0);
  EXPECT_EQ(cam->velocity.Length(), 0);
  EXPECT_EQ(cam->pitch_rate, 0);
  EXPECT_EQ(cam->yaw_rate, 0);
  EXPECT_EQ(cam->roll_rate, 0);
}

// A yaw of one radian to the left points the view, and so the thrust, towards -x.
TEST_F(FlightCamera, TurnsAboutItsOwnAxesAndStaysUnit) {
  cam->yaw_rate = 1;
  for (int i = 0; i < 100; ++i) cam->Update(0.01);
  const auto& q = cam->orientation;
  EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1, 1e-12);
  Hold('A');
  // Otherwise the thrust frame would turn the view past the one radian reached by 100 steps of
  // 0.01 s.
  cam->yaw_rate = 0;
  cam->Update(0.1);
  const Vec3d v = cam->velocity * (1 / cam->velocity.Length());
  EXPECT_NEAR(v.x, -std::sin(1.0), 1e-3);
  EXPECT_NEAR(v.y, 0, 1e-12);
  EXPECT_NEAR(v.z, -std::cos(1.0), 1e-3);
  ReleaseAll();
  cam->pitch_rate = 0.7;
  cam->yaw_rate = -1.3;
  cam->roll_rate = 2.1;
  // Rounding errors could pile up over many turns about all three axes, so the length is checked
  // after each frame.
  for (int i = 0; i < 200; ++i) {
    cam->Update(0.05);
    const auto& o = cam->orientation;
    ASSERT_NEAR(o.w * o.w + o.x * o.x + o.y * o.y + o.z * o.z, 1, 1e-12) << i;
  }
}

TEST_F(FlightCamera, MovesOnTheWindowsUpdateEvent) {
  cam->velocity = {0, 0, -1};
  // Update is not called here; the window's steps do it. A frame counts for at most 0.5 s, so two
  // steps at speed 1 move the camera by 1 at most, however slow the machine.
  ctx->Step();
  ctx->Step();
  EXPECT_LT(cam->position.z, 0);
  EXPECT_GE(cam->position.z, -1.0);
}

TEST_F(FlightCamera, ApplyLoadsTheViewMatrix) {
  cam->position = {1, 2, 3};
  glMatrixMode(GL_MODELVIEW);
  cam->Apply();
  double m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // OpenGL returns matrices column by column, so elements 12 to 14 hold the translation: the
  // negated position, as the camera has not turned.
  EXPECT_DOUBLE_EQ(m[12], -1);
  EXPECT_DOUBLE_EQ(m[13], -2);
  EXPECT_DOUBLE_EQ(m[14], -3);
  EXPECT_DOUBLE_EQ(m[0], 1);
}

}  // namespace flightcamera_test
