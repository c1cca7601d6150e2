// The Controls page used as a player would, through the window layer's input events: clicks, a slider
// drag, typing, a key and a joystick input captured; the settings written at exit come back in the
// settings and the widgets after a fresh load and build.
#include <GL/glew.h>
// glew before glfw, which would pull in gl.h
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>

#include "glhelper/gu/gu_slider.h"
#include "shell/optionsfile.h"
#include "shell/startup.h"
#include "tests/shell/interface/controls_page_fixture.h"
#include "tests/ui/clicks.h"

namespace page_controls_clicks_test {

using uitest::ControlsPageTest;

class PageControlsClicks : public ControlsPageTest {
 protected:
  void TearDown() override {
    GetContextWrapper()->joystick = Joystick();
    ControlsPageTest::TearDown();
  }

  // The slider node of the number row of the setting.
  gu::SliderNode* Slider(const gu::DataAbstract* value) {
    gu::SliderValueBridge* bridge = Bridge(value);
    gu::SliderNode* found = nullptr;
    uitest::WalkTree(Controls(), [&](gu::UINode* node) {
      auto* slider = dynamic_cast<gu::SliderNode*>(node);
      if (bridge && slider && slider->value.data.get() == bridge->slider.data.get()) found = slider;
    });
    return found;
  }

  void ClickOn(gu::UINode* node) { ASSERT_TRUE(uitest::ClickNode(gui->mUIManager, node)); }

  // The label of the whole tree showing the text.
  gu::UINode* AnyLabel(const std::string& text) {
    gu::UINode* found = nullptr;
    uitest::WalkTree(gui->mUIManager.root.get(), [&](gu::UINode* node) {
      auto* t = dynamic_cast<gu::TextNode*>(node);
      if (!found && t && t->text.Get() == text) found = t;
    });
    return found;
  }

  // Key events reach the widgets at once, through the window layer's callback; no frame is needed.
  static void Key(int glfw_key, int action) { glfw27::OnKey(glfw27::Window(), glfw_key, 0, action, 0); }
  static void Tap(int glfw_key) {
    Key(glfw_key, GLFW_PRESS);
    Key(glfw_key, GLFW_RELEASE);
  }
};

TEST_F(PageControlsClicks, WhatThePlayerSetIsSavedAtExitAndShownAgain) {
  Build();
  ContextWrapper* context = GetContextWrapper();
  context->joystick = Joystick();
  context->joystick.presence = 2;  // no device: the window layer leaves the injected state alone
  context->joystick.axis_count = 6;
  uitest::RunFrames(1);

  ClickOn(AnyLabel("Controls"));
  ASSERT_EQ(gui->mSelectedPage.Get(), uitest::kControlsPage);
  uitest::RunFrames(1);  // lays the page out
  ClickOn(Label("Flight simulator"));
  EXPECT_EQ(input_mouse_mode.Get(), 0);

  gu::SliderValueBridge* speed = Bridge(input_mouse_speed.data.get());
  ASSERT_NE(speed, nullptr);
  const float low = speed->low.Get(), high = speed->high.Get();
  ASSERT_TRUE(uitest::DragNode(gui->mUIManager, Slider(input_mouse_speed.data.get()), 30));
  const float dragged = input_mouse_speed.Get();
  EXPECT_GT(dragged, low + 0.5f * (high - low));
  EXPECT_EQ(Field(input_mouse_speed.data.get())->text.Get(), input_mouse_speed.GetData()->ToString());

  ClickOn(Field(input_dead_zone.data.get()));
  Key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
  Tap(GLFW_KEY_A);
  Key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
  uitest::TypeText("0.25");
  EXPECT_EQ(input_dead_zone.Get(), 0.25f);
  gu::SliderValueBridge* zone = Bridge(input_dead_zone.data.get());
  EXPECT_FLOAT_EQ(zone->slider.Get(), (0.25f - zone->low.Get()) / (zone->high.Get() - zone->low.Get()));

  ClickOn(Field(input_keys_turn_left.data.get()));
  Tap(GLFW_KEY_J);
  EXPECT_EQ(input_keys_turn_left.Get().ToString(), "J");
  uitest::RunFrames(1);  // lays out the grid again around the key field's new text

  ClickOn(Field(input_controller_turn_up.data.get()));
  context->joystick.axes[4] = 0.9f;
  uitest::RunFrames(1);
  EXPECT_EQ(input_controller_turn_up.Get().ToString(), "Axis 5");
  EXPECT_EQ(Field(input_controller_turn_down.data.get())->text.Get(), "-Axis 5");

  // The program's way out: the interface goes, then the settings are written.
  gui.reset();
  onexit(true);
  ResetInputSettings();
  LoadOptions();
  EXPECT_EQ(input_mouse_mode.Get(), 0);
  // The file keeps a number to six significant digits.
  EXPECT_NEAR(input_mouse_speed.Get(), dragged, dragged * 5e-6);
  EXPECT_EQ(input_dead_zone.Get(), 0.25f);
  EXPECT_EQ(input_keys_turn_left.Get().ToString(), "J");
  EXPECT_EQ(input_controller_turn_up.Get().ToString(), "Axis 5");
  EXPECT_EQ(input_controller_turn_down.Get().ToString(), "-Axis 5");

  Build();
  EXPECT_TRUE(Button("Flight simulator")->IsPressed());
  EXPECT_FALSE(Button("Traditional shooter")->IsPressed());
  EXPECT_EQ(Field(input_dead_zone.data.get())->text.Get(), "0.25");
  EXPECT_NEAR(Bridge(input_mouse_speed.data.get())->slider.Get(), (dragged - low) / (high - low), 5e-6);
  EXPECT_EQ(Field(input_keys_turn_left.data.get())->text.Get(), "J");
  EXPECT_EQ(Field(input_controller_turn_up.data.get())->text.Get(), "Axis 5");
  EXPECT_EQ(Field(input_controller_turn_down.data.get())->text.Get(), "-Axis 5");
}

}  // namespace page_controls_clicks_test
