// The test node: a debugging leaf that paints its rectangle, labels it with its size and marks the pointer.
#pragma once

#include <string>

#include "glhelper/gu/gu_node.h"

namespace gu {

class TestNode : public UINode {
 public:
  // Its sizes come from here, not from the style.
  TestNode(UIManager& manager, const math3::Vec2<double>& min_size, const math3::Vec2<double>& max_size,
           const math3::Vec2<double>& priority);

  math3::Vec2<double> GetPriority() override;
  // Takes the offered size within its limits; draws a gradient, the pointer's diamond and the size label
  // in the built-in font.
  void Draw(DrawParams& params) override;
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;

  // The size of the last draw as text, width "x" height.
  std::string SizeLabel() const;

  math3::Vec2<double> min_size;
  math3::Vec2<double> max_size;
  math3::Vec2<double> priority;
  math3::Vec2<double> drawn_size;
  // In node coordinates; x below 0 while the pointer is away.
  math3::Vec2<double> marker{-100, -100};
};

}  // namespace gu
