// The slider: a handle dragged along x that publishes its position, 0 to 1, as a shared value.
#pragma once

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_button.h"
#include "glhelper/gu/gu_node.h"

namespace gu {

// The handle is texture_size large, (0, 0) without images, which leaves it invisible. button_mode is read
// only when built (mode 2 counts pressed values up); the drag maps pointer positions with the width of
// drawn_size.
class SliderNode : public UINode, public ButtonLook {
 public:
  // Reads its keys in the style section "_slider" and loads the handle images they name.
  explicit SliderNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size within its limits, never taller than its minimum; draws the handle at the
  // value's place.
  void Draw(DrawParams& params) override;
  // A press with button 0 over the slider grabs the handle, moves follow the pointer also beyond the
  // ends, and the release moves it a last time and clicks; always handled.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  virtual void OnClick();

  bool dragging = false;
  // From the handle's left edge to where the pointer holds it.
  float grab_offset = 0;
  DataRef<float> value;
  // Last, so it is released before the values.
  StrongPtr<GUIEventSender> on_click;

 private:
  // The value that puts the grabbed point of the handle at x, clamped to the track.
  void MoveKnob(double x);
};

}  // namespace gu
