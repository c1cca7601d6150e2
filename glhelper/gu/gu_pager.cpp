/*
 * Shows one child at a time, picked by a shared integer. GetCurrentPage resolves that integer on
 * demand and caches the page with its number; drawing, mouse events and downward notices go
 * through it, so a changed value takes effect at the next call. Adding or removing children drops
 * the cache, since the same number may then mean another page.
 */
#include "glhelper/gu/gu_pager.h"

#include <algorithm>
#include <cstdlib>

#include "glhelper/gu/gu_manager.h"
#include "utils/log.h"

namespace gu {

PagerNode::PagerNode(UIManager& mgr) : UINode(&mgr), mOnSelectedChanged(this) {
  StyleManager& style = mgr.style;
  style.EnterSection("_pager");
  selected.Bind(style.GetData("selected"));
  calculate_max_size = style.GetInt("calculate_max_size", 0) != 0;
  selected.change_event.Connect(mOnSelectedChanged);
  style.LeaveSection();
}

bool PagerNode::AcceptsChildren() {
  return true;
}

void PagerNode::OnChildrenAdding(UINode*, UINode*) {
  DropPage();
}

void PagerNode::OnChildRemoved(UINode*) {
  DropPage();
}

void PagerNode::DropPage() {
  page = nullptr;
  page_index = -1;
}

UINode* PagerNode::GetCurrentPage() {
  const int k = selected.Get();
  if (k < 0) return nullptr;
  StrongPtr<UINode> at = page.Get();
  // The weak pointer may have cleared, or the page may sit under another parent; counting then
  // restarts from the first child.
  if (!at || at->GetParent() != this) {
    DropPage();
    at = nullptr;
  }
  if (at && k == page_index) return at.get();
  UINode* first = GetFirstChild();
  if (!first) return nullptr;
  if (!at) {
    at = first;
    page_index = 0;
  }
  // Walking a whole round of the ring ends where it began, so only the remainder is walked.
  int count = 0;
  UINode* n = first;
  do {
    ++count;
    n = n->GetNext();
  } while (n != first);
  // With four pages, going from 1 to 6 takes 5 % 4 = 1 step forward and lands on page 2, which is
  // also 6 % 4.
  const int steps = std::abs(k - page_index) % count;
  UINode* target = at.get();
  for (int i = 0; i < steps; ++i) target = k > page_index ? target->GetNext() : target->GetPrev();
  page = target;
  // Keeps the unreduced number, so the comparison above matches while selected stays the same.
  page_index = k;
  return target;
}

void PagerNode::OnSelectedChanged(DataRef<int>&) {
  // Pages can differ in size, so the parent has to learn of the switch.
  NotifyParent();
  utils::OutLine("selected changed");
}

math3::Vec2<double> PagerNode::GetPriority() {
  UINode* current = GetCurrentPage();
  return current ? current->GetPriority() : math3::Vec2<double>(0, 0);
}

void PagerNode::Draw(DrawParams& params) {
  if (params.draw_flag != DrawParams::kMeasure || !calculate_max_size) {
    StrongPtr<UINode> current(GetCurrentPage());
    if (current) current->Draw(params);
    return;
  }
  UINode* first = GetFirstChild();
  if (!first) return;
  UINode* child = first;
  do {
    DrawParams cp = params;
    cp.used_size = {0, 0};
    cp.draw_flag = DrawParams::kMeasure;
    child->Draw(cp);
    params.used_size = {std::max(params.used_size.x, cp.used_size.x),
                        std::max(params.used_size.y, cp.used_size.y)};
    child = child->GetNext();
  } while (child != first);
}

void PagerNode::ShowRect(UINode* child, double x0, double y0, double x1, double y1) {
  UINode* p = GetParent();
  // Requests from a page that is not on show stop here.
  if (p && child && child == GetCurrentPage()) p->ShowRect(this, x0, y0, x1, y1);
}

void PagerNode::BroadcastDown() {
  StrongPtr<UINode> current(GetCurrentPage());
  if (current) current->BroadcastDown();
}

bool PagerNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                        const MouseState& previous) {
  StrongPtr<UINode> current(GetCurrentPage());
  return current && current->DispatchMouse(position, event, state, previous);
}

}  // namespace gu
