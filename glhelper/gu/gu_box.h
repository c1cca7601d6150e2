// The box: a coloured or nine-piece textured rectangle that works as a push, toggle, radio or hold button.
#pragma once

#include <cstdint>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_button.h"
#include "glhelper/gu/gu_node.h"

namespace gu {

class BoxNode : public UINode, public ButtonLook {
 public:
  // Reads its keys in the style section "_box" and loads the images they name.
  explicit BoxNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size within its limits; draws the look that hover and state select.
  void Draw(DrawParams& params) override;
  // Runs the state machine of button_mode (0 push, 1 toggle, 2 radio, 3 hold) and fires the wheel events
  // for wheel steps over it; always handled.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  virtual void OnClick();

  int32_t blend_mode = 0;
  // Non-zero draws into the framebuffer that stands for the screen, whatever is bound.
  DataRef<int> draw_to_screen_fb;
  // The look index of the last draw, for others to follow.
  DataRef<int> button_state;
  // Fired once a wheel step up or down over the box; null unless the style names them.
  StrongPtr<GUIEventSender> on_wheel_up, on_wheel_down;
  // Last, so it is released before the values.
  StrongPtr<GUIEventSender> on_click;

 protected:
  // The look's image (there is one): a frame whose corners keep the image's size while edges and
  // centre stretch.
  virtual void DrawLookImage(int look);

 private:
  // Over: hovered, and the parents keep routing the mouse here; outside: not hovered.
  void TrackHover(int event);
  void OnWheel(int steps);
};

}  // namespace gu
