// The interface built with the shipped style file, with the Controls page at hand: its widgets found by
// their label text or by the setting they show. Every setting under "input/" is back at its default
// after each test.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_controllers.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_text.h"
#include "settings/settings.h"
#include "tests/shell/interface/interface_fixture.h"

namespace uitest {

// The Controls page's place in the notebook.
constexpr int kControlsPage = 4;

inline void WalkTree(gu::UINode* node, const std::function<void(gu::UINode*)>& visit) {
  visit(node);
  gu::UINode* first = node->GetFirstChild();
  if (!first) return;
  gu::UINode* child = first;
  do {
    WalkTree(child, visit);
    child = child->GetNext();
  } while (child != first);
}

inline std::string ShippedStyle() {
  std::ifstream in(std::string(VELTRANE_SOURCE_DIR) + "/data/style.txt");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ControlsPageTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    WriteStyle(ShippedStyle());
  }

  void TearDown() override {
    ResetInputSettings();
    InterfaceTest::TearDown();
  }

  static void ResetInputSettings() {
    std::vector<StrongPtr<gu::DataAbstract>> values;
    GetOptions().CollectValues("/input/", values);
    for (const auto& value : values) value->ResetToDefault();
  }

  // The notebook page of the index; null when there is none.
  gu::UINode* Page(int index) {
    gu::UINode* pager = nullptr;
    WalkTree(gui->mUIManager.root.get(), [&](gu::UINode* node) {
      auto* p = dynamic_cast<gu::PagerNode*>(node);
      if (p && p->selected.data.get() == gui->mSelectedPage.data.get()) pager = p;
    });
    if (!pager || !pager->GetFirstChild()) return nullptr;
    gu::UINode* page = pager->GetFirstChild();
    for (int i = 0; i < index; ++i) page = page->GetNext();
    return page;
  }
  gu::UINode* Controls() { return Page(kControlsPage); }

  // The texts of the page's labels, buttons and fields in build order.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    WalkTree(Controls(), [&](gu::UINode* node) {
      if (auto* t = dynamic_cast<gu::TextNode*>(node)) texts.push_back(t->text.Get());
    });
    return texts;
  }

  // The first text node of the page showing exactly this text.
  gu::TextNode* Label(const std::string& text) {
    gu::TextNode* found = nullptr;
    WalkTree(Controls(), [&](gu::UINode* node) {
      auto* t = dynamic_cast<gu::TextNode*>(node);
      if (!found && t && t->text.Get() == text) found = t;
    });
    return found;
  }

  // The field of the page that shows the shared value.
  gu::TextNode* Field(const gu::DataAbstract* value) {
    gu::TextNode* found = nullptr;
    WalkTree(Controls(), [&](gu::UINode* node) {
      auto* t = dynamic_cast<gu::TextNode*>(node);
      if (!found && t && t->text.data.get() == value) found = t;
    });
    return found;
  }

  // The button box holding the node.
  static gu::BoxNode* BoxOf(gu::UINode* node) {
    for (gu::UINode* n = node; n; n = n->GetParent()) {
      if (gu::UINode* first = n->GetFirstChild()) {
        if (auto* box = dynamic_cast<gu::BoxNode*>(first)) return box;
      }
    }
    return nullptr;
  }
  gu::BoxNode* Button(const std::string& text) {
    gu::TextNode* label = Label(text);
    return label ? BoxOf(label) : nullptr;
  }

  // The slider bridge on the shared value.
  gu::SliderValueBridge* Bridge(const gu::DataAbstract* value) {
    for (const auto& controller : gui->mUIManager.controllers) {
      auto* bridge = dynamic_cast<gu::SliderValueBridge*>(controller.get());
      if (bridge && bridge->value.data.get() == value) return bridge;
    }
    return nullptr;
  }

  // A left click on the box: press, then release, over it.
  static void Click(gu::BoxNode& box) {
    MouseState up, down;
    down.buttons = 1;
    box.OnMouse({1, 1}, gu::kMouseOver, down, up);
    box.OnMouse({1, 1}, gu::kMouseOver, up, down);
  }
};

}  // namespace uitest
