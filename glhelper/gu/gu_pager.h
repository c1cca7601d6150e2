// The pager: holds pages as children and shows the one that a shared integer selects.
#pragma once

#include <cstdint>

#include "glhelper/config/dataref.h"
#include "glhelper/gu/gu_node.h"

namespace gu {

class PagerNode : public UINode {
 public:
  // Binds "selected" and reads "calculate_max_size" in the style section "_pager".
  explicit PagerNode(UIManager& manager);

  bool AcceptsChildren() override;
  void OnChildrenAdding(UINode* ring, UINode* before) override;
  void OnChildRemoved(UINode* child) override;
  math3::Vec2<double> GetPriority() override;
  // Draws or measures the current page; with calculate_max_size a measuring pass reports the largest page.
  void Draw(DrawParams& params) override;
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  virtual void OnSelectedChanged(DataRef<int>& ref);
  // The child that selected names, counted around the sibling ring from the first; null when selected
  // is negative or there are no children.
  virtual UINode* GetCurrentPage();

  DataRef<int> selected;
  // Weak, so a page taken away without notice to the pager (RemoveAllChildren, a move of the whole ring)
  // is never returned.
  WeakPtr<UINode> page;
  int32_t page_index = -1;
  bool calculate_max_size = false;
  EventReceiverFunc<PagerNode, DataRef<int>&, &PagerNode::OnSelectedChanged> mOnSelectedChanged;

 private:
  void DropPage();
};

}  // namespace gu
