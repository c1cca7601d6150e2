// The overlay: children stacked on one rectangle, later ones on top, with a style-chosen mouse routing.
#pragma once

#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_node.h"

namespace gu {

class OverlayNode : public UINode {
 public:
  // Binds "event_target" and "single_receiver" in the style section "_overlay".
  explicit OverlayNode(UIManager& manager);

  bool AcceptsChildren() override;
  // Componentwise maximum of the children's priorities.
  math3::Vec2<double> GetPriority() override;
  // Offers every child the whole area at the overlay's origin; takes the largest used size.
  void Draw(DrawParams& params) override;
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  // event_target n > 0: only the n-th child (n < 0 counts back from the last); 0: by single_receiver,
  // > 0 from the top until one handles it, < 0 from the bottom, 0 every child from the top.
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;

  DataRef<int> event_target;
  DataRef<int> single_receiver;
};

}  // namespace gu
