#include "glhelper/gu/gu_slider.h"

#include <algorithm>

#include "glhelper/gl/glmath.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"

namespace gu {

SliderNode::SliderNode(UIManager& mgr) : UINode(&mgr) {
  StyleManager& style = mgr.style;
  style.EnterSection("_slider");
  ReadLookKeys(style);
  value.Bind(style.GetData("value"));
  max_size.y = min_size.y;
  on_click = style.GetEvent("on_click");
  style.LeaveSection();
}

math3::Vec2<double> SliderNode::GetPriority() {
  return priority;
}

void SliderNode::Draw(DrawParams& params) {
  if (!TakeSize(params)) return;
  const int look = Look();
  SetLookColor(look);
  const float travel = std::max(0.f, static_cast<float>(drawn_size.x - texture_size.x));
  const float v = std::min(std::max(value.Get(), 0.f), 1.f);
  const math3::Vec2<double> low(travel * v, 0);
  const math3::Vec2<double> high(low.x + texture_size.x, texture_size.y);
  if (texture_size.x > 0) {
    BeginLookImage(textures[look], 0);
    DrawTexturedQuad(low, high, {0, 0}, {1, 1});
    EndLookImage();
  } else {
    DrawFlatRect(low, high);
  }
}

bool SliderNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& now,
                         const MouseState& before) {
  // A click handler may take the slider out of the tree; the steps after it still run on it.
  StrongPtr<UINode> hold(this);
  const bool down = (now.buttons & 1) != 0;
  const bool was_down = (before.buttons & 1) != 0;
  const double handle = texture_size.x;
  hover_state.Set(event == kMouseOutside ? 0 : 1);
  if (was_down && !down && IsPressed()) {
    // A release can arrive with the last move of the drag: the knob goes there before the click.
    if (dragging) MoveKnob(position.x);
    OnClick();
    dragging = false;
  }
  if (down) {
    // A press starts a drag only over the slider: the event that tells a slider still marked hovered
    // that the pointer left may carry a press meant for another widget.
    if (!was_down && !IsPressed() && event != kMouseOutside) {
      dragging = true;
      SetPressed();
      const double travel = std::max(0.0, drawn_size.x - handle);
      grab_offset = static_cast<float>(position.x - value.Get() * travel);
      if (grab_offset < 0 || grab_offset > handle) grab_offset = static_cast<float>(handle / 2);
    }
    if (dragging) {
      MoveKnob(position.x);
      SetHovered(true);
    }
    return true;
  }
  if (IsPressed()) {
    ClearPressed();
    dragging = false;
  } else if (dragging) {
    SetHovered(true);
  }
  return true;
}

void SliderNode::MoveKnob(double x) {
  const double travel = drawn_size.x - texture_size.x;
  if (travel <= 0) return;
  const float v = static_cast<float>(std::min(std::max((x - grab_offset) / travel, 0.0), 1.0));
  if (value.Get() != v) value.Set(v);
}

void SliderNode::OnClick() {
  Click(on_click);
}

}  // namespace gu
