// The slider: a handle dragged along x that publishes its position, 0 to 1, as a shared value.
#pragma once

#include <GL/glew.h>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_node.h"
#include "utils/color.h"

namespace gu {

class SliderNode : public UINode {
 public:
  // Reads its keys in the style section "_slider" and loads the handle images they name.
  explicit SliderNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size within its limits, never taller than its minimum; draws the handle at the
  // value's place.
  void Draw(DrawParams& params) override;
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  // A press with button 0 grabs the handle, moves follow the pointer also beyond the ends, and the
  // release clicks; always handled.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnChar(char c) override;
  virtual void OnClick();

  bool IsPressed() const { return state.Get() == state_pressed_value.Get(); }

  math3::Color<float> color0;
  math3::Color<float> color1;
  math3::Color<float> color2;
  GLuint textures[3] = {0, 0, 0};
  // The handle's size; (0, 0) without images, which leaves the handle invisible.
  math3::Vec2<double> texture_size;
  bool dragging = false;
  // From the handle's left edge to where the pointer holds it.
  float grab_offset = 0;
  bool draw = true;
  math3::Vec2<double> min_size;
  math3::Vec2<double> max_size;
  math3::Vec2<double> priority;
  // The drag maps pointer positions with its width.
  math3::Vec2<double> drawn_size;
  DataRef<int> state;
  DataRef<int> state_pressed_value;
  DataRef<int> hover_state;
  // Read when built: mode 2 counts pressed values up.
  DataRef<int> button_mode;
  DataRef<float> value;
  // Last, so it is released before the values.
  StrongPtr<GUIEventSender> on_click;
};

}  // namespace gu
