/*
 * Takes up empty space in a layout: measuring and drawing alike only report the offered size held
 * within the limits, and the priority weighs its share of leftover space.
 */
#include "glhelper/gu/gu_spacer.h"

#include "glhelper/gu/gu_manager.h"

namespace gu {

SpacerNode::SpacerNode(UIManager& mgr) : UINode(&mgr) {
  StyleManager& style = mgr.style;
  min_size = style.GetVec2("min_size", {1e-5, 1e-5});
  max_size = style.GetVec2("max_size", {1e20, 1e20});
  priority = style.GetVec2("priority", {1e-5, 1e-5});
}

math3::Vec2<double> SpacerNode::GetPriority() {
  return priority;
}

void SpacerNode::Draw(DrawParams& params) {
  params.used_size = ClampedSize(params.size, min_size, max_size);
}

}  // namespace gu
