/*
 * Fixes the names of key codes and the behaviour of controller bindings. Keys map between a code
 * and a name in both directions, and the name is also what a shared value stores. Controller
 * bindings are parsed from text into a kind and a zero-based index, then read a controller's state
 * or capture a new input by comparing it with a snapshot. The controller here is a fake filled in
 * by each test.
 */
#include "glhelper/config/keybinding.h"

#include <gtest/gtest.h>

#include "glhelper/config/data.h"

namespace {

using gu::CtrlBinding;
using gu::KeyBinding;

// Covers the named codes 256 to 318, then printable ASCII and Latin-1. The gap from 127 to 160 is
// left out: it holds control characters and the no-break space, whose text reads as 0 below.
TEST(KeyBinding, EveryNamedCodeRoundTrips) {
  for (int code = 256; code <= 318; ++code) {
    std::string name = KeyBinding::CodeName(code);
    EXPECT_EQ(KeyBinding::FromName(name), code) << name;
  }
  for (int code = 33; code < 127; ++code) EXPECT_EQ(KeyBinding::FromName(KeyBinding::CodeName(code)), code);
  for (int code = 161; code < 256; ++code) EXPECT_EQ(KeyBinding::FromName(KeyBinding::CodeName(code)), code);
}

struct CodeCase {
  int code;
  std::string name;
};

// Codes from the Latin-1 range come out as two UTF-8 bytes, so 196 gives c3 84. A negative code
// gives back its single raw byte, and 320, beyond the named range, is "Undefined".
TEST(KeyBinding, CodeNames) {
  const CodeCase cases[] = {{287, "Left_Shift"}, {65, "A"},
                            {32, "Space"},       {0, "None"},
                            {256, "Undefined"},  {320, "Undefined"},
                            {257, "Esc"},        {258, "F1"},
                            {282, "F25"},        {283, "Up"},
                            {293, "Tab"},        {294, "Enter"},
                            {302, "Keypad_0"},   {318, "Keypad_Enter"},
                            {196, "\xc3\x84"},   {223, "\xc3\x9f"},
                            {167, "\xc2\xa7"},   {-3, std::string(1, static_cast<char>(-3))}};
  for (const auto& c : cases) EXPECT_EQ(KeyBinding::CodeName(c.code), c.name) << c.code;
}

// Key names ignore case, but a single character keeps it: "a" is 97, not the 65 of "A". A lone
// byte c3 gives its signed value, 195 - 256 = -61. Three-byte characters and a character followed
// by more text give 0.
TEST(KeyBinding, NameParsing) {
  const CodeCase cases[] = {{32, "space"},      {32, "SPACE"},     {32, "sPaCe"},         {32, " "},
                            {0, "None"},        {0, ""},           {318, "keypad_enter"}, {287, "LEFT_SHIFT"},
                            {256, "Undefined"}, {97, "a"},         {0, "NoSuchKey"},      {-61, "\xc3"},
                            {196, "\xc3\x84"},  {228, "\xc3\xa4"}, {0, "\xc2\xa0"},       {0, "\xe2\x82\xac"},
                            {0, "\xc3\x84x"}};
  for (const auto& c : cases) EXPECT_EQ(KeyBinding::FromName(c.name), c.code) << c.name;
}

// Only the first word counts, and reading a key also resets the action from 1 to 0.
TEST(KeyBinding, TextFormOfSharedValueTakesFirstWord) {
  KeyBinding k(65, 1);
  gu::FromString(k, "Left_Shift Space");
  EXPECT_EQ(k.key, 287);
  EXPECT_EQ(k.action, 0);
  EXPECT_EQ(gu::ToString(k), "Left_Shift");
}

struct CtrlCase {
  std::string text;
  int kind;
  int index;
  std::string form;
};

// Kind 0 is unbound, 1 a button, 2 an axis and 3 a reversed axis. The text counts from 1 and the
// index from 0, so "Axis 3" has index 2 and "Axis 0" has -1. The word is case-sensitive: "axis 3"
// stays unbound, although its number is still read.
TEST(CtrlBinding, Parsing) {
  const CtrlCase cases[] = {{"Axis 3", 2, 2, "Axis 3"},     {"axis 3", 0, 2, ""},
                            {"Button 1", 1, 0, "Button 1"}, {"-Axis 4", 3, 3, "-Axis 4"},
                            {"Axis 0", 2, -1, "Axis 0"},    {"Button", 0, 0, ""},
                            {"Button ", 0, 0, ""},          {"", 0, 0, ""},
                            {"Axis x", 2, 0, "Axis 1"},     {"Axis   7", 2, 6, "Axis 7"},
                            {"Button 0", 1, -1, "Button 0"}};
  for (const auto& c : cases) {
    CtrlBinding b(c.text);
    EXPECT_EQ(b.kind, c.kind) << c.text;
    EXPECT_EQ(b.index, c.index) << c.text;
    EXPECT_EQ(b.ToString(), c.form) << c.text;
  }
}

TEST(CtrlBinding, Opposite) {
  EXPECT_EQ(CtrlBinding("-Axis 2").Opposite().ToString(), "Axis 2");
  EXPECT_EQ(CtrlBinding("Axis 2").Opposite().ToString(), "-Axis 2");
  // Buttons have no direction, so the opposite is the same button.
  EXPECT_EQ(CtrlBinding("Button 3").Opposite().ToString(), "Button 3");
  EXPECT_EQ(CtrlBinding().Opposite().ToString(), "");
}

// A controller whose inputs the test sets.
struct FakeController : GameController {
  // A test must fill these up to the highest index its bindings read.
  std::vector<float> axes;
  std::vector<bool> buttons;
  void Update() override {}
  int GetAxisCount() override { return static_cast<int>(axes.size()); }
  float GetAxis(int i) override { return axes[i]; }
  int GetButtonCount() override { return static_cast<int>(buttons.size()); }
  bool GetButton(int i) override { return buttons[i]; }
};

// An axis counts as pressed at 0.51 but not at 0.4, and only in the direction of its binding. For
// a reversed axis the value changes sign, so -0.51 reads as 0.51; a held button reads as 1.
TEST(CtrlBinding, ThresholdsAndValues) {
  FakeController c;
  c.axes = {0.4f, 0.51f, -0.51f};
  c.buttons = {false, true};
  EXPECT_FALSE(CtrlBinding("Axis 1").IsPressed(c));
  EXPECT_TRUE(CtrlBinding("Axis 2").IsPressed(c));
  EXPECT_FALSE(CtrlBinding("-Axis 2").IsPressed(c));
  EXPECT_TRUE(CtrlBinding("-Axis 3").IsPressed(c));
  EXPECT_TRUE(CtrlBinding("Button 2").IsPressed(c));
  EXPECT_FALSE(CtrlBinding().IsPressed(c));
  EXPECT_FLOAT_EQ(CtrlBinding("-Axis 3").GetValue(c), 0.51f);
  EXPECT_FLOAT_EQ(CtrlBinding("Button 2").GetValue(c), 1.f);
  EXPECT_FLOAT_EQ(CtrlBinding().GetValue(c), 0.f);
}

TEST(CtrlBinding, CaptureAxesBeforeButtons) {
  CtrlBinding b;
  // The counts match those of the controller below. Both the second axis at -0.8 and the third
  // button differ from the snapshot, and the axis must win, with its sign choosing the reversed
  // form.
  b.snapshot.axis_count = 2;
  b.snapshot.button_count = 4;
  FakeController c;
  c.axes = {0.f, -0.8f};
  c.buttons = {false, false, true, false};
  ASSERT_TRUE(b.Capture(c));
  EXPECT_EQ(b.ToString(), "-Axis 2");
}

TEST(CtrlBinding, CaptureReleasedButtonAndNothing) {
  CtrlBinding b;
  b.snapshot.button_count = 3;
  // Bit 1 stands for the button with index 1. It is up in the controller now, and that change
  // alone is enough to capture "Button 2".
  b.snapshot.buttons = 1u << 1;  // held when the snapshot was taken
  FakeController c;
  c.buttons = {false, false, false};
  ASSERT_TRUE(b.Capture(c));
  EXPECT_EQ(b.ToString(), "Button 2");
  CtrlBinding quiet;
  FakeController none;
  EXPECT_FALSE(quiet.Capture(none));
  EXPECT_EQ(quiet.ToString(), "");
}

// The copy takes the binding but starts with an empty snapshot, so its axis count is 0 and not 3.
TEST(CtrlBinding, CopiesLeaveTheSnapshotBehind) {
  CtrlBinding b("Axis 2");
  b.snapshot.axis_count = 3;
  CtrlBinding copy(b);
  EXPECT_EQ(copy.snapshot.axis_count, 0);
  EXPECT_EQ(copy.ToString(), "Axis 2");
}

}  // namespace
