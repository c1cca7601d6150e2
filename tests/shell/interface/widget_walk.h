// Looking into a built page: its nodes in tree order, the texts its labels show, the button of a label,
// and a press of a button through its own mouse handling, without a layout.
#pragma once

#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/inputstate.h"
#include "render/drawer3d.h"
#include "render/gameview.h"
#include "shell/gutest.h"

namespace widget_walk {

// The node and everything below it, in pre-order.
inline void Walk(gu::UINode* node, std::vector<gu::UINode*>& out) {
  out.push_back(node);
  gu::UINode* first = node->GetFirstChild();
  for (gu::UINode* c = first; c; c = c->GetNext()) {
    Walk(c, out);
    if (c->GetNext() == first) break;
  }
}

template <class T>
std::vector<T*> NodesOf(gu::UINode* root) {
  std::vector<gu::UINode*> all;
  Walk(root, all);
  std::vector<T*> found;
  for (gu::UINode* node : all)
    if (auto* t = dynamic_cast<T*>(node)) found.push_back(t);
  return found;
}

inline std::vector<std::string> LabelTexts(gu::UINode* root) {
  std::vector<std::string> texts;
  for (gu::TextNode* t : NodesOf<gu::TextNode>(root)) texts.push_back(t->text.Get());
  return texts;
}

// The box of the first text label button showing the text; null when there is none. The label lies in
// an overlay whose first child is the box.
inline gu::BoxNode* ButtonOf(gu::UINode* root, const std::string& text) {
  for (gu::TextNode* t : NodesOf<gu::TextNode>(root)) {
    if (t->text.Get() != text) continue;
    for (gu::UINode* up = t->GetParent(); up; up = up->GetParent())
      if (auto* box = dynamic_cast<gu::BoxNode*>(up->GetFirstChild())) return box;
  }
  return nullptr;
}

// The left button pressed and released over the box.
inline void Press(gu::BoxNode* box) {
  MouseState up, down;
  down.buttons = 1;
  box->OnMouse({1, 1}, gu::kMouseOver, down, up);
  box->OnMouse({1, 1}, gu::kMouseOver, up, down);
}

// The pager whose "selected" is the value.
inline gu::PagerNode* PagerOf(gu::UIManager& mgr, const gu::DataAbstract* selected) {
  for (gu::PagerNode* pager : NodesOf<gu::PagerNode>(mgr.root.get()))
    if (pager->selected.GetData().get() == selected) return pager;
  return nullptr;
}

// The menu's panel: the first box that the game view switches between its interface passes (the
// dialogs' panels, built after the menu, share the switch).
inline gu::BoxNode* MenuPanel(GUTest& gui) {
  const gu::DataAbstract* pass_switch = GetGameView()->draw_to_screen_fb.data.get();
  for (gu::BoxNode* box : NodesOf<gu::BoxNode>(gui.mUIManager.root.get()))
    if (box->draw_to_screen_fb.data.get() == pass_switch) return box;
  return nullptr;
}

// Page index of the menu's notebook.
inline gu::UINode* NotebookPage(GUTest& gui, int index) {
  gu::PagerNode* notebook = PagerOf(gui.mUIManager, gui.mSelectedPage.GetData().get());
  if (!notebook) return nullptr;
  gu::UINode* page = notebook->GetFirstChild();
  for (int i = 0; page && i < index; ++i) page = page->GetNext();
  return page;
}

}  // namespace widget_walk
