/*
 * Stacks its children on one rectangle: each is offered the same area, and the largest used size
 * becomes the overlay's own. Drawing, notices and mouse events walk a held list of the children,
 * so a handler may change the tree meanwhile. Two style integers, read at each mouse event, decide
 * who receives it.
 */
#include "glhelper/gu/gu_overlay.h"

#include <algorithm>
#include <vector>

#include "glhelper/gu/gu_children.h"
#include "glhelper/gu/gu_manager.h"

namespace gu {

OverlayNode::OverlayNode(UIManager& mgr) : UINode(&mgr) {
  StyleManager& style = mgr.style;
  style.EnterSection("_overlay");
  event_target.Bind(style.GetData("event_target"));
  single_receiver.Bind(style.GetData("single_receiver"));
  style.LeaveSection();
}

bool OverlayNode::AcceptsChildren() {
  return true;
}

math3::Vec2<double> OverlayNode::GetPriority() {
  return MaxChildPriority(*this);
}

void OverlayNode::Draw(DrawParams& params) {
  for (const StrongPtr<UINode>& child : HeldChildren(*this)) {
    // An earlier child's Draw may have moved this one elsewhere; the held reference keeps it
    // alive, but it no longer belongs here.
    if (child->GetParent() != this) continue;
    DrawParams cp = params;
    cp.used_size = {0, 0};
    child->Draw(cp);
    params.used_size = {std::max(params.used_size.x, cp.used_size.x),
                        std::max(params.used_size.y, cp.used_size.y)};
  }
}

void OverlayNode::ShowRect(UINode*, double x0, double y0, double x1, double y1) {
  if (UINode* p = GetParent()) p->ShowRect(this, x0, y0, x1, y1);
}

void OverlayNode::BroadcastDown() {
  for (const StrongPtr<UINode>& child : HeldChildren(*this))
    if (child->GetParent() == this) child->BroadcastDown();
}

bool OverlayNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                          const MouseState& previous) {
  const std::vector<StrongPtr<UINode>> children = HeldChildren(*this);
  if (children.empty()) return false;
  const int count = static_cast<int>(children.size());
  const int n = event_target.Get();
  // With three children, 5 gives (5 - 1) % 3 = 1, the second child; -1 gives (3 - 1) % 3 = 2, the
  // last.
  if (n != 0) {
    // Counting steps around the sibling ring: a count past the last child starts again at the first.
    const int index = n > 0 ? (n - 1) % count : (count + n % count) % count;
    return children[index]->DispatchMouse(position, event, state, previous);
  }
  const int s = single_receiver.Get();
  bool result = false;
  if (s == 0) {
    // The call stands left of the || so that a child still gets the event after one above it has
    // handled it.
    for (int i = count - 1; i >= 0; --i)
      if (children[i]->GetParent() == this)
        result = children[i]->DispatchMouse(position, event, state, previous) || result;
    return result;
  }
  for (int k = 0; k < count; ++k) {
    const StrongPtr<UINode>& child = children[s > 0 ? count - 1 - k : k];
    if (child->GetParent() != this) continue;
    result = child->DispatchMouse(position, event, state, previous);
    if (result) break;
  }
  return result;
}

}  // namespace gu
