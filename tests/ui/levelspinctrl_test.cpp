// The level chooser: four nodes in order under the current parent, its buttons stepping the value the
// interface binds at the chooser's name.
#include "ui/levelspinctrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_text.h"
#include "tests/support/display_harness.h"

namespace {

class LevelSpinCtrlTest : public testsupport::DisplayTest {};

// The kinds of the grid's children, as far as the test tells them apart.
std::vector<std::string> ChildKinds(gu::UINode* parent) {
  std::vector<std::string> kinds;
  gu::UINode* first = parent->GetFirstChild();
  gu::UINode* node = first;
  do {
    kinds.push_back(node->GetFirstChild() && dynamic_cast<gu::TextNode*>(node->GetFirstChild()) ? "label"
                                                                                                : "button");
    node = node->GetNext();
  } while (node && node != first);
  return kinds;
}

// Clicks the box at or below the node (following first children).
void Click(gu::UINode* node) {
  gu::BoxNode* box = nullptr;
  for (; node && !box; node = node->GetFirstChild()) box = dynamic_cast<gu::BoxNode*>(node);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->on_click, nullptr);
  box->on_click->Fire();
}

TEST_F(LevelSpinCtrlTest, BuildsFourNodesAndStepsTheBoundValue) {
  for (const std::string name : {"level_spin", ""}) {
    gu::UIManager mgr;
    gu::DataRef<int> arena(3);
    const std::string prefix = name.empty() ? "" : name + "/";
    mgr.style.InsertRef(prefix + "value", arena);
    gu::BeginGrid(mgr, 0, "", "grid");
    LevelSpinCtrl(mgr, name);
    gu::UINode* grid = mgr.stack.back().get();
    gu::EndGrid(mgr);

    ASSERT_NE(grid->GetFirstChild(), nullptr);
    EXPECT_EQ(ChildKinds(grid), (std::vector<std::string>{"button", "button", "button", "label"})) << name;
    // Decrement, number, increment: the first and the third button step the value.
    gu::UINode* decrement = grid->GetFirstChild();
    gu::UINode* increment = decrement->GetNext()->GetNext();
    Click(increment);
    EXPECT_EQ(arena.Get(), 4) << name;
    Click(decrement);
    Click(decrement);
    EXPECT_EQ(arena.Get(), 2) << name;
    // The builder left both sections: a path inserted now lands at the top.
    mgr.style.InsertRef("after", arena);
    EXPECT_EQ(mgr.style.GetValueAtPath("/after").get(), arena.data.get()) << name;
  }
}

}  // namespace
