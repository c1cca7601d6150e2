/*
 * Collects from a node's children by walking the sibling ring from the first child until it comes
 * round again; the test sits at the loop's end because the first child is also the stop mark.
 */
#include "glhelper/gu/gu_children.h"

#include <algorithm>

namespace gu {

math3::Vec2<double> MaxChildPriority(const UINode& node) {
  math3::Vec2<double> p(0, 0);
  UINode* first = node.GetFirstChild();
  if (!first) return p;
  // A plain walk: asking priorities changes no tree.
  UINode* child = first;
  do {
    const math3::Vec2<double> c = child->GetPriority();
    p = {std::max(p.x, c.x), std::max(p.y, c.y)};
    child = child->GetNext();
  } while (child != first);
  return p;
}

std::vector<StrongPtr<UINode>> HeldChildren(const UINode& node) {
  std::vector<StrongPtr<UINode>> out;
  UINode* first = node.GetFirstChild();
  if (!first) return out;
  UINode* child = first;
  do {
    out.emplace_back(child);
    child = child->GetNext();
  } while (child != first);
  return out;
}

}  // namespace gu
