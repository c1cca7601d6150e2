/*
 * Declares composite controls through the builder into a fresh manager and checks what they leave
 * behind. Most tests follow one path: the style is loaded, shared values are put at style paths,
 * the builder runs with its output captured, and the finished tree is compared as a compact
 * string. Wiring is then proved by comparing data pointers or by driving nodes found by type and
 * depth-first position. The shared values have to be in place before the builder runs, because the
 * composites look them up while they are being declared.
 */
#include "glhelper/gu/gu_composites.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_binding.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_builder.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_slider.h"
#include "glhelper/gu/gu_spacer.h"
#include "glhelper/gu/gu_text.h"
#include "glhelper/window/glfw27.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_tree_shape.h"
#include "tests/support/display_harness.h"

namespace {

using testsupport::Shape;
using Color = math3::Color<float>;
using V = math3::Vec2<double>;

// The first node of type N in the tree, depth first.
template <class N>
N* Find(gu::UINode* n, int skip = 0) {
  // An explicit stack replaces recursion. A node is tested before its children, so a parent counts
  // ahead of any match inside it.
  std::vector<gu::UINode*> todo{n};
  while (!todo.empty()) {
    gu::UINode* x = todo.back();
    todo.pop_back();
    if (!x) continue;
    if (auto* hit = dynamic_cast<N*>(x)) {
      // The counter drops only on a match, so skip = 0 returns the first hit and skip = 2 the
      // third. A skipped hit still has its children searched.
      if (skip-- == 0) return hit;
    }
    std::vector<gu::UINode*> kids;
    // Siblings form a ring, so the walk ends on meeting the first child again. A plain null test
    // would never stop it.
    if (gu::UINode* first = x->GetFirstChild()) {
      gu::UINode* c = first;
      do {
        kids.push_back(c);
        c = c->GetNext();
      } while (c != first);
    }
    // Pushed in reverse so that the first child is popped first. Without this the skip numbers
    // used below would count siblings from last to first.
    todo.insert(todo.end(), kids.rbegin(), kids.rend());
  }
  return nullptr;
}

class GuComposites : public testsupport::KindFixture<testsupport::DisplayTest> {
 protected:
  std::string Tree() { return Shape(mgr->root.get()); }
  // Each Begin pushes onto the manager and its End pops, so a composite that leaves something open
  // shows up here as a leftover entry.
  void ExpectClosed() {
    EXPECT_TRUE(mgr->stack.empty());
    EXPECT_TRUE(mgr->debug_s.empty());
    EXPECT_TRUE(mgr->scroll_box_data.empty());
  }
  // Takes a plain function pointer, so only lambdas without captures fit. It also makes the
  // manager itself, which leaves no moment to share a value first; tests that need one call
  // NewManager and the builder separately.
  void Build(const std::string& style, void (*declare)(gu::UIManager&)) {
    NewManager(style);
    testsupport::CaptureStreams cap;
    declare(*mgr);
  }
};

TEST_F(GuComposites, TextLabelButtonIsABoxUnderItsLabel) {
  Build("", [](gu::UIManager& m) { gu::AddTextLabelButton(m, "Go", "", "go"); });
  EXPECT_EQ(Tree(), "align(overlay(box,align(text'Go')))");
  ExpectClosed();
}

TEST_F(GuComposites, BoxTextColourFollowsButtonState) {
  struct Case {
    std::string style;
    size_t controllers;
    std::vector<Color> by_state;  // text colour for states 0, 1, 2
  };
  // Without any text colour no controller is made and no colour is published. A single colour
  // serves all three states, and three colours are picked by state.
  const std::vector<Case> cases = {
      {"", 0, {}},
      {"box{textcolor0=1 0 0 ;}", 1, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
      {"box{textcolor0=1 0 0 ;textcolor1=0 1 0 ;textcolor2=0 0 1 ;}", 1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    Build(c.style, [](gu::UIManager& m) {
      gu::BeginBox(m, "", "b");
      gu::EndBox(m);
    });
    ExpectClosed();
    EXPECT_EQ(mgr->controllers.size(), c.controllers) << c.style;
    StrongPtr<gu::DataAbstract> colour = mgr->style.GetData("text_color");
    EXPECT_EQ(colour != nullptr, !c.by_state.empty()) << c.style;
    // The colourless row ends here, since there is nothing to read through the reference below.
    if (!colour) continue;
    gu::BoxNode* box = Find<gu::BoxNode>(mgr->root.get());
    ASSERT_NE(box, nullptr);
    // The interface alone shows them: their writes leave a kept picture of the game's scene in place.
    EXPECT_FALSE(colour->in_scene);
    EXPECT_FALSE(box->button_state.data->in_scene);
    for (size_t s = 0; s < c.by_state.size(); ++s) {
      // The controller reacts inside Set, so the new colour can be read at once without drawing a
      // frame.
      box->button_state.Set(static_cast<int>(s));
      EXPECT_EQ(gu::DataRef<Color>(colour).Get(), c.by_state[s]) << c.style << " state " << s;
    }
  }
}

TEST_F(GuComposites, FlowingTextBreaksLines) {
  struct Case {
    std::string text, tree;
  };
  // Every newline closes one grid0 line and opens the next, so n newlines give n + 1 lines. An
  // empty piece before a newline still gets an empty text node, while an empty last piece leaves
  // its line bare: "\n\n" gives two empty texts and one bare grid0.
  const std::vector<Case> cases = {
      {"one\ntwo", "grid1(grid0(align(text'one')),grid0(align(text'two')))"},
      {"one\n", "grid1(grid0(align(text'one')),grid0)"},
      {"\n\n", "grid1(grid0(align(text'')),grid0(align(text'')),grid0)"},
      {"", "grid1(grid0)"},
  };
  for (const Case& c : cases) {
    NewManager();
    {
      testsupport::CaptureStreams cap;
      gu::BeginFlex(*mgr, false, "", "");
      gu::AddFlowingText(*mgr, c.text, "", "");
      gu::EndFlex(*mgr);
    }
    EXPECT_EQ(Tree(), c.tree) << c.text;
    ExpectClosed();
  }
}

TEST_F(GuComposites, SliderMapsItsRangeAndPlainSliderDoesNot) {
  NewManager("vol{low=10;high=20;}");
  auto value = Shared<float>(15, "vol/value");
  {
    testsupport::CaptureStreams cap;
    gu::AddSlider(*mgr, "", "vol");
  }
  EXPECT_EQ(Tree(), "align(overlay(box,align(slider)))");
  ExpectClosed();
  auto* slider = Find<gu::SliderNode>(mgr->root.get());
  ASSERT_NE(slider, nullptr);
  // The range 10 to 20 maps 15 to (15 - 10) / 10 = 0.5, and back again 0.25 gives 10 + 0.25 * 10 =
  // 12.5.
  EXPECT_FLOAT_EQ(slider->value.Get(), 0.5f);
  slider->value.Set(0.25f);
  EXPECT_FLOAT_EQ(value->value, 12.5f);

  // The same range is in the style again, to show that the plain slider ignores it: no controller
  // is made and the node holds the shared value object itself.
  NewManager("vol{low=10;high=20;}");
  auto plain = Shared<float>(0.75f, "vol/value");
  {
    testsupport::CaptureStreams cap;
    gu::AddPlainSlider(*mgr, "", "vol");
  }
  EXPECT_TRUE(mgr->controllers.empty());
  EXPECT_EQ(Find<gu::SliderNode>(mgr->root.get())->value.data.get(), plain.get());
}

TEST_F(GuComposites, SpinCtrlButtonsStepTheValueShownInItsField) {
  NewManager("spin_ctrl{increment=1;multiplier=1;}");
  auto value = Shared<int>(3, "level/value");
  {
    testsupport::CaptureStreams cap;
    gu::AddSpinCtrl(*mgr, "", "level");
  }
  EXPECT_EQ(Tree(),
            "align(grid0(align(overlay(box,align(text'3'))),spacer,"
            "grid1(align(overlay(box)),spacer,align(overlay(box)))))");
  ExpectClosed();
  // Box 0 frames the number, so the buttons are matches 1 and 2, with the incrementing one
  // declared first.
  gu::BoxNode* up = Find<gu::BoxNode>(mgr->root.get(), 1);
  gu::BoxNode* down = Find<gu::BoxNode>(mgr->root.get(), 2);
  ASSERT_TRUE(up && down && up->on_click && down->on_click);
  up->on_click->Fire();
  EXPECT_EQ(value->value, 4);
  // The field shows the integer through its text form, so a click needs no separate refresh of the
  // label.
  EXPECT_EQ(Find<gu::TextNode>(mgr->root.get())->text.Get(), "4");
  down->on_click->Fire();
  down->on_click->Fire();
  EXPECT_EQ(value->value, 2);
}

TEST_F(GuComposites, SpinCtrlWheelOverItsNumberStepsItAsTheButtonsDo) {
  struct Case {
    const char* style;
    double start;
    int wheel;  // steps up, negative down
    double after;
  };
  // The first two rows add: 5 + 3 = 8 and 5 - 2 = 3. The last two multiply once per step: 3 * 2 =
  // 6, and two steps down give 3 / 2 / 2 = 0.75, which is why the value is a double here.
  const std::vector<Case> cases = {
      {"spin_ctrl{increment=1;multiplier=1;}", 5, 3, 8},
      {"spin_ctrl{increment=1;multiplier=1;}", 5, -2, 3},
      {"spin_ctrl{increment=0;multiplier=2;}", 3, 1, 6},
      {"spin_ctrl{increment=0;multiplier=2;}", 3, -2, 0.75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.wheel);
    NewManager(c.style);
    auto value = Shared<double>(c.start, "param/value");
    {
      testsupport::CaptureStreams cap;
      gu::AddSpinCtrl(*mgr, "", "param");
    }
    gu::BoxNode* number = Find<gu::BoxNode>(mgr->root.get(), 0);
    gu::BoxNode* up = Find<gu::BoxNode>(mgr->root.get(), 1);
    // Over a button, or leaving the number, the wheel changes nothing.
    up->DispatchMouse({1, 1}, gu::kMouseOver, Mouse(0, c.wheel), Mouse(0, 0));
    number->DispatchMouse({1, 1}, gu::kMouseOutside, Mouse(0, c.wheel), Mouse(0, 0));
    EXPECT_EQ(value->value, c.start);
    // The wheel is a running count and the step is the new count minus the earlier one. Starting
    // from 10 shows that the absolute count does not matter.
    number->DispatchMouse({1, 1}, gu::kMouseOver, Mouse(0, 10 + c.wheel), Mouse(0, 10));
    EXPECT_DOUBLE_EQ(value->value, c.after);
  }
}

TEST_F(GuComposites, TextCtrlEditsTheStyleValue) {
  NewManager("text_ctrl{text_label{editable=1;}}");
  auto value = Shared<std::string>("abc", "name/value");
  {
    testsupport::CaptureStreams cap;
    gu::AddTextCtrl(*mgr, "", "name");
  }
  auto* text = Find<gu::TextNode>(mgr->root.get());
  ASSERT_NE(text, nullptr);
  // The node and the setting are one data object, so an edit needs no copying back.
  EXPECT_EQ(text->text.data.get(), value.get());
  EXPECT_TRUE(text->editable);
}

// EndScrollBox takes no name, so the manager has to remember which box is open; the inner box
// closes first and must not disturb the outer one's position.
TEST_F(GuComposites, NestedScrollBoxesKeepTheirOwnPositions) {
  NewManager();
  auto outer = Shared<V>(V(0.1, 0.2), "a/pos");
  auto inner = Shared<V>(V(0.3, 0.4), "b/pos");
  {
    testsupport::CaptureStreams cap;
    gu::BeginScrollBox(*mgr, "a");
    gu::BeginScrollBox(*mgr, "b");
    gu::EndScrollBox(*mgr);
    gu::EndScrollBox(*mgr);
  }
  ExpectClosed();
  EXPECT_TRUE(mgr->scroll_box_names.empty());
  // In b's grid: its view, the vertical bar's outer align, then the align that places the thumb.
  std::vector<gu::AlignNode*> views = {Find<gu::AlignNode>(Find<gu::GridNode>(mgr->root.get(), 0), 0),
                                       Find<gu::AlignNode>(Find<gu::GridNode>(mgr->root.get(), 1), 0)};
  EXPECT_EQ(views[0]->scrollbar_pos.data.get(), outer.get());
  EXPECT_EQ(views[1]->scrollbar_pos.data.get(), inner.get());
  // The inner grid lies within the outer box's view, so it is the second grid met depth first.
  auto* inner_grid = Find<gu::GridNode>(mgr->root.get(), 1);
  auto* inner_thumb_align = Find<gu::AlignNode>(inner_grid, 2);
  EXPECT_EQ(inner_thumb_align->proportions.data.get(), inner.get());
  // The view publishes its size and the thumb's align reads the same object, which ties the thumb
  // to the view without a controller.
  EXPECT_EQ(inner_thumb_align->scrollbar_size_in.data.get(), views[1]->scrollbar_size_out.data.get());
}

TEST_F(GuComposites, PopupAttachesToTheMarkedNode) {
  NewManager();
  {
    testsupport::CaptureStreams cap;
    gu::BeginOverlay(*mgr, "", "");
    // The mark has to be set while the overlay is still the current node. The popup is then hung
    // there, beside the pager, although it is declared inside the pager.
    mgr->MarkCurrent();
    gu::BeginPager(*mgr, "", "");
    gu::BeginPopupSubdialog(*mgr, "Open", "pick");
    const size_t depth = mgr->stack.size();
    // Overlay and pager are two entries, and the popup opens two more. Its End must take off
    // exactly those two.
    EXPECT_EQ(depth, 4u);
    gu::EndPopupSubdialog(*mgr);
    EXPECT_EQ(mgr->stack.size(), 2u);
    gu::EndPager(*mgr);
    gu::EndOverlay(*mgr);
  }
  ExpectClosed();
  EXPECT_EQ(Tree(), "overlay(pager(align(overlay(box,align(text'Open')))),align)");
  gu::BoxNode* button = Find<gu::BoxNode>(mgr->root.get());
  // The button's outer align and its label's align come first, so the popup is the third align.
  gu::AlignNode* popup = Find<gu::AlignNode>(mgr->root.get(), 2);
  // One shared value serves as the button's state and as the popup's hidden flag, so pressing the
  // button needs no handler to show or hide the popup. It starts at 1, hidden.
  EXPECT_EQ(button->state.data.get(), popup->hidden.data.get());
  EXPECT_EQ(popup->hidden.Get(), 1);
}

TEST_F(GuComposites, KeyBindingFieldCapturesIntoTheSettingAndPressesItsBox) {
  NewManager();
  auto value = Shared<std::string>("A", "fire/value");
  {
    testsupport::CaptureStreams cap;
    gu::BeginGrid(*mgr, 0, "", "");
    gu::AddKeyBindingCtrl(*mgr, "", "fire");
    gu::AddGameControllerBindingCtrl(*mgr, "", "fire");
    gu::EndGrid(*mgr);
  }
  // Both fields are declared under the same name; the keyboard one comes first and is the one
  // found.
  auto* field = Find<gu::KeyBindingNode>(mgr->root.get());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text.Get(), "A");
  gu::BoxNode* box = Find<gu::BoxNode>(mgr->root.get());
  testsupport::CaptureStreams cap;
  // Focus has to come before the key: it starts the capture and presses the box, the key press
  // then writes its name into the setting, and losing focus releases the box.
  field->OnGotFocus(0);
  EXPECT_EQ(box->state.Get(), 1);
  field->OnKey(glfw27::kKeyF1, glfw27::kPress);
  EXPECT_EQ(value->value, "F1");
  field->OnLostFocus();
  EXPECT_EQ(box->state.Get(), 0);
}

TEST_F(GuComposites, LabelledBoxPutsTitleAboveContent) {
  // Whatever is declared between Begin and End lands in the align below the title, here a single
  // spacer.
  Build("", [](gu::UIManager& m) {
    gu::BeginLabelledBox(m, "Sound", "", "snd");
    gu::AddSpacer(m, "", "");
    gu::EndLabelledBox(m);
  });
  EXPECT_EQ(Tree(), "align(overlay(box,grid1(align(text'Sound'),align(spacer))))");
  ExpectClosed();
}

}  // namespace
