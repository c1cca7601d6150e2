#include "glhelper/gu/gu_button.h"

#include <algorithm>

#include "glhelper/gl/texturemanager.h"
#include "utils/log.h"

namespace gu {

int LookIndex(int hover, bool pressed) {
  return std::max(0, std::min(hover + (pressed ? 2 : 0), 2));
}

void SetLookColor(int look, const math3::Color<float>& color0, const math3::Color<float>& color1,
                  const math3::Color<float>& color2) {
  const math3::Color<float>& c = look == 0 ? color0 : look == 1 ? color1 : color2;
  glColor3f(c.r, c.g, c.b);
}

void BindPressedValue(StyleManager& style, DataRef<int>& pressed_value) {
  pressed_value.Bind(style.GetData("state_pressed_value"));
  if (!pressed_value.data) pressed_value.CreateData(1);
}

void AutoIncrement(StyleManager& style, int button_mode, int pressed_value) {
  if (button_mode != 2 || style.GetInt("auto_increment", 1) == 0) return;
  style.ReplaceValue("state_pressed_value",
                     StrongPtr<DataAbstract, true>(new DataUncached<int>(pressed_value + 1)));
}

std::array<std::string, 3> TextureNames(StyleManager& style) {
  return {style.GetString("texture0"), style.GetString("texture1"), style.GetString("texture2")};
}

math3::Vec2<double> LoadLookTextures(const std::array<std::string, 3>& names, GLuint (&ids)[3]) {
  math3::Vec2<double> size(0, 0);
  for (int i = 0; i < 3; ++i) {
    if (names[i].empty()) {
      ids[i] = i == 0 ? 0 : ids[i - 1];
      continue;
    }
    GLMTexture& t = GetGLMTextureManager()->GetTexture(names[i]);
    ids[i] = t.id;
    size = {std::max(size.x, static_cast<double>(t.width)), std::max(size.y, static_cast<double>(t.height))};
  }
  return size;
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
      break;
  }
}

void BeginLookImage(GLuint id, int blend_mode) {
  glEnable(GL_TEXTURE_2D);
  glAlphaFunc(GL_GREATER, 0.02f);
  glEnable(GL_ALPHA_TEST);
  glEnable(GL_BLEND);
  SetBlendMode(blend_mode);
  glBindTexture(GL_TEXTURE_2D, id);
  glBegin(GL_QUADS);
}

void EndLookImage() {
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
