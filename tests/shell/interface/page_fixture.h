// The menu's pages built by the real constructor with the shipped style file, and the widgets of a page
// found by the texts they show.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_slider.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/glfw27.h"
#include "glhelper/window/inputstate.h"
#include "shell/optionsfile.h"
#include "shell/startup.h"
#include "tests/shell/interface/interface_fixture.h"
#include "tests/ui/clicks.h"

namespace uitest {

// The node and everything below it, in pre-order.
inline void Subtree(gu::UINode* node, std::vector<gu::UINode*>& out) {
  out.push_back(node);
  gu::UINode* first = node->GetFirstChild();
  if (!first) return;
  gu::UINode* child = first;
  do {
    Subtree(child, out);
    child = child->GetNext();
  } while (child != first);
}

inline std::vector<gu::UINode*> Subtree(gu::UINode* node) {
  std::vector<gu::UINode*> out;
  Subtree(node, out);
  return out;
}

// The first text node below node that shows the text, null when there is none.
inline gu::TextNode* FindLabel(gu::UINode* node, const std::string& text) {
  for (gu::UINode* n : Subtree(node))
    if (auto* t = dynamic_cast<gu::TextNode*>(n); t && t->text.Get() == text) return t;
  return nullptr;
}

// The box of the nearest button that holds the node: a box is the first child of an overlay.
inline gu::BoxNode* ButtonHolding(gu::UINode* node) {
  for (gu::UINode* n = node; n; n = n->GetParent())
    if (dynamic_cast<gu::OverlayNode*>(n))
      if (auto* box = dynamic_cast<gu::BoxNode*>(n->GetFirstChild()); box && box != node) return box;
  return nullptr;
}

// A field or a slider of a number row: the first of its kind after the row's label.
template <class Node>
Node* AfterLabel(gu::UINode* page, const std::string& label, bool editable_text = false) {
  bool seen = false;
  for (gu::UINode* n : Subtree(page)) {
    if (!seen) {
      auto* t = dynamic_cast<gu::TextNode*>(n);
      seen = t && t->text.Get() == label;
      continue;
    }
    if (auto* found = dynamic_cast<Node*>(n)) {
      if constexpr (std::is_same_v<Node, gu::TextNode>) {
        if (editable_text && !found->editable) continue;
      }
      return found;
    }
  }
  return nullptr;
}

// A press and a release of the left button over the node.
inline void Press(gu::UINode* node) {
  MouseState up, down;
  down.buttons = 1;
  testsupport::CaptureStreams quiet;
  node->DispatchMouse({1, 1}, gu::kMouseOver, down, up);
  node->DispatchMouse({1, 1}, gu::kMouseOver, up, down);
  node->DispatchMouse({1, 1}, gu::kMouseOutside, up, up);
}

class PageTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/data/style.txt");
    std::stringstream text;
    text << in.rdbuf();
    WriteStyle(text.str());
  }

  void TearDown() override {
    {
      testsupport::CaptureStreams quiet;
      std::vector<StrongPtr<gu::DataAbstract, true>> values;
      for (const char* group : {"/display/", "/visual/", "/input/", "/game/"})
        GetOptions().CollectValues(group, values);
      for (const auto& value : values) value->ResetToDefault();
    }
    InterfaceTest::TearDown();
  }

  // What the program does at exit and at its next start: the settings file is written, the settings of
  // the groups go back to what a fresh process holds, the files are read and the interface is built.
  void SaveAtExitAndStartAgain(std::initializer_list<const char*> groups) {
    {
      testsupport::CaptureStreams quiet;
      gui.reset();
      onexit(true);
      std::vector<StrongPtr<gu::DataAbstract, true>> values;
      for (const char* group : groups) GetOptions().CollectValues(group, values);
      for (const auto& value : values) value->ResetToDefault();
      LoadOptions();
    }
    Build();
  }

  // The page of the notebook at that index.
  gu::UINode* Page(int index) {
    for (gu::UINode* n : Subtree(gui->mUIManager.root.get())) {
      auto* pager = dynamic_cast<gu::PagerNode*>(n);
      if (!pager || pager->selected.data.get() != gui->mSelectedPage.data.get()) continue;
      gu::UINode* page = pager->GetFirstChild();
      for (int i = 0; page && i < index; ++i) page = page->GetNext();
      return page;
    }
    return nullptr;
  }

  // Clicks the first label showing the text below node.
  bool ClickText(gu::UINode* node, const std::string& text) {
    return ClickNode(gui->mUIManager, FindLabel(node, text));
  }

  // The button showing the text on that page; fails the test when there is none.
  gu::BoxNode* Button(gu::UINode* page, const std::string& text) {
    gu::TextNode* label = FindLabel(page, text);
    EXPECT_NE(label, nullptr) << text;
    return label ? ButtonHolding(label) : nullptr;
  }
};

}  // namespace uitest
