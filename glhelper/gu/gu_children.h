// Walks over a node's children that the container kinds share.
#pragma once

#include <vector>

#include "glhelper/gu/gu_node.h"

namespace gu {

// Componentwise maximum of the children's priorities, starting from (0, 0).
math3::Vec2<double> MaxChildPriority(const UINode& node);

// The children in sibling order, each held: a walk over them survives a child's call that takes itself or
// a sibling out of the node (a popup that removes itself on a click outside).
std::vector<StrongPtr<UINode>> HeldChildren(const UINode& node);

}  // namespace gu
