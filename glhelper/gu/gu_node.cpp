#include "glhelper/gu/gu_node.h"

#include "glhelper/gu/keyboard.h"
#include "glhelper/window/inputstate.h"
#include "utils/check.h"

namespace gu {

UINode::UINode(UIManager* mgr) : manager(mgr), prev(this), next(this) {}

UINode::~UINode() {
  // Children still held elsewhere become a parentless ring; the rest go with this node.
  if (first_child) first_child->RebaseAllSiblings(nullptr, nullptr);
  // A parent holds a reference, so only a parentless ring member gets here linked to others.
  prev->next = next;
  next->prev = prev;
}

bool UINode::AcceptsChildren() {
  return false;
}

void UINode::InsertChildren(UINode* ring, UINode* before) {
  OnChildrenAdding(ring, before);
  if (ring) ring->RebaseAllSiblings(this, before);
}

void UINode::OnChildrenAdding(UINode*, UINode*) {}

void UINode::OnChildRemoved(UINode*) {}

void UINode::Disconnect() {
  StrongPtr<UINode> hold(this);
  UINode* p = parent;
  if (next == this) {
    VCHECK(prev == this, "prev==this");
    if (p) {
      p->OnChildRemoved(this);
      p->first_child = nullptr;
      parent = nullptr;
      RemoveRefNoDelete();
    }
    return;
  }
  if (p) {
    p->OnChildRemoved(this);
    if (p->first_child == this) p->first_child = next;
  }
  VCHECK(prev != nullptr, "prev!=__null");
  VCHECK(next != nullptr, "next!=__null");
  VCHECK(prev != this, "prev!=this");
  prev->next = next;
  next->prev = prev;
  prev = this;
  next = this;
  parent = nullptr;
  if (p) RemoveRefNoDelete();
}

void UINode::ReplaceWithChildren() {
  if (first_child) first_child->RebaseAllSiblings(parent, nullptr);
  Disconnect();
}

void UINode::RemoveAllChildren() {
  if (first_child) first_child->RebaseAllSiblings(nullptr, nullptr);
}

void UINode::OnChildChanged(UINode*) {
  NotifyParent();
}

void UINode::ShowRect(UINode*, double, double, double, double) {}

void UINode::BroadcastDown() {}

bool UINode::DispatchMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                           const MouseState& previous) {
  // Outside while hovered tells the node the pointer left it: a press or wheel step that comes with that
  // was made elsewhere. Outside while not hovered (the pointer over a parent that covers for it) still
  // focuses.
  const bool leaving = event == kMouseOutside && hovered;
  if (event == kMouseOver) hovered = true;
  if (event == kMouseOutside) hovered = false;
  const bool pressed = state.buttons != 0 && state.buttons != previous.buttons;
  if (!leaving && TakesFocus() && (pressed || state.wheel != previous.wheel)) SetFocus();
  return OnMouse(position, event, state, previous);
}

bool UINode::OnMouse(const math3::Vec2<double>&, int, const MouseState&, const MouseState&) {
  return false;
}

bool UINode::IsHovered() {
  return hovered;
}

void UINode::SetHovered(bool h) {
  hovered = h;
  if (h && parent) parent->SetHovered(true);
}

void UINode::SetFocused(int how) {
  focused = true;
  OnGotFocus(how);
}

void UINode::ClearFocused() {
  focused = false;
  OnLostFocus();
}

void UINode::OnGotFocus(int) {}

void UINode::OnLostFocus() {}

bool UINode::TakesFocus() {
  return false;
}

bool UINode::IsTraversable() {
  return TakesFocus();
}

UINode* UINode::NextAfterSubtree() {
  if (parent && next == parent->first_child) return parent->NextAfterSubtree();
  return next;
}

UINode* UINode::NextPreOrder() {
  return first_child ? first_child : NextAfterSubtree();
}

UINode* UINode::PrevPreOrder() {
  if (parent && parent->first_child == this) return parent;
  UINode* n = prev;
  while (n->first_child) n = n->first_child->prev;
  return n;
}

void UINode::FocusNext() {
  FocusAlong(&UINode::NextPreOrder, kFocusForward);
}

void UINode::FocusPrev() {
  FocusAlong(&UINode::PrevPreOrder, kFocusBackward);
}

void UINode::FocusAlong(UINode* (UINode::*step)(), int how) {
  UINode* n = this;
  do {
    n = (n->*step)();
  } while (n != this && !n->IsTraversable());
  GetKeyboardManager()->SetFocus(StrongPtr<UINode>(n), how);
}

void UINode::OnChar(char) {}

void UINode::OnKey(int, int) {}

void UINode::NotifyParent() {
  ++layout_revision;
  if (parent) parent->OnChildChanged(this);
}

void UINode::SetFocus() {
  GetKeyboardManager()->SetFocus(StrongPtr<UINode>(this), kFocusDirect);
}

void UINode::RebaseAllSiblings(UINode* new_parent, UINode* before) {
  if (new_parent == parent) return;
  StrongPtr<UINode> hold(this);
  if (parent) parent->first_child = nullptr;
  // The cursor holds the node it stands on: a node that loses its last reference here goes when the
  // cursor leaves it, and unlinks itself from the ring as it goes.
  StrongPtr<UINode> cur(this);
  do {
    const bool had_parent = cur->parent != nullptr;
    cur->parent = new_parent;
    if (!had_parent && new_parent) cur->AddRef();
    if (had_parent && !new_parent) cur->RemoveRefNoDelete();
    VCHECK(cur->next->prev == cur.get(), "cur->next->prev==cur.Ptr()");
    cur = cur->next;
  } while (cur.get() != this);
  cur = nullptr;
  if (!new_parent) return;
  UINode* first = new_parent->first_child;
  if (!first) {
    new_parent->first_child = this;
    return;
  }
  // Splice the ring this..prev in front of the position: before, or the first child (the end).
  UINode* at = before ? before : first;
  UINode* last = prev;
  UINode* at_prev = at->prev;
  at_prev->next = this;
  prev = at_prev;
  last->next = at;
  at->prev = last;
  if (before == first) new_parent->first_child = this;
}

void UINode::assert_consistency_self() const {
  VCHECK(prev != nullptr, "prev!=__null");
  VCHECK(next != nullptr, "next!=__null");
  VCHECK(prev->next == this, "prev->next==this");
  VCHECK(next->prev == this, "next->prev==this");
  if (UINode* child = first_child) VCHECK(child->GetParent() == this, "child->GetParent()==this");
}

void UINode::AssertConsistency() const {
  const UINode* n = this;
  do {
    n->assert_consistency_self();
    if (n->first_child) n->first_child->AssertConsistency();
    n = n->next;
  } while (n != this);
}

void UINode::MoveRun(UINode* first, UINode* last, UINode* at, bool after) {
  first->prev->next = last->next;
  last->next->prev = first->prev;
  // Taken after the cut: the node in front of at may have been the run's last node.
  UINode* anchor = after ? at : at->prev;
  UINode* follower = anchor->next;
  anchor->next = first;
  first->prev = anchor;
  last->next = follower;
  follower->prev = last;
}

}  // namespace gu
