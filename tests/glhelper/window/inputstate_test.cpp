#include "glhelper/window/inputstate.h"

#include <gtest/gtest.h>

#include <vector>

#include "glhelper/window/glfw27.h"

namespace {

struct ButtonCase {
  int index;
  bool down;
};

TEST(InputStateJoystick, ButtonIndexWrapsToNonNegativeBit) {
  Joystick j;
  j.buttons = (uint64_t{1} << 0) | (uint64_t{1} << 6) | (uint64_t{1} << 63);
  // -1 comes from a settings text "Button 0"; it must read bit 63, not shift by a negative amount.
  const std::vector<ButtonCase> cases = {{0, true},  {1, false}, {6, true},   {63, true},  {64, true},
                                         {70, true}, {-1, true}, {-2, false}, {-64, true}, {-58, true}};
  for (const ButtonCase& c : cases) EXPECT_EQ(j.GetButton(c.index), c.down) << c.index;
}

TEST(InputStateJoystick, AxisOutsideReportedCountReadsZero) {
  Joystick j;
  for (int i = 0; i < Joystick::kMaxAxes; ++i) j.axes[i] = 0.5f + i;
  j.axis_count = Joystick::kMaxAxes;
  EXPECT_EQ(j.GetAxis(0), 0.5f);
  EXPECT_EQ(j.GetAxis(15), 15.5f);
  EXPECT_EQ(j.GetAxis(16), 0.f);
  EXPECT_EQ(j.GetAxis(-1), 0.f);
  j.axis_count = 2;
  EXPECT_EQ(j.GetAxis(2), 0.f);
}

// Without GLFW there is no joystick: the first update finds it absent, later ones leave it alone.
TEST(InputStateJoystick, AbsentJoystickReadsEmptyUntilReset) {
  ASSERT_FALSE(glfw27::Initialised());
  Joystick j;
  j.axis_count = 3;
  j.button_count = 5;
  j.buttons = 9;
  j.Update();
  EXPECT_EQ(j.presence, 2);
  EXPECT_EQ(j.axis_count, 0);
  EXPECT_EQ(j.button_count, 0);
  EXPECT_EQ(j.buttons, 0u);

  j.button_count = 4;
  j.Update();
  EXPECT_EQ(j.button_count, 4);

  Joystick copy = j;
  EXPECT_EQ(copy.presence, 2);
  EXPECT_EQ(copy.button_count, 4);

  j.Reset();
  EXPECT_EQ(j.presence, 0);
  j.Update();
  EXPECT_EQ(j.presence, 2);
  EXPECT_EQ(j.button_count, 0);
}

}  // namespace
