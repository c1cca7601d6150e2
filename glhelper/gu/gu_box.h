// The box: a coloured or nine-piece textured rectangle that works as a push, toggle, radio or hold button.
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "glhelper/config/dataref.h"
#include "glhelper/config/guievent.h"
#include "glhelper/gu/gu_node.h"
#include "utils/color.h"

namespace gu {

class BoxNode : public UINode {
 public:
  // Reads its keys in the style section "_box" and loads the images they name.
  explicit BoxNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size within its limits; draws the look that hover and state select.
  void Draw(DrawParams& params) override;
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  // Runs the button mode's state machine; always handled.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  void OnChar(char c) override;
  virtual void OnClick();

  bool IsPressed() const { return state.Get() == state_pressed_value.Get(); }

  math3::Color<float> color0;
  math3::Color<float> color1;
  math3::Color<float> color2;
  GLuint textures[3] = {0, 0, 0};
  // A width above 0 selects the textured drawing.
  math3::Vec2<double> texture_size;
  int32_t blend_mode = 0;
  bool draw = true;
  // Non-zero draws into the framebuffer that stands for the screen, whatever is bound.
  DataRef<int> draw_to_screen_fb;
  math3::Vec2<double> min_size;
  math3::Vec2<double> max_size;
  math3::Vec2<double> priority;
  math3::Vec2<double> drawn_size;
  DataRef<int> state;
  DataRef<int> state_pressed_value;
  DataRef<int> hover_state;
  // 0 push, 1 toggle, 2 radio, 3 hold.
  DataRef<int> button_mode;
  // The look index of the last draw, for others to follow.
  DataRef<int> button_state;
  StrongPtr<GUIEventSender> on_click;

 private:
  // The look's image as a frame whose corners keep the image's size while edges and centre stretch.
  void DrawFrame(int look);
  // Writes the pressed value unless state holds it already.
  void Press();
  // Writes the off value when state holds the pressed value.
  void Release();
  // Over (event 0): hovered, and the parents keep routing the mouse here; left (1): not hovered.
  void TrackHover(int event);
};

}  // namespace gu
