#include "glhelper/gu/gu_box.h"

#include "glhelper/gl/glmath.h"
#include "glhelper/gl/glstate.h"
#include "glhelper/gu/gu_button.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"

namespace gu {

BoxNode::BoxNode(UIManager& mgr) : UINode(&mgr) {
  StyleManager& style = mgr.style;
  style.EnterSection("_box");
  hover_state.Bind(style.GetData("hover_state"));
  state.Bind(style.GetData("state"));
  BindPressedValue(style, state_pressed_value);
  button_mode.Bind(style.GetData("button_mode"));
  AutoIncrement(style, button_mode.Get(), state_pressed_value.Get());
  button_state.Bind(style.GetData("button_state"));
  draw = style.GetInt("draw", 1) != 0;
  draw_to_screen_fb.Bind(style.GetData("draw_to_screen_fb"));
  if (!draw_to_screen_fb.data) draw_to_screen_fb.CreateData(0);
  min_size = style.GetVec2("min_size", {0, 0});
  max_size = style.GetVec2("max_size", {1e20, 1e20});
  priority = style.GetVec2("priority", {0, 0});
  color0 = style.GetColor("color0", {0, 0, 1});
  color1 = style.GetColor("color1", {0, 0.5f, 1});
  color2 = style.GetColor("color2", {1, 0, 0});
  const std::array<std::string, 3> names = TextureNames(style);
  blend_mode = style.GetInt("blend_mode", 0);
  on_click = style.GetEvent("on_click");
  texture_size = LoadLookTextures(names, textures);
  min_size = {std::max(min_size.x, texture_size.x), std::max(min_size.y, texture_size.y)};
  style.LeaveSection();
}

math3::Vec2<double> BoxNode::GetPriority() {
  return priority;
}

void BoxNode::Draw(DrawParams& params) {
  params.used_size = ClampedSize(params.size, min_size, max_size);
  drawn_size = params.used_size;
  if (params.draw_flag != 1 || !draw) return;
  const bool to_screen = draw_to_screen_fb.Get() != 0;
  GLint bound = 0;
  if (to_screen) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    BindCurrentFramebuffer();
  }
  const int look = LookIndex(hover_state.Get(), IsPressed());
  if (button_state.Get() != look) button_state.Set(look);
  SetLookColor(look, color0, color1, color2);
  if (texture_size.x > 0) {
    DrawFrame(look);
  } else {
    DrawFlatRect({0, 0}, drawn_size);
  }
  if (to_screen) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(bound));
}

void BoxNode::DrawFrame(int look) {
  using V = math3::Vec2<double>;
  // Piece edges: the image's half size in from each side.
  const double xs[4] = {0, texture_size.x / 2, drawn_size.x - texture_size.x / 2, drawn_size.x};
  const double ys[4] = {0, texture_size.y / 2, drawn_size.y - texture_size.y / 2, drawn_size.y};
  struct Piece {
    int x0, y0, x1, y1;
    V t1, t2;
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

void BoxNode::ShowRect(UINode*, double, double, double, double) {}

void BoxNode::BroadcastDown() {}

void BoxNode::OnChar(char) {}

void BoxNode::Press() {
  const int pressed = state_pressed_value.Get();
  if (state.Get() != pressed) state.Set(pressed);
}

void BoxNode::TrackHover(int event) {
  if (event == 1) {
    hover_state.Set(0);
  } else if (event == 0) {
    hover_state.Set(1);
    SetHovered(true);
  }
}

void BoxNode::Release() {
  if (IsPressed()) state.Set(OffValue(state_pressed_value.Get()));
}

bool BoxNode::OnMouse(const math3::Vec2<double>&, int event, const MouseState& now,
                      const MouseState& before) {
  // A click handler may take the box out of the tree; the steps after it still run on it.
  StrongPtr<UINode> hold(this);
  const bool over = event == 0;
  const bool left = event == 1;
  // Down is the left button alone; up is no button at all.
  const bool down = now.buttons == 1;
  const bool up = now.buttons == 0;
  const bool was_down = before.buttons == 1;
  const bool was_up = before.buttons == 0;
  switch (button_mode.Get()) {
    case 0:
      TrackHover(event);
      if (left) state.Set(OffValue(state_pressed_value.Get()));
      if (was_down && up && IsPressed()) OnClick();
      if (down) {
        if (was_up) Press();
      } else {
        Release();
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
        if (down && was_up) Press();
        SetHovered(true);
      }
      break;
    case 3:
      if (down && was_up) {
        Press();
      } else if (!down) {
        Release();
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

void BoxNode::OnClick() {
  Click(on_click);
}

}  // namespace gu
