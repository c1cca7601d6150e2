// The Controls page: its rows with their defaults, the mode radio, the number rows, the toggles, key and
// controller capture through the window layer, and its Defaults button.
#include <GL/glew.h>
// glew before glfw, which would pull in gl.h
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/keyboard.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "tests/shell/interface/controls_page_fixture.h"

namespace page_controls_test {

using uitest::ControlsPageTest;

// Field returns a raw pointer, while SetFocus is handed a strong one. The node still belongs to
// the interface's tree when this temporary is gone, and the tests go on reading it.
static StrongPtr<gu::UINode> Hold(gu::UINode* node) {
  return StrongPtr<gu::UINode>(node);
}

// Goes straight through the window layer's callback, so the effect has to be there on return,
// without a frame. The release follows at once so that no key stays held into the next step.
static void PressKey(int glfw_key) {
  glfw27::OnKey(glfw27::Window(), glfw_key, 0, GLFW_PRESS, 0);
  glfw27::OnKey(glfw27::Window(), glfw_key, 0, GLFW_RELEASE, 0);
}

// The shared fixture under this file's name.
using PageControlsTest = ControlsPageTest;

TEST_F(PageControlsTest, ShowsEveryRowWithItsDefaults) {
  Build();
  ASSERT_NE(Controls(), nullptr);
  // Line by line: the texts of labels, buttons and fields; in the grid each action's label, key and
  // controller input.
  const std::vector<std::vector<std::string>> lines = {
      {"Mouse, Joystick, Gamepad"},
      {"Mode ", "Flight simulator", "Traditional shooter"},
      {"Turn speed ", "1"},
      {"Roll speed ", "1"},
      {"Dead zone (stick) ", "0.01"},
      {"Reverse X", "Reverse Y", "Incremental throttle"},
      {"Bindings editor"},
      {"Action", "Keyboard", "Game controller"},
      {"Turn left", "Left", "-Axis 1"},
      {"Turn right", "Right", "Axis 1"},
      {"Turn up", "Down", "Axis 2"},
      {"Turn down", "Up", "-Axis 2"},
      {"Roll left", "A", "Axis 4"},
      {"Roll right", "D", "-Axis 4"},
      {"Throttle up", "W", "-Axis 3"},
      {"Throttle down", "S", "Axis 3"},
      {"Shoot", "Space", "Button 1"},
      {"Zoom", "Left_Shift", "Button 2"},
      {"Hide HUD", "H", "Button 3"},
      {"Hide radar", "R", "Button 4"},
      {"Prev song", ",", ""},
      {"Next song", ".", ""},
      {"Restart song", "/", ""},
      {"Pause music", "M", ""},
      {"Pause", "P", ""},
      {"Pause on alt tab"},
      {"Defaults"},
  };
  // Texts gives one flat list, so the lines are joined in order. The grouping above is for the
  // reader; a missing, extra or swapped text fails the comparison.
  std::vector<std::string> expected;
  for (const auto& line : lines) expected.insert(expected.end(), line.begin(), line.end());
  EXPECT_EQ(Texts(), expected);
  // Each binding field shows its own action's setting.
  EXPECT_EQ(Field(input_keys_turn_up.data.get())->text.Get(), "Down");
  // Looked up by setting, not by position, which ties the Throttle down row of the list to
  // input_controller_decelerate.
  EXPECT_EQ(Field(input_controller_decelerate.data.get())->text.Get(), "Axis 3");
}

// The radio starts on mode 1, so the test clicks the other button first and then goes back. Both
// values are thus seen being written, not merely left at the default.
TEST_F(PageControlsTest, TheModeRadioStoresZeroAndOne) {
  Build();
  gu::BoxNode* flight = Button("Flight simulator");
  gu::BoxNode* shooter = Button("Traditional shooter");
  ASSERT_TRUE(flight && shooter);
  EXPECT_TRUE(shooter->IsPressed());
  EXPECT_FALSE(flight->IsPressed());
  Click(*flight);
  EXPECT_EQ(input_mouse_mode.Get(), 0);
  EXPECT_TRUE(flight->IsPressed());
  Click(*shooter);
  EXPECT_EQ(input_mouse_mode.Get(), 1);
}

// The setting is a reference, so a row works on the program's own option. The typed value differs
// from the default in each row.
struct NumberRow {
  Option<float>& setting;
  float fallback;
  float typed;
};

// The setting, the text field and the slider are views of one value: a write through the slider or
// the field must show in the other two at once, with no frame between.
TEST_F(PageControlsTest, EachNumberRowIsOneValueBehindItsFieldAndSlider) {
  Build();
  for (const NumberRow& row :
       {NumberRow{input_mouse_speed, 1.0f, 2.5f}, NumberRow{input_roll_speed, 1.0f, 0.5f},
        NumberRow{input_dead_zone, 0.01f, 0.2f}}) {
    gu::DataAbstract* value = row.setting.data.get();
    gu::TextNode* field = Field(value);
    gu::SliderValueBridge* bridge = Bridge(value);
    ASSERT_TRUE(field && bridge);
    // The range comes from the style, so it is read from the bridge and the expected values are
    // computed from it instead of being written down here.
    const float low = bridge->low.Get(), high = bridge->high.Get();
    const float fallback = row.fallback;
    EXPECT_EQ(row.setting.Get(), fallback);
    // The range of the shipped style holds the default.
    EXPECT_LT(low, fallback);
    EXPECT_GT(high, fallback);
    // The slider holds the place within the range as a fraction. In a range of 0 to 4, for
    // instance, a setting of 1 would put it at 0.25, and a slider at 0.5 would store 2.
    EXPECT_FLOAT_EQ(bridge->slider.Get(), (fallback - low) / (high - low));

    bridge->slider.Set(0.5f);
    EXPECT_FLOAT_EQ(row.setting.Get(), low + 0.5f * (high - low));
    EXPECT_EQ(field->text.Get(), row.setting.GetData()->ToString());

    // std::to_string writes six decimals, so 2.5 is typed as "2.500000" and the field has to parse
    // that back to the same number.
    field->text.Set(std::to_string(row.typed));
    EXPECT_FLOAT_EQ(row.setting.Get(), row.typed);
    EXPECT_FLOAT_EQ(bridge->slider.Get(), (row.typed - low) / (high - low));
  }
}

struct ToggleRow {
  const char* text;
  Option<int>& setting;
};

// The starting value is read, not assumed, because the toggles differ: Pause on alt tab defaults
// to 1 and Reverse Y to 0. The expected value 1 - before works for both, and the second click
// returns the setting to where it began.
TEST_F(PageControlsTest, EveryToggleSwitchesItsSetting) {
  Build();
  for (const ToggleRow& row :
       {ToggleRow{"Reverse X", input_mouse_reverse_x}, ToggleRow{"Reverse Y", input_mouse_reverse_y},
        ToggleRow{"Incremental throttle", input_accelerate_relative},
        ToggleRow{"Pause on alt tab", input_pause_on_alt_tab}}) {
    gu::BoxNode* box = Button(row.text);
    ASSERT_NE(box, nullptr) << row.text;
    const int before = row.setting.Get();
    EXPECT_EQ(box->IsPressed(), before == 1) << row.text;
    Click(*box);
    EXPECT_EQ(row.setting.Get(), 1 - before) << row.text;
    Click(*box);
    EXPECT_EQ(row.setting.Get(), before) << row.text;
  }
}

TEST_F(PageControlsTest, AFocusedKeyFieldTakesTheNextKeyOfTheWindow) {
  Build();
  gu::TextNode* field = Field(input_keys_turn_left.data.get());
  ASSERT_NE(field, nullptr);
  // Focus is what makes the field capture: the next key is stored as its binding instead of being
  // typed as text.
  gu::GetKeyboardManager()->SetFocus(Hold(field), gu::kFocusDirect);
  PressKey(GLFW_KEY_J);
  EXPECT_EQ(input_keys_turn_left.Get().ToString(), "J");
  EXPECT_EQ(field->text.Get(), "J");
  // The neighbouring action keeps its default, so the key went to the focused field alone.
  EXPECT_EQ(input_keys_turn_right.Get().ToString(), "Right");

  // The application still acts on a key it handles itself: Esc is bound and leaves the menu.
  display_current_fullscreen.Set(0);
  field = Field(input_keys_pause.data.get());
  gu::GetKeyboardManager()->SetFocus(Hold(field), gu::kFocusDirect);
  {
    testsupport::CaptureStreams quiet;
    PressKey(GLFW_KEY_ESCAPE);
  }
  EXPECT_EQ(input_keys_pause.Get().ToString(), "Esc");
  // Mode 0 is the game view: one press of Esc was both stored as the binding and acted on.
  EXPECT_EQ(ui_pager.Get(), 0);
  display_current_fullscreen.ResetToDefault();
}

TEST_F(PageControlsTest, AControllerFieldTakesTheWindowsJoystickAndThePartnerFollows) {
  Build();
  ContextWrapper* context = GetContextWrapper();
  context->joystick = Joystick();
  context->joystick.presence = 2;  // no device: the window layer leaves the injected state alone
  context->joystick.axis_count = 4;
  context->joystick.button_count = 4;
  gu::TextNode* left = Field(input_controller_turn_left.data.get());
  gu::TextNode* right = Field(input_controller_turn_right.data.get());
  ASSERT_TRUE(left && right);
  // Unlike keys, the joystick is polled: a field notices a changed state only when the update
  // event is sent, so each change below is followed by a frame before the checks.
  auto frame = [&] {
    testsupport::CaptureStreams quiet;
    context->update_event.Send(context);
  };

  gu::GetKeyboardManager()->SetFocus(Hold(left), gu::kFocusDirect);
  // Axes count from 0 in the state and from 1 in the binding's name, so axes[2] at -0.9 is read as
  // "-Axis 3". The partner field gets the opposite direction, "Axis 3".
  context->joystick.axes[2] = -0.9f;  // the third stick axis pushed the negative way
  frame();
  EXPECT_EQ(input_controller_turn_left.Get().ToString(), "-Axis 3");
  EXPECT_EQ(right->text.Get(), "Axis 3");
  EXPECT_EQ(input_controller_turn_right.Get().ToString(), "Axis 3");

  // A new focus takes a new snapshot: the held axis no longer counts, a pressed button does.
  gu::GetKeyboardManager()->SetFocus(nullptr, gu::kFocusDirect);
  gu::GetKeyboardManager()->SetFocus(Hold(left), gu::kFocusDirect);
  frame();
  EXPECT_EQ(left->text.Get(), "-Axis 3");
  // Bit 1 is the second button, hence "Button 2". A button has no opposite direction, so the
  // partner's binding is emptied.
  context->joystick.buttons = 1u << 1;
  frame();
  EXPECT_EQ(input_controller_turn_left.Get().ToString(), "Button 2");
  EXPECT_EQ(right->text.Get(), "");

  // A key clears the field; an axis on the partner is cleared with it.
  input_controller_turn_right.Set(gu::CtrlBinding("Axis 1"));
  // The pairing also works from the partner's side and without any capture: setting the right turn
  // to "Axis 1" turns the left one from "Button 2" into "-Axis 1".
  EXPECT_EQ(left->text.Get(), "-Axis 1");
  PressKey(GLFW_KEY_K);
  EXPECT_EQ(left->text.Get(), "");
  EXPECT_EQ(input_controller_turn_right.Get().ToString(), "");
  gu::GetKeyboardManager()->SetFocus(nullptr, gu::kFocusDirect);
  // The context outlives this test, so the injected joystick must not stay in it.
  context->joystick = Joystick();
}

// Every setting is first moved off its default, since one left at its default could not show
// whether the button touched it.
TEST_F(PageControlsTest, DefaultsResetsTheControlsAndNothingElse) {
  Build();
  input_mouse_mode.Set(0);
  input_mouse_speed.Set(3.0f);
  input_dead_zone.Set(0.3f);
  input_mouse_reverse_y.Set(1);
  input_pause_on_alt_tab.Set(0);
  input_keys_turn_up.Set(gu::KeyBinding("X"));
  input_keys_turn_down.Set(gu::KeyBinding("Y"));
  input_controller_pause.Set(gu::CtrlBinding("Button 5"));
  input_controller_roll_left.Set(gu::CtrlBinding("Axis 6"));
  // These three do not belong to the Controls page and must keep their values through the click.
  visual_gamma_correction.Set(2.5f);
  display_stereo_distance.Set(3.0f);
  game_difficulty.Set(2);

  gu::BoxNode* defaults = Button("Defaults");
  ASSERT_NE(defaults, nullptr);
  {
    testsupport::CaptureStreams quiet;
    Click(*defaults);
  }
  EXPECT_EQ(input_mouse_mode.Get(), 1);
  EXPECT_EQ(input_mouse_speed.Get(), 1.0f);
  EXPECT_EQ(input_dead_zone.Get(), 0.01f);
  EXPECT_EQ(input_mouse_reverse_y.Get(), 0);
  EXPECT_EQ(input_pause_on_alt_tab.Get(), 1);
  // Bindings are checked through their fields, which shows that the widgets follow the reset as
  // well as the settings.
  EXPECT_EQ(Field(input_keys_turn_up.data.get())->text.Get(), "Down");
  EXPECT_EQ(Field(input_keys_turn_down.data.get())->text.Get(), "Up");
  EXPECT_EQ(Field(input_controller_pause.data.get())->text.Get(), "");
  EXPECT_EQ(Field(input_controller_roll_left.data.get())->text.Get(), "Axis 4");
  // Roll right was never set directly; its partner's "Axis 6" changed it through the pairing, and
  // the reset has to bring both back.
  EXPECT_EQ(Field(input_controller_roll_right.data.get())->text.Get(), "-Axis 4");
  EXPECT_TRUE(Button("Traditional shooter")->IsPressed());

  EXPECT_EQ(visual_gamma_correction.Get(), 2.5f);
  EXPECT_EQ(display_stereo_distance.Get(), 3.0f);
  EXPECT_EQ(game_difficulty.Get(), 2);
  // The button leaves these three as they were set, so the test puts them back itself.
  visual_gamma_correction.ResetToDefault();
  display_stereo_distance.ResetToDefault();
  game_difficulty.ResetToDefault();
}

TEST_F(PageControlsTest, PauseOnAltTabDecidesWhetherLosingTheWindowPauses) {
  Build();
  ContextWrapper* context = GetContextWrapper();
  Drawer3D* view = GetGameView();
  ASSERT_NE(view, nullptr);
  for (int on : {1, 0}) {
    // A click flips the toggle, so it is made only when the setting differs from the wanted value.
    // From the default of 1, the first round needs no click and the second clicks once to reach 0.
    if (input_pause_on_alt_tab.Get() != on) Click(*Button("Pause on alt tab"));
    // Cleared in each round; otherwise the pause from the first round would still be there in the
    // second, where none is expected.
    view->paused = false;
    // The flag is set before the event is sent, because the handlers are given the context and can
    // read from it that the window lost focus.
    context->active = false;
    context->activate_event.Send(context);
    EXPECT_EQ(view->paused, on == 1) << on;
  }
  // Marks the shared context active again for the tests that follow.
  context->active = true;
}

}  // namespace page_controls_test
