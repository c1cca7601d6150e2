#include "glhelper/gu/gu_box.h"

#include <cstdlib>

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gu/gu_lookvalue.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"

namespace gu {

BoxNode::BoxNode(UIManager& mgr) : UINode(&mgr) {
  StyleManager& style = mgr.style;
  style.EnterSection("_box");
  ReadLookKeys(style);
  BindLookValue(style, "button_state", button_state);
  draw_to_screen_fb.Bind(style.GetData("draw_to_screen_fb"));
  if (!draw_to_screen_fb.data) draw_to_screen_fb.CreateData(0);
  blend_mode = style.GetInt("blend_mode", 0);
  on_wheel_up = style.GetEvent("on_wheel_up");
  on_wheel_down = style.GetEvent("on_wheel_down");
  on_click = style.GetEvent("on_click");
  style.LeaveSection();
}

math3::Vec2<double> BoxNode::GetPriority() {
  return priority;
}

void BoxNode::Draw(DrawParams& params) {
  if (!TakeSize(params)) return;
  const bool to_screen = draw_to_screen_fb.Get() != 0;
  GLint bound = 0;
  if (to_screen) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    BindCurrentFramebuffer();
  }
  const int look = Look();
  if (button_state.Get() != look) button_state.Set(look);
  SetLookColor(look);
  if (texture_size.x > 0) {
    DrawLookImage(look);
  } else {
    DrawFlatRect({0, 0}, drawn_size);
  }
  if (to_screen) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
}

void BoxNode::DrawLookImage(int look) {
  // Piece edges: the image's half size in from each side.
  const double xs[4] = {0, texture_size.x / 2, drawn_size.x - texture_size.x / 2, drawn_size.x};
  const double ys[4] = {0, texture_size.y / 2, drawn_size.y - texture_size.y / 2, drawn_size.y};
  struct Piece {
    int x0, y0, x1, y1;
    math3::Vec2<double> t1, t2;
  };
  // The right piece's texture corners lie a hair past the middle; the frame looks that way.
  static const Piece pieces[9] = {
      {0, 0, 1, 1, {0, 0}, {0.5, 0.5}},     {1, 0, 2, 1, {0.5, 0}, {0.5, 0.5}},
      {2, 0, 3, 1, {0.5, 0}, {1, 0.5}},     {0, 1, 1, 2, {0, 0.5}, {0.5, 0.5}},
      {1, 1, 2, 2, {0.5, 0.5}, {0.5, 0.5}}, {2, 1, 3, 2, {0.50001, 0.5}, {1, 0.50001}},
      {0, 2, 1, 3, {0, 0.5}, {0.5, 1}},     {1, 2, 2, 3, {0.5, 0.5}, {0.5, 1}},
      {2, 2, 3, 3, {0.5, 0.5}, {1, 1}},
  };
  BeginLookImage(textures[look], blend_mode);
  for (const Piece& p : pieces) DrawTexturedQuad({xs[p.x0], ys[p.y0]}, {xs[p.x1], ys[p.y1]}, p.t1, p.t2);
  EndLookImage();
}

void BoxNode::TrackHover(int event) {
  if (event == kMouseOutside) {
    hover_state.Set(0);
  } else if (event == kMouseOver) {
    hover_state.Set(1);
    SetHovered(true);
  }
}

bool BoxNode::OnMouse(const math3::Vec2<double>&, int event, const MouseState& now,
                      const MouseState& before) {
  // A click handler may take the box out of the tree; the steps after it still run on it.
  StrongPtr<UINode> hold(this);
  const bool over = event == kMouseOver;
  const bool left = event == kMouseOutside;
  // Down is the left button alone; up is no button at all.
  const bool down = now.buttons == 1;
  const bool up = now.buttons == 0;
  const bool was_down = before.buttons == 1;
  const bool was_up = before.buttons == 0;
  if (over) OnWheel(now.wheel - before.wheel);
  switch (button_mode.Get()) {
    case 0:
      TrackHover(event);
      if (left) state.Set(OffValue(state_pressed_value.Get()));
      if (was_down && up && IsPressed()) OnClick();
      if (down) {
        // A press that arrives with leaving (moved off and pressed between two dispatches) is elsewhere.
        if (was_up && !left) SetPressed();
      } else {
        ClearPressed();
      }
      break;
    case 1:
      TrackHover(event);
      if (was_down && !down) {
        const int pressed = state_pressed_value.Get();
        state.Set(state.Get() == pressed ? OffValue(pressed) : pressed);
        OnClick();
      }
      break;
    case 2:
      if (left) {
        hover_state.Set(0);
      } else if (over) {
        hover_state.Set(1);
        if (was_down && up) OnClick();
        if (down && was_up) SetPressed();
        SetHovered(true);
      }
      break;
    case 3:
      if (down && was_up) {
        SetPressed();
      } else if (!down) {
        ClearPressed();
      }
      TrackHover(event);
      // Pressed, it keeps the mouse until the button goes up.
      if (left && IsPressed()) SetHovered(true);
      break;
    default:
      break;
  }
  return true;
}

void BoxNode::OnWheel(int steps) {
  const StrongPtr<GUIEventSender> sender = steps > 0 ? on_wheel_up : on_wheel_down;
  if (!sender) return;
  for (int i = std::abs(steps); i > 0; --i) sender->Fire();
}

void BoxNode::OnClick() {
  Click(on_click);
}

}  // namespace gu
