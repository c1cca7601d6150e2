// The spacer: an invisible leaf that takes the space it is offered within limits and lends its priority.
#pragma once

#include "glhelper/gu/gu_node.h"

namespace gu {

class SpacerNode : public UINode {
 public:
  // Reads its limits and priority from the style sections that are active; it enters none of its own.
  explicit SpacerNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size clamped to [min_size, max_size]; draws nothing.
  void Draw(DrawParams& params) override;

  math3::Vec2<double> min_size;
  math3::Vec2<double> max_size;
  math3::Vec2<double> priority;
};

}  // namespace gu
