// Looking at the built widget tree: the kind of a node, its children, a label by its text, the box of a
// text label button, where a node lies on the screen, and a press of a box as the mouse gives it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_spacer.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/inputstate.h"
#include "render/drawer3d.h"
#include "utils/listnode.h"
#include "utils/vec.h"

namespace uitest {

inline std::vector<gu::UINode*> Children(const gu::UINode* node) {
  std::vector<gu::UINode*> children;
  gu::UINode* first = node->GetFirstChild();
  if (!first) return children;
  gu::UINode* child = first;
  do {
    children.push_back(child);
    child = child->GetNext();
  } while (child != first);
  return children;
}

inline std::string Kind(gu::UINode* node) {
  if (dynamic_cast<Drawer3D*>(node)) return "view";
  if (dynamic_cast<gu::PagerNode*>(node)) return "pager";
  if (dynamic_cast<gu::OverlayNode*>(node)) return "overlay";
  if (dynamic_cast<gu::AlignNode*>(node)) return "align";
  if (dynamic_cast<gu::GridNode*>(node)) return "grid";
  if (dynamic_cast<gu::BoxNode*>(node)) return "box";
  if (dynamic_cast<gu::SpacerNode*>(node)) return "spacer";
  if (dynamic_cast<gu::TextNode*>(node)) return "text";
  return "other";
}

inline std::vector<std::string> ChildKinds(const gu::UINode* node) {
  std::vector<std::string> kinds;
  for (gu::UINode* child : Children(node)) kinds.push_back(Kind(child));
  return kinds;
}

// A box is built as an align holding an overlay whose first child is the box node, with the content
// after it; null when the node is not such an align.
inline gu::BoxNode* BoxOf(const gu::UINode* align) {
  gu::UINode* overlay = align->GetFirstChild();
  if (!overlay || Kind(overlay) != "overlay" || !overlay->GetFirstChild()) return nullptr;
  return dynamic_cast<gu::BoxNode*>(overlay->GetFirstChild());
}

// The texts of the labels below the node, in tree order.
inline void CollectTexts(const gu::UINode* node, std::vector<std::string>* texts) {
  for (gu::UINode* child : Children(node)) {
    if (auto* text = dynamic_cast<gu::TextNode*>(child)) texts->push_back(text->text.Get());
    CollectTexts(child, texts);
  }
}

inline std::vector<std::string> Texts(const gu::UINode* node) {
  std::vector<std::string> texts;
  CollectTexts(node, &texts);
  return texts;
}

// The first label below the node showing exactly this text, in tree order; null when there is none.
inline gu::TextNode* FindLabel(const gu::UINode* node, const std::string& text) {
  for (gu::UINode* child : Children(node)) {
    auto* label = dynamic_cast<gu::TextNode*>(child);
    if (label && label->text.Get() == text) return label;
    if (gu::TextNode* found = FindLabel(child, text)) return found;
  }
  return nullptr;
}

// The box of the text label button whose label shows the text; null when there is none.
inline gu::BoxNode* ButtonOf(const gu::UINode* root, const std::string& text) {
  gu::TextNode* label = FindLabel(root, text);
  if (!label || !label->GetParent() || !label->GetParent()->GetParent()) return nullptr;
  gu::UINode* overlay = label->GetParent()->GetParent();
  return overlay->GetFirstChild() ? dynamic_cast<gu::BoxNode*>(overlay->GetFirstChild()) : nullptr;
}

// The first box below the node whose click event reaches the receiver; null when none does. Finds the
// buttons whose event slot lives in a section of their own, out of reach of the style tree afterwards.
inline gu::BoxNode* BoxReaching(const gu::UINode* node, const ListNodeBare& receiver) {
  for (gu::UINode* child : Children(node)) {
    auto* box = dynamic_cast<gu::BoxNode*>(child);
    if (box && box->on_click) {
      for (const ListNodeBare* n = box->on_click->next; n != box->on_click.get(); n = n->next)
        if (n == &receiver) return box;
    }
    if (gu::BoxNode* found = BoxReaching(child, receiver)) return found;
  }
  return nullptr;
}

// The window area in which a node receives the mouse, found with the interface's own hit testing every
// other pixel of a width x height area laid out by the last draw; low above high when no point reaches
// the node.
struct Rect {
  math3::Vec2<int> low{0, 0};
  math3::Vec2<int> high{-1, -1};
  bool Found() const { return high.x >= low.x; }
};

inline Rect Bounds(gu::UIManager& manager, gu::UINode* node, int width, int height) {
  Rect r{{width, height}, {-1, -1}};
  auto over = [&](int x, int y) {
    MouseState state;
    state.x = x;
    state.y = y;
    manager.root->DispatchMouse(math3::Vec2<double>(x, y), gu::kMouseOver, state, state);
    return node->IsHovered();
  };
  for (int y = 0; y < height; y += 2)
    for (int x = 0; x < width; x += 2)
      if (over(x, y)) {
        r.low = {std::min(r.low.x, x), std::min(r.low.y, y)};
        r.high = {std::max(r.high.x, x), std::max(r.high.y, y)};
      }
  // Nothing stays hovered, as with the pointer outside the window.
  over(-1000, -1000);
  return r;
}

// The left button goes down and up again over the box.
inline void Press(gu::BoxNode* box) {
  MouseState up;
  MouseState down;
  down.buttons = 1;
  box->OnMouse({1, 1}, gu::kMouseOver, down, up);
  box->OnMouse({1, 1}, gu::kMouseOver, up, down);
}

}  // namespace uitest
