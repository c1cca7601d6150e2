// What boxes and sliders share: three looks picked by hover and pressed state, an image per look, a
// pressed value that radio groups count up, and the click event.
#pragma once

#include <GL/glew.h>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/config/stylemanager.h"
#include "glhelper/gu/gu_drawparams.h"
#include "utils/color.h"
#include "utils/vec.h"

namespace gu {

// The value of `state` while a button with this pressed value is not pressed.
inline int OffValue(int pressed_value) {
  return pressed_value == 0 ? 1 : 0;
}

// The look and button state that boxes and sliders share, with the keys of their style sections that
// fill it. A node inherits it beside gu::UINode and keeps its own click event as its last member, so the
// event goes before the values when the node is destroyed.
struct ButtonLook {
  // Reads, in the section the node entered: "hover_state" and "state" (with BindLookValue),
  // "state_pressed_value" (a private 1 when no active section has it), "button_mode", then "auto_increment"
  // in mode 2 (non-zero gives the innermost section that has "state_pressed_value" a new value one above this
  // one, so the next button of the group takes it), "draw", "min_size", "max_size", "priority", "color0" to
  // "color2", and the images "texture0" to "texture2". min_size grows to the largest image.
  void ReadLookKeys(StyleManager& style);

  bool IsPressed() const { return state.Get() == state_pressed_value.Get(); }
  // Writes the pressed value unless state holds it already.
  void SetPressed();
  // Writes the off value when state holds the pressed value.
  void ClearPressed();
  // Takes the offered size within the limits into params and drawn_size; true when the pass draws.
  bool TakeSize(DrawParams& params);
  // 0 idle, 1 hovered, 2 pressed. A negative hover value that other code wrote counts as not hovered.
  int Look() const;
  // Sets the GL colour to the look's.
  void SetLookColor(int look) const;

  math3::Color<float> color0;
  math3::Color<float> color1;
  math3::Color<float> color2;
  GLuint textures[3] = {0, 0, 0};
  // The largest width and height of the images; a width above 0 selects the textured drawing.
  math3::Vec2<double> texture_size;
  bool draw = true;
  math3::Vec2<double> min_size;
  math3::Vec2<double> max_size;
  math3::Vec2<double> priority;
  math3::Vec2<double> drawn_size;
  DataRef<int> state;
  DataRef<int> state_pressed_value;
  DataRef<int> hover_state;
  DataRef<int> button_mode;
};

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
