// The widget tree as text for layout tests: kind words with the children in brackets.
#pragma once

#include <string>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_binding.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_slider.h"
#include "glhelper/gu/gu_spacer.h"
#include "glhelper/gu/gu_text.h"

namespace testsupport {

// The tree as text: kind words, children in brackets; grids add their column count, text nodes their text.
inline std::string Shape(gu::UINode* n) {
  if (!n) return "-";
  std::string s = "?";
  if (auto* g = dynamic_cast<gu::GridNode*>(n)) {
    s = "grid" + std::to_string(g->max_columns);
  } else if (dynamic_cast<gu::PagerNode*>(n)) {
    s = "pager";
  } else if (dynamic_cast<gu::AlignNode*>(n)) {
    s = "align";
  } else if (dynamic_cast<gu::OverlayNode*>(n)) {
    s = "overlay";
  } else if (dynamic_cast<gu::SpacerNode*>(n)) {
    s = "spacer";
  } else if (dynamic_cast<gu::GridNextRowNode*>(n)) {
    s = "break";
  } else if (dynamic_cast<gu::BoxNode*>(n)) {
    s = "box";
  } else if (dynamic_cast<gu::SliderNode*>(n)) {
    s = "slider";
  } else if (dynamic_cast<gu::KeyBindingNode*>(n)) {
    s = "key";
  } else if (dynamic_cast<gu::CtrlBindingNode*>(n)) {
    s = "ctrl";
  } else if (auto* t = dynamic_cast<gu::TextNode*>(n)) {
    s = "text'" + t->text.Get() + "'";
  }
  gu::UINode* first = n->GetFirstChild();
  if (!first) return s;
  s += "(";
  gu::UINode* c = first;
  do {
    if (c != first) s += ",";
    s += Shape(c);
    c = c->GetNext();
  } while (c != first);
  return s + ")";
}

}  // namespace testsupport
