// Shared by the world tests: the window context's input state set by hand, keys held through the window
// layer's key callback, and settings put back after each test.
#pragma once

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/window/baseglutils.h"
#include "glhelper/window/glfw27.h"
#include "settings/settings.h"

namespace worldtest {

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx = GetContextWrapper();
    ASSERT_NE(ctx, nullptr);
    ctx->width = 800;
    ctx->height = 600;
    ctx->mouse = MouseState();
    ctx->joystick = Joystick();
  }

  void TearDown() override {
    for (int key : held) glfw27::OnKey(nullptr, glfw27::KeyToGlfw3(key), 0, GLFW_RELEASE, 0);
    for (gu::DataRefAbstract* setting : changed) setting->ResetToDefault();
    if (ctx) ctx->joystick = Joystick();
  }

  // Holds a key, given by its name as the bindings write it ("Left", "W", "Left_Shift").
  void Hold(const std::string& name) {
    const int key = gu::KeyBinding::FromName(name);
    glfw27::OnKey(nullptr, glfw27::KeyToGlfw3(key), 0, GLFW_PRESS, 0);
    held.push_back(key);
  }

  template <class T>
  void Set(Option<T>& setting, const T& value) {
    setting.Set(value);
    changed.push_back(&setting);
  }
  void SetBinding(Option<gu::CtrlBinding>& setting, const std::string& text) {
    Set(setting, gu::CtrlBinding(text));
  }

  // The window's joystick with the given axes (axis n of the bindings at index n - 1) and buttons.
  void SetJoystick(const std::vector<float>& axes, uint64_t buttons) {
    Joystick& j = ctx->joystick;
    j.presence = 1;
    j.axis_count = static_cast<int>(axes.size());
    for (size_t i = 0; i < axes.size(); ++i) j.axes[i] = axes[i];
    j.button_count = 8;
    j.buttons = buttons;
  }

  ContextWrapper* ctx = nullptr;
  std::vector<int> held;
  std::vector<gu::DataRefAbstract*> changed;
};

}  // namespace worldtest
