// The Controls page used as a player would, through the window layer's input events: clicks, a slider
// drag, typing, a key and a joystick input captured; the settings written at exit come back in the
// settings and the widgets after a fresh load and build.
#include <GL/glew.h>
// glew before glfw, which would pull in gl.h
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_slider.h"
#include "shell/optionsfile.h"
#include "shell/startup.h"
#include "tests/ui/clicks.h"
#include "tests/ui/controls_page_fixture.h"

namespace page_controls_clicks_test {

using math3::Vec2;
using uitest::ControlsPageTest;

class ControlsPageClicks : public ControlsPageTest {
 protected:
  // A small arena keeps each frame of the software renderer short.
  void SetUp() override {
    ControlsPageTest::SetUp();
    visual_max_scene_stars.Set(2000);
  }
  void TearDown() override {
    GetContextWrapper()->joystick = Joystick();
    ControlsPageTest::TearDown();
    visual_max_scene_stars.ResetToDefault();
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

  // The centre of a node that fills its align, where the last frame drew it; checked with the
  // interface's own hit test, which is much quicker than probing the whole window for it.
  Vec2<int> Centre(gu::UINode* node) {
    auto* align = node ? dynamic_cast<gu::AlignNode*>(node->GetParent()) : nullptr;
    if (!align) {
      ADD_FAILURE() << "no align around the widget";
      return Vec2<int>(-1, -1);
    }
    const Vec2<double> c = align->draw_position.Get() + align->child_size * 0.5;
    const Vec2<int> at(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)));
    EXPECT_TRUE(HitAt(node, at)) << "widget not at " << at.x << "," << at.y;
    HitAt(node, Vec2<int>(-1000, -1000));
    return at;
  }
  bool HitAt(gu::UINode* node, const Vec2<int>& at) {
    MouseState state;
    state.x = at.x;
    state.y = at.y;
    gui->mUIManager.root->DispatchMouse(Vec2<double>(at.x, at.y), gu::kMouseOver, state, state);
    return node->IsHovered();
  }

  // The pointer reaches the widgets with the next frame; button changes reach them from the window
  // layer's callback at once.
  void ClickOn(gu::UINode* node) {
    const Vec2<int> at = Centre(node);
    glfw27::OnCursorPos(glfw27::Window(), at.x, at.y);
    uitest::RunFrames(1);
    MouseButton(GLFW_PRESS);
    MouseButton(GLFW_RELEASE);
  }
  static void MouseButton(int action) {
    glfw27::OnMouseButton(glfw27::Window(), GLFW_MOUSE_BUTTON_LEFT, action, 0);
  }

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

  // A drag in one move; the slider follows moves from the frame after the press on.
  static void Drag(const Vec2<int>& from, const Vec2<int>& to) {
    glfw27::OnCursorPos(glfw27::Window(), from.x, from.y);
    uitest::RunFrames(1);
    MouseButton(GLFW_PRESS);
    uitest::RunFrames(1);
    glfw27::OnCursorPos(glfw27::Window(), to.x, to.y);
    uitest::RunFrames(1);
    MouseButton(GLFW_RELEASE);
  }
};

TEST_F(ControlsPageClicks, WhatThePlayerSetIsSavedAtExitAndShownAgain) {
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
  const Vec2<int> track = Centre(Slider(input_mouse_speed.data.get()));
  Drag(track, Vec2<int>(track.x + 30, track.y));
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
  // The file keeps a number to six digits.
  EXPECT_FLOAT_EQ(input_mouse_speed.Get(), dragged);
  EXPECT_EQ(input_dead_zone.Get(), 0.25f);
  EXPECT_EQ(input_keys_turn_left.Get().ToString(), "J");
  EXPECT_EQ(input_controller_turn_up.Get().ToString(), "Axis 5");
  EXPECT_EQ(input_controller_turn_down.Get().ToString(), "-Axis 5");

  Build();
  EXPECT_TRUE(Button("Flight simulator")->IsPressed());
  EXPECT_FALSE(Button("Traditional shooter")->IsPressed());
  EXPECT_EQ(Field(input_dead_zone.data.get())->text.Get(), "0.25");
  EXPECT_FLOAT_EQ(Bridge(input_mouse_speed.data.get())->slider.Get(), (dragged - low) / (high - low));
  EXPECT_EQ(Field(input_keys_turn_left.data.get())->text.Get(), "J");
  EXPECT_EQ(Field(input_controller_turn_up.data.get())->text.Get(), "Axis 5");
  EXPECT_EQ(Field(input_controller_turn_down.data.get())->text.Get(), "-Axis 5");
}

}  // namespace page_controls_clicks_test
