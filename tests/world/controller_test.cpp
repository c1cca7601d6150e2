/*
 * Checks how keys, mouse and joystick become steering, roll, throttle, shoot and zoom. A typical
 * case sets input in the window context, runs Update to turn it into outputs, and reads those
 * through the getters. Some state lasts from one Update to the next (steering_source,
 * throttle_reference, the re-centring count), so the order of updates matters and many
 * table-driven cases build a fresh Controller per row. Settings are shared by the whole process,
 * so changes go through the fixture, which puts them back. Separate tests cover the Lua table, the
 * shared instance and the bare curve functions.
 */
#include "world/controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "glhelper/config/globalsmanager.h"
#include "glhelper/window/oshelpers.h"
#include "scripting/lua/corelua.h"
#include "tests/scripting/lua_fixture.h"
#include "tests/world/controller_fixture.h"

namespace controller_test {

constexpr double kStep = 0.014285;
constexpr float kTol = 1e-4f;

class ControllerLua : public luatest::LuaTest {};

// The state is filled in the order yaw, pitch, roll, throttle, shoot, zoom. Export writes it to a
// global Lua table, a script edits that table, and import takes the edits back.
TEST_F(ControllerLua, OutputsTravelThroughTheControllerTable) {
  Controller c;
  c.state = {0.5f, -0.25f, 2, 0.75f, 1, 0};
  c.ExportToLua();
  lua_State* L = GetCoreLua()->State();
  EXPECT_EQ(luatest::Eval(L,
                          "table.concat({controller.yaw, controller.pitch, controller.roll, "
                          "controller.throttle, controller.shoot, controller.zoom}, ',')"),
            "0.5,-0.25,2,0.75,1,0");
  ASSERT_TRUE(luatest::RunLua(L,
                              "controller.shoot = 0; controller.zoom = 1; controller.yaw = 0.125; "
                              "controller.pitch = nil"));
  c.ImportFromLua();
  EXPECT_EQ(c.GetYaw(), 0.125f);
  EXPECT_EQ(c.GetPitch(), -0.25f);  // nil keeps it
  EXPECT_EQ(c.GetRoll(), 2);
  EXPECT_FALSE(c.GetShoot());
  EXPECT_TRUE(c.GetZoom());
  ASSERT_TRUE(luatest::RunLua(L, "controller = nil"));
  // With the global table gone, import must leave the outputs alone and put a table back for later
  // scripts.
  c.ImportFromLua();
  EXPECT_EQ(luatest::Eval(L, "type(controller)"), "table");
  EXPECT_EQ(c.GetYaw(), 0.125f);
}

// The first checks need the shared controller as a reset leaves it, so a test that changes it has
// to end with it reset.
TEST(Controller, OneForTheProcessTrackingTheNextPointerPositions) {
  Controller* c = GlobController();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, GlobController());
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);

  c->recenter_count = 0;
  c->last_mouse_x = 12;
  c->last_mouse_y = 34;
  c->ResetMouseCenter();
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);
}

// Shuts the program-wide objects down for good, so in a child process.
TEST(Controller, OutlivesTheShutDownOfProgramWideObjects) {
  // Expectations inside the child would not reach the parent, so the exit code carries the result:
  // 0 if the same pointer comes back after the shutdown, 1 if not. A crash is no normal exit and
  // fails too.
  EXPECT_EXIT(
      {
        Controller* c = GlobController();
        DestroyGlobals__();
        const bool same = GlobController() == c;
        c->ResetMouseCenter();
        std::exit(same ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// HideCursor acts on the shared controller, so its tracking is spoiled here first and must come
// back to the reset values.
TEST(Controller, CapturingThePointerResetsTheTracking) {
  Controller* c = GlobController();
  c->recenter_count = 0;
  c->last_mouse_x = 5;
  c->last_mouse_y = 6;
  HideCursor();
  EXPECT_EQ(c->recenter_count, 3);
  EXPECT_EQ(c->last_mouse_x, -1000000);
  EXPECT_EQ(c->last_mouse_y, -1000000);
}

// Inputs 0 and 1 map to themselves, and a negative input gives the negated result. A k of 0 or
// nearly 0 (1e-21) must return the input unchanged instead of breaking down.
TEST(ControllerCurves, ResponseCurveKeepsItsEndsAndMirrors) {
  struct Case {
    double x, k, expected;
  } cases[] = {
      {0, 2, 0},     {1, 2, 1},           {1, 5, 1}, {0.5, 2, 0.268941}, {-0.5, 2, -0.268941},  // 1 / (e + 1)
      {0.3, 0, 0.3}, {-0.3, 1e-21, -0.3},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SignedResponseCurve(c.x, c.k), c.expected, 1e-6) << c.x << " " << c.k;
  }
  EXPECT_NEAR(ResponseCurve(0.5, 2), 0.268941, 1e-6);
}

class ControllerTest : public worldtest::InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ctx->mouse.x = 400;
    ctx->mouse.y = 300;
    // Built after the input state is set, because the constructor takes the current wheel position
    // as its throttle zero.
    c = std::make_unique<Controller>();
  }

  // Runs the three re-centring updates at distinct positions, the last one at (x, y).
  void Recenter(int x, int y) {
    // For x = 400 the pointer visits 402, 401 and 400. The positions must differ, since a repeated
    // one does not count towards re-centring.
    for (int i = 2; i >= 0; --i) {
      ctx->mouse.x = x + i;
      ctx->mouse.y = y;
      c->Update(kStep);
    }
    // A failed ASSERT leaves this helper but not the calling test, which carries on.
    ASSERT_EQ(c->recenter_count, 0);
  }

  std::unique_ptr<Controller> c;
};

// With the wheel at 7 the reference is 7 as well, so the first Update finds no difference and the
// throttle does not jump.
TEST_F(ControllerTest, StartsNeutralWithTheThrottleZeroAtTheWheel) {
  ctx->mouse.wheel = 7;
  Controller fresh;
  EXPECT_EQ(fresh.throttle_reference, 7);
  EXPECT_EQ(fresh.steering_source, 0);
  EXPECT_EQ(fresh.GetYaw(), 0);
  EXPECT_EQ(fresh.GetThrottle(), 0);
  EXPECT_FALSE(fresh.GetShoot());
  EXPECT_FALSE(fresh.GetZoom());
  EXPECT_EQ(fresh.recenter_count, 3);
  fresh.Update(kStep);
  EXPECT_EQ(fresh.GetThrottle(), 0);
}

struct KeyCase {
  std::vector<std::string> keys;
  float yaw, pitch, roll;
  // Expected steering_source after the update: 0 while the mouse steers, 1 once keys or the
  // joystick have taken over.
  int source;
};

// Two keys together give 1.7775 per axis, which fits a curve applied to their combined length:
// sqrt(2) = 1.4142, the dead zone of 0.01 makes it 1.4042 / 0.99 = 1.4184, (e^2.8368 - 1) / (e^2 -
// 1) = 2.5138, and dividing by sqrt(2) again gives 1.7775.
TEST_F(ControllerTest, KeysSteerThroughTheTwoAxisCurve) {
  const std::vector<KeyCase> cases = {
      {{"Right"}, 1, 0, 0, 1},
      {{"Left"}, -1, 0, 0, 1},
      {{"Up"}, 0, 1, 0, 1},  // turn_down
      {{"Down"}, 0, -1, 0, 1},
      {{"Left", "Right"}, 1, 0, 0, 1},  // the positive key wins
      {{"Right", "Up"}, 1.7775f, 1.7775f, 0, 1},
      {{"Left", "Down"}, -1.7775f, -1.7775f, 0, 1},
      // Roll keys leave the mouse steering, which sits at its neutral position.
      {{"D"}, 0, 0, 2, 0},
      {{"A"}, 0, 0, -2, 0},
  };
  for (const KeyCase& k : cases) {
    // steering_source outlives an Update, so a reused controller would carry the previous row's
    // source into the roll rows, which expect 0.
    c = std::make_unique<Controller>();
    for (const std::string& key : k.keys) Hold(key);
    c->Update(kStep);
    EXPECT_NEAR(c->GetYaw(), k.yaw, kTol) << k.keys[0];
    EXPECT_NEAR(c->GetPitch(), k.pitch, kTol) << k.keys[0];
    EXPECT_NEAR(c->GetRoll(), k.roll, kTol) << k.keys[0];
    EXPECT_EQ(c->steering_source, k.source) << k.keys[0];
    // Releases this row's keys before the next one. TearDown does not empty held, so that is done
    // separately.
    TearDown();
    held.clear();
  }
}

// Mouse speed 2 doubles the key steering as well and the reversal flips pitch alone. Roll has its
// own speed: 2 * 0.5 = 1.
TEST_F(ControllerTest, SettingsScaleAndReverseTheKeySteering) {
  Set(input_mouse_speed, 2.f);
  Set(input_mouse_reverse_y, 1);
  Set(input_roll_speed, 0.5f);
  Hold("Right");
  Hold("Up");
  Hold("D");
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), 2 * 1.7775f, kTol);
  EXPECT_NEAR(c->GetPitch(), -2 * 1.7775f, kTol);
  EXPECT_NEAR(c->GetRoll(), 1, kTol);
}

struct StickCase {
  const char* name;
  std::vector<float> axes;
  float yaw, pitch, roll;
};

// The first Update shows that axes without a button press move roll but not yaw. Half deflection
// becomes 0.49 / 0.99 = 0.4949 after the dead zone and 0.2647 after the curve. Pitch and roll come
// out with the opposite sign of their axes.
TEST_F(ControllerTest, AJoystickButtonHandsTheSteeringToTheStick) {
  const std::vector<StickCase> cases = {
      {"yaw half-way", {0.5f, 0, 0, 0}, 0.2647f, 0, 0},
      {"yaw left", {-0.5f, 0, 0, 0}, -0.2647f, 0, 0},
      {"pitch forward", {0, 0.5f, 0, 0}, 0, -0.2647f, 0},
      {"roll", {0, 0, 0, 1}, 0, 0, -2},
      {"inside the dead zone", {0.005f, 0, 0, -0.005f}, 0, 0, 0},
      {"no axes", {}, 0, 0, 0},
  };
  for (const StickCase& s : cases) {
    c = std::make_unique<Controller>();
    SetJoystick(s.axes, 0);
    c->Update(kStep);
    EXPECT_EQ(c->steering_source, 0) << s.name;
    EXPECT_NEAR(c->GetYaw(), 0, kTol) << s.name << ": axes alone leave the mouse steering";
    EXPECT_NEAR(c->GetRoll(), s.roll, kTol) << s.name;
    // Set in the controller's own joystick state while the window's still has no button down. This
    // difference is what makes the next Update switch the source.
    c->joystick.buttons = 4;
    c->Update(kStep);
    EXPECT_EQ(c->steering_source, 1) << s.name;
    EXPECT_NEAR(c->GetYaw(), s.yaw, kTol) << s.name;
    EXPECT_NEAR(c->GetPitch(), s.pitch, kTol) << s.name;
    EXPECT_NEAR(c->GetRoll(), s.roll, kTol) << s.name;
  }
}

// Binding numbers start at 1, so Button 3 is bit 2 (0b0100) and Button 4 is bit 3 (0b1000). A
// button steers at full deflection, 1 or -1.
TEST_F(ControllerTest, ButtonBindingsSteerShootAndZoom) {
  SetBinding(input_controller_turn_right, "Button 3");
  SetBinding(input_controller_turn_left, "Button 4");
  c = std::make_unique<Controller>();
  // Hands the steering over directly, so the test does not depend on a press being noticed first.
  c->steering_source = 1;
  SetJoystick({}, 0b0100);
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), 1, kTol);
  SetJoystick({}, 0b1000);
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), -1, kTol);
  // Keys come first.
  Hold("Right");
  // Button 4 still asks for left here, so a yaw of 1 shows the key overriding it.
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), 1, kTol);
  EXPECT_FALSE(c->GetShoot());
  SetJoystick({}, 0b0011);  // Button 1 shoots, Button 2 zooms
  c->Update(kStep);
  EXPECT_TRUE(c->GetShoot());
  EXPECT_TRUE(c->GetZoom());
}

TEST_F(ControllerTest, KeysShootAndZoom) {
  Hold("Space");
  c->Update(kStep);
  EXPECT_TRUE(c->GetShoot());
  EXPECT_FALSE(c->GetZoom());
  Hold("Left_Shift");
  c->Update(kStep);
  EXPECT_TRUE(c->GetZoom());
}

TEST_F(ControllerTest, MouseButtonsShootZoomAndTakeTheSteeringBack) {
  Hold("Right");
  c->Update(kStep);
  EXPECT_EQ(c->steering_source, 1);
  // Lets go of the Right key in mid-test, so that the mouse and the joystick buttons are left to
  // compete for the steering.
  TearDown();
  held.clear();
  // A joystick button and a mouse button arrive in the same Update. The mouse wins, and the
  // joystick's mask is stored in remembered_buttons.
  c->joystick.buttons = 2;
  ctx->mouse.buttons = 1;
  c->Update(kStep);
  EXPECT_EQ(c->steering_source, 0);
  EXPECT_EQ(c->remembered_buttons, 2u);
  EXPECT_TRUE(c->GetShoot());
  EXPECT_FALSE(c->GetZoom());
  ctx->mouse.buttons = 2;
  c->Update(kStep);
  EXPECT_FALSE(c->GetShoot());
  EXPECT_TRUE(c->GetZoom());
  // Letting go of the mouse button does not give the steering back to the other source.
  ctx->mouse.buttons = 0;
  c->Update(kStep);
  EXPECT_EQ(c->steering_source, 0);
  EXPECT_FALSE(c->GetShoot());
}

struct DeadZoneCase {
  float dead_zone;
  float x;
  float expected;
};

// The rows follow (|x| - d) / (1 - d) with the sign of x and no less than 0, where d is capped at
// 0.95 so the divisor cannot reach 0. A setting of 1.5 turns 0.96 into 0.01 / 0.05 = 0.2. A
// negative d is let through: -0.5 turns 0.25 into 0.75 / 1.5 = 0.5.
TEST_F(ControllerTest, DeadZoneIsClampedAboveOnly) {
  const std::vector<DeadZoneCase> cases = {
      {0.01f, 0.005f, 0},
      {0.01f, 0.5f, 0.49f / 0.99f},
      {0.01f, -0.5f, -0.49f / 0.99f},
      {0.01f, 1, 1},
      {1.5f, 0.9f, 0},
      {1.5f, 0.96f, 0.2f},
      {1, -1, -1},
      {0, 0.25f, 0.25f},
      {-0.5f, 0.25f, 0.5f},
      {-0.5f, -0.25f, -0.5f},
  };
  for (const DeadZoneCase& d : cases) {
    Set(input_dead_zone, d.dead_zone);
    EXPECT_NEAR(DeadZone(d.x), d.expected, kTol) << d.dead_zone << " " << d.x;
  }
}

// Unlike DeadZone, stick steering also limits the setting from below: -3 gives the same yaw as 0.
// From above, 2 swallows half deflection but still lets full deflection reach 1.
TEST_F(ControllerTest, TheTwoAxisDeadZoneStaysWithinItsBounds) {
  struct Case {
    float dead_zone;
    float axis;
    float yaw;
  } cases[] = {{0, 0.5f, 0.268941f}, {-3, 0.5f, 0.268941f}, {0.95f, 0.5f, 0}, {2, 0.5f, 0}, {2, 1, 1}};
  for (const Case& k : cases) {
    Set(input_dead_zone, k.dead_zone);
    c->steering_source = 1;
    SetJoystick({k.axis}, 0);
    c->Update(kStep);
    EXPECT_NEAR(c->GetYaw(), k.yaw, kTol) << k.dead_zone;
    EXPECT_TRUE(std::isfinite(c->GetYaw()));
  }
}

// Throttle is (wheel - reference) / 15, held within -1 to 1. Past either end the reference is
// dragged along: wheel 20 moves it to 5, so turning back responds at once. Wheel 11 then gives 6 /
// 15 = 0.4, and -30 drags the reference to -15.
TEST_F(ControllerTest, TheWheelIsAThrottleLeverWithASlidingZero) {
  ctx->mouse.wheel = 20;
  c->Update(kStep);
  EXPECT_NEAR(c->GetThrottle(), 1, kTol);
  EXPECT_EQ(c->throttle_reference, 5);
  ctx->mouse.wheel = 5;
  c->Update(kStep);
  EXPECT_NEAR(c->GetThrottle(), 0, kTol);
  ctx->mouse.wheel = 11;
  c->Update(kStep);
  EXPECT_NEAR(c->GetThrottle(), 0.4f, kTol);
  ctx->mouse.wheel = -30;
  c->Update(kStep);
  EXPECT_NEAR(c->GetThrottle(), -1, kTol);
  EXPECT_EQ(c->throttle_reference, -15);
}

// Button mask 4 moves the reference to the wheel's position, 9. Three notches later the throttle
// is 3 / 15 = 0.2.
TEST_F(ControllerTest, TheMiddleButtonZeroesTheThrottleAtTheWheel) {
  ctx->mouse.wheel = 9;
  ctx->mouse.buttons = 4;
  c->Update(kStep);
  EXPECT_EQ(c->GetThrottle(), 0);
  EXPECT_EQ(c->throttle_reference, 9);
  ctx->mouse.buttons = 0;
  ctx->mouse.wheel = 12;
  c->Update(kStep);
  EXPECT_NEAR(c->GetThrottle(), 0.2f, kTol);
}

struct ThrottleCase {
  const char* name;
  std::vector<std::string> keys;
  std::vector<std::pair<Option<gu::CtrlBinding>*, const char*>> bindings;
  std::vector<float> axes;
  uint64_t buttons;
  // The steering_source set before the update, not an expected result.
  int source;
  int relative;
  float throttle;  // after one step of 0.1 s
};

// In relative mode 0.1 s of input is worth one wheel notch, 1 / 15, and accelerate wins over
// decelerate. In absolute mode the axis is the throttle itself, negated and with the dead zone but
// no curve: 0.5 gives -0.49 / 0.99. The axis counts when the source is 1, not when the mouse
// steers.
TEST_F(ControllerTest, ThrottleInputsMoveTheZero) {
  const std::vector<ThrottleCase> cases = {
      {"accelerate key", {"W"}, {}, {}, 0, 0, 1, 1.f / 15},
      {"decelerate key", {"S"}, {}, {}, 0, 0, 1, -1.f / 15},
      {"both keys", {"W", "S"}, {}, {}, 0, 0, 1, 1.f / 15},
      {"accelerate button", {}, {{&input_controller_accelerate, "Button 5"}}, {}, 0b10000, 0, 1, 1.f / 15},
      {"decelerate button", {}, {{&input_controller_decelerate, "Button 6"}}, {}, 0b100000, 0, 1, -1.f / 15},
      {"relative axis", {}, {}, {0, 0, -1}, 0, 1, 1, 1.f / 15},
      {"absolute axis", {}, {}, {0, 0, -1}, 0, 1, 0, 1},
      {"absolute axis back", {}, {}, {0, 0, 0.5f}, 0, 1, 0, -0.49f / 0.99f},
      {"axis ignored by the mouse", {}, {}, {0, 0, -1}, 0, 0, 1, 0},
  };
  for (const ThrottleCase& t : cases) {
    for (const auto& b : t.bindings) SetBinding(*b.first, b.second);
    Set(input_accelerate_relative, t.relative);
    // Comes after the bindings and the mode are set, and starts the row with its throttle zero at
    // the wheel.
    c = std::make_unique<Controller>();
    c->steering_source = t.source;
    for (const std::string& key : t.keys) Hold(key);
    SetJoystick(t.axes, t.buttons);
    c->Update(0.1);
    EXPECT_NEAR(c->GetThrottle(), t.throttle, kTol) << t.name;
    // Must run before the lists are cleared, because it walks them to release the keys and reset
    // the settings.
    TearDown();
    held.clear();
    changed.clear();
  }
}

// Offsets are divided by the smaller window side, 600: 60 pixels right give 0.1 and 30 pixels up
// give -0.05. The pointer then stays put while the settings change, so the new values must apply
// to an unchanged position.
TEST_F(ControllerTest, TheMouseSteersFromItsCentre) {
  Recenter(400, 300);
  EXPECT_NEAR(c->GetYaw(), 0, kTol);
  EXPECT_NEAR(c->GetPitch(), 0, kTol);
  // The smaller side of the window spans one unit of steering.
  ctx->mouse.x = 460;
  ctx->mouse.y = 270;
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), 0.1f, kTol);
  EXPECT_NEAR(c->GetPitch(), -0.05f, kTol);
  EXPECT_EQ(c->steering_source, 0);
  Set(input_mouse_reverse_x, 1);
  Set(input_mouse_speed, 2.f);
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), -0.2f, kTol);
  EXPECT_NEAR(c->GetPitch(), -0.1f, kTol);
}

// Four updates hold three distinct positions, as the repeated (100, 100) does not count. Steering
// stays 0 throughout, however far the pointer jumps, and the last position becomes neutral.
TEST_F(ControllerTest, ThreeDistinctPositionsBecomeNeutralAfterAReset) {
  Recenter(400, 300);
  c->ResetMouseCenter();
  const int positions[][2] = {{100, 100}, {100, 100}, {700, 50}, {20, 580}};
  for (const auto& p : positions) {
    ctx->mouse.x = p[0];
    ctx->mouse.y = p[1];
    c->Update(kStep);
    EXPECT_NEAR(c->GetYaw(), 0, kTol) << p[0];
    EXPECT_NEAR(c->GetPitch(), 0, kTol) << p[0];
  }
  EXPECT_EQ(c->recenter_count, 0);
  // Measured from the new neutral x of 20: (80 - 20) / 600 = 0.1.
  ctx->mouse.x = 80;
  c->Update(kStep);
  EXPECT_NEAR(c->GetYaw(), 0.1f, kTol);
}

struct EmptyScreenCase {
  const char* name;
  int width, height;
  float mouse_speed;
};

TEST_F(ControllerTest, AWindowWithoutAreaOrAMouseSpeedOfZeroDoesNotSteer) {
  const std::vector<EmptyScreenCase> cases = {{"minimised", 0, 0, 1},
                                              {"no width", 0, 600, 1},
                                              {"no height", 800, 0, 1},
                                              {"mouse speed 0", 800, 600, 0}};
  for (const EmptyScreenCase& e : cases) {
    ctx->width = e.width;
    ctx->height = e.height;
    Set(input_mouse_speed, e.mouse_speed);
    c = std::make_unique<Controller>();
    // Four distinct positions would be enough to use up the re-centring count of 3 if these
    // updates were counted.
    for (int x : {100, 300, 500, 700}) {
      ctx->mouse.x = x;
      c->Update(kStep);
      EXPECT_EQ(c->GetYaw(), 0) << e.name;
      EXPECT_EQ(c->GetPitch(), 0) << e.name;
    }
    // Back to a usable window, the pointer is centred as after a reset.
    ctx->width = 800;
    ctx->height = 600;
    Set(input_mouse_speed, 1.f);
    c->Update(kStep);
    EXPECT_EQ(c->GetYaw(), 0) << e.name;
    // One usable Update takes the count from 3 to 2. The pointer is still at 700, so a position
    // seen while steering was impossible must not pass for a repeat.
    EXPECT_EQ(c->recenter_count, 2) << e.name;
  }
}

}  // namespace controller_test
