// What boxes and sliders share: three looks picked by hover and pressed state, an image per look, a
// pressed value that radio groups count up, and the click event.
#pragma once

#include <GL/glew.h>

#include <array>
#include <string>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/config/stylemanager.h"
#include "utils/color.h"
#include "utils/vec.h"

namespace gu {

// The value of `state` while a button with this pressed value is not pressed.
inline int OffValue(int pressed_value) {
  return pressed_value == 0 ? 1 : 0;
}

// 0 idle, 1 hovered, 2 pressed. A negative hover value that other code wrote counts as not hovered.
int LookIndex(int hover, bool pressed);
// Sets the GL colour to the look's.
void SetLookColor(int look, const math3::Color<float>& color0, const math3::Color<float>& color1,
                  const math3::Color<float>& color2);

// Binds "state_pressed_value" from the style, or a private 1 when no active section has it.
void BindPressedValue(StyleManager& style, DataRef<int>& pressed_value);

// In mode 2 with "auto_increment" (default 1) non-zero, the innermost section that has
// "state_pressed_value" gets a new value one above this button's, so the next button of the group takes it.
void AutoIncrement(StyleManager& style, int button_mode, int pressed_value);

// The names under "texture0", "texture1" and "texture2".
std::array<std::string, 3> TextureNames(StyleManager& style);

// Loads the named images through the texture manager into the looks' ids and returns the largest width
// and height. A missing image repeats the look before it; without names all ids are 0.
math3::Vec2<double> LoadLookTextures(const std::array<std::string, 3>& names, GLuint (&ids)[3]);

// Blend functions of the blend modes 0 to 3; other modes keep the current one.
void SetBlendMode(int mode);
// Texturing with the image, an alpha test that drops nearly clear fragments and blending are on, and a
// quad batch is open, until EndLookImage.
void BeginLookImage(GLuint id, int blend_mode);
void EndLookImage();

// An untextured quad in the current colour.
void DrawFlatRect(const math3::Vec2<double>& p1, const math3::Vec2<double>& p2);

// Prints the click line, then fires the sender when there is one.
void Click(const StrongPtr<GUIEventSender>& on_click);

}  // namespace gu
