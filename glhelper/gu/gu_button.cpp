/*
 * Holds what button-like widgets share: reading the look's style keys, tracking the pressed state,
 * choosing one of three looks and drawing with immediate-mode GL. A widget calls ReadLookKeys
 * while its style section is active, then TakeSize on each draw call, and goes on to Look,
 * SetLookColor and the drawing helpers only if that returns true. Pressed means that state matches
 * state_pressed_value, which lets several buttons share one state.
 */
#include "glhelper/gu/gu_button.h"

#include <algorithm>
#include <array>
#include <string>

#include "glhelper/gl/texturemanager.h"
#include "glhelper/gu/gu_lookvalue.h"
#include "utils/log.h"

namespace gu {

namespace {

// Binds "state_pressed_value" from the style, or a private 1 when no active section has it.
void BindPressedValue(StyleManager& style, DataRef<int>& pressed_value) {
  pressed_value.Bind(style.GetData("state_pressed_value"));
  if (!pressed_value.data) pressed_value.CreateData(1);
}

void AutoIncrement(StyleManager& style, int button_mode, int pressed_value) {
  if (button_mode != 2 || style.GetInt("auto_increment", 1) == 0) return;
  // Puts in a new value object instead of changing the old one, so the button that just bound the
  // old one keeps its number and the next finds one higher.
  style.ReplaceValue("state_pressed_value",
                     StrongPtr<DataAbstract, true>(new DataUncached<int>(pressed_value + 1)));
}

// Loads the named images through the texture manager into the looks' ids and returns the largest width
// and height. A missing image repeats the look before it; without names all ids are 0.
math3::Vec2<double> LoadLookTextures(const std::array<std::string, 3>& names, GLuint (&ids)[3]) {
  math3::Vec2<double> size(0, 0);
  for (int i = 0; i < 3; ++i) {
    if (names[i].empty()) {
      // Names "a", empty, "c" give the ids of a, a and c.
      ids[i] = i == 0 ? 0 : ids[i - 1];
      continue;
    }
    GLMTexture& t = GetGLMTextureManager()->GetTexture(names[i]);
    ids[i] = t.id;
    size = {std::max(size.x, static_cast<double>(t.width)), std::max(size.y, static_cast<double>(t.height))};
  }
  return size;
}

}  // namespace

void ButtonLook::ReadLookKeys(StyleManager& style) {
  BindLookValue(style, "hover_state", hover_state);
  BindLookValue(style, "state", state);
  BindPressedValue(style, state_pressed_value);
  button_mode.Bind(style.GetData("button_mode"));
  // Must follow the binding of state_pressed_value, or this button would take the number meant for
  // the next.
  AutoIncrement(style, button_mode.Get(), state_pressed_value.Get());
  draw = style.GetInt("draw", 1) != 0;
  min_size = style.GetVec2("min_size", {0, 0});
  max_size = style.GetVec2("max_size", {1e20, 1e20});
  priority = style.GetVec2("priority", {0, 0});
  color0 = style.GetColor("color0", {0, 0, 1});
  color1 = style.GetColor("color1", {0, 0.5f, 1});
  color2 = style.GetColor("color2", {1, 0, 0});
  const std::array<std::string, 3> names = {style.GetString("texture0"), style.GetString("texture1"),
                                            style.GetString("texture2")};
  texture_size = LoadLookTextures(names, textures);
  // At least the image's size, so a frame's corners, each half the image, have room side by side.
  min_size = {std::max(min_size.x, texture_size.x), std::max(min_size.y, texture_size.y)};
}

void ButtonLook::SetPressed() {
  const int pressed = state_pressed_value.Get();
  if (state.Get() != pressed) state.Set(pressed);
}

void ButtonLook::ClearPressed() {
  // The check matters when the state is shared: a button that is not the pressed one must not
  // clear another's press.
  if (IsPressed()) state.Set(OffValue(state_pressed_value.Get()));
}

bool ButtonLook::TakeSize(DrawParams& params) {
  params.used_size = ClampedSize(params.size, min_size, max_size);
  drawn_size = params.used_size;
  // The size is reported in every pass, but true comes back only in a drawing pass with draw
  // switched on.
  return params.draw_flag == DrawParams::kDraw && draw;
}

int ButtonLook::Look() const {
  // Idle is 0 and hovered 1; pressed adds 2 and the cap makes hovered and pressed, 3, the same
  // look as pressed.
  return std::max(0, std::min(hover_state.Get() + (IsPressed() ? 2 : 0), 2));
}

void ButtonLook::SetLookColor(int look) const {
  const math3::Color<float>& c = look == 0 ? color0 : look == 1 ? color1 : color2;
  glColor3f(c.r, c.g, c.b);
}

void SetBlendMode(int mode) {
  switch (mode) {
    case 0:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case 1:
      glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case 2:
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case 3:
      glBlendFunc(GL_ONE, GL_ONE);
      break;
    default:
      // An unknown mode keeps whatever blend function was set before.
      break;
  }
}

void BeginLookImage(GLuint id, int blend_mode) {
  glEnable(GL_TEXTURE_2D);
  glAlphaFunc(GL_GREATER, 0.02f);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  SetBlendMode(blend_mode);
  // Binding has to come before glBegin, since GL refuses it inside; until EndLookImage the caller
  // may send only vertex data.
  glBindTexture(GL_TEXTURE_2D, id);
  glBegin(GL_QUADS);
}

void EndLookImage() {
  // The states are switched off, not restored, so callers that had them enabled must enable them
  // again.
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
}

void DrawFlatRect(const math3::Vec2<double>& p1, const math3::Vec2<double>& p2) {
  glBegin(GL_QUADS);
  glVertex2d(p1.x, p1.y);
  glVertex2d(p1.x, p2.y);
  glVertex2d(p2.x, p2.y);
  glVertex2d(p2.x, p1.y);
  glEnd();
}

void Click(const StrongPtr<GUIEventSender>& on_click) {
  utils::OutLine("Box::OnClick()");
  if (on_click) on_click->Fire();
}

}  // namespace gu
