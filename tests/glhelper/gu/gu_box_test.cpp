/*
 * Feeds mouse events to a single box and checks its state, hover, clicks and hold on the mouse in
 * each button mode, along with its style keys and measured size. Most mouse tests build a box
 * under a probe parent and play a table of steps, where each step starts from the state the one
 * before left behind. The parent shows whether the box asked to keep the mouse, and a connected
 * receiver counts click events. The radio test builds its own three boxes, since they must share
 * one state.
 */
#include "glhelper/gu/gu_box.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_builder.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using testsupport::CaptureStreams;
using Names = std::vector<std::string>;
using C = math3::Color<float>;

// Exact comparison is enough here, because the expected parts (0, 0.25, 0.5 and 1) have exact
// float forms.
bool Same(const C& a, const C& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

class GuBox : public testsupport::KindTest {
 protected:
  // A box inside a parent, built with the style and with the click event connected.
  gu::BoxNode* Build(const std::string& style) {
    // The old box and parent are dropped before the manager they were built with is replaced. The
    // receiver is connected before the new box is made, so the event already stands at
    // _box/on_click by then.
    box = nullptr;
    parent = nullptr;
    NewManager(style);
    CaptureStreams cap;
    mgr->ConnectEvent(mOnClick, "_box/on_click");
    parent = StrongPtr<gu::UINode>(new testsupport::ProbeNode("parent", nullptr, {}, {}, mgr.get()));
    box = StrongPtr<gu::BoxNode>(new gu::BoxNode(*mgr));
    parent->InsertChildren(box.get(), nullptr);
    return box.get();
  }
  void OnClickEvent(gu::GUIEvent&) { ++events; }

  // One mouse event through the node's entry; returns what went to standard output.
  std::string Event(int event, int now, int before) {
    CaptureStreams cap;
    EXPECT_TRUE(box->DispatchMouse({1, 1}, event, Mouse(now), Mouse(before)));
    return cap.Out();
  }

  // An event of 0 is a mouse event over the box, 1 one outside it. The now and before fields are
  // button masks, 1 for left and 2 for right, so now 0 with before 1 is a release of the left
  // button. State and hover are the values expected after the step.
  struct Step {
    const char* what;
    int event, now, before;
    int state, hover;
    bool clicks;
    // The box asked its parents to keep routing the mouse to it.
    bool holds_mouse;
  };
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      SCOPED_TRACE(s.what);
      const int before_events = events;
      // The mark is cleared before each event, so a hovered parent afterwards can only come from
      // this step and not from an earlier one.
      parent->SetHovered(false);
      const std::string out = Event(s.event, s.now, s.before);
      EXPECT_EQ(box->state.Get(), s.state);
      EXPECT_EQ(box->hover_state.Get(), s.hover);
      EXPECT_EQ(out, s.clicks ? "Box::OnClick()\n" : "");
      EXPECT_EQ(events - before_events, s.clicks ? 1 : 0);
      EXPECT_EQ(parent->IsHovered(), s.holds_mouse);
    }
  }

  int events = 0;
  EventReceiverFunc<GuBox, gu::GUIEvent&, &GuBox::OnClickEvent> mOnClick{this};
  StrongPtr<gu::UINode> parent;
  StrongPtr<gu::BoxNode> box;
};

TEST_F(GuBox, WithoutKeysItIsABluePushButtonOfTheOfferedSize) {
  gu::BoxNode* b = Build("");
  EXPECT_TRUE(Same(b->color0, {0, 0, 1}));
  EXPECT_TRUE(Same(b->color1, {0, 0.5f, 1}));
  EXPECT_TRUE(Same(b->color2, {1, 0, 0}));
  EXPECT_EQ(b->min_size, V(0, 0));
  EXPECT_EQ(b->max_size, V(1e20, 1e20));
  EXPECT_EQ(b->GetPriority(), V(0, 0));
  EXPECT_EQ(b->texture_size, V(0, 0));
  // The combined ids are zero only if all three textures are zero.
  EXPECT_EQ(b->textures[0] | b->textures[1] | b->textures[2], 0u);
  EXPECT_EQ(b->blend_mode, 0);
  EXPECT_TRUE(b->draw);
  EXPECT_FALSE(b->AcceptsChildren());
  EXPECT_EQ(b->button_mode.Get(), 0);
  // Look values of its own, shown by the interface alone: the game's scene is not drawn from them.
  for (gu::DataRef<int>* look : {&b->state, &b->hover_state, &b->button_state}) {
    ASSERT_NE(look->data, nullptr);
    EXPECT_EQ(look->Get(), 0);
    EXPECT_FALSE(look->data->in_scene);
  }
  // Private values, so writes through them are heard.
  EXPECT_NE(b->state_pressed_value.data, nullptr);
  EXPECT_EQ(b->state_pressed_value.Get(), 1);
  EXPECT_NE(b->draw_to_screen_fb.data, nullptr);
  EXPECT_EQ(b->draw_to_screen_fb.Get(), 0);
  EXPECT_EQ(Measure(*b, {30, 20}), V(30, 20));
  EXPECT_EQ(b->drawn_size, V(30, 20));
}

TEST_F(GuBox, ReadsItsKeysFromItsSectionAndTheActiveOnes) {
  NewManager(
      "color1=0.5 0.25 0;"
      "_box{color0=1 1 0; color2=0 1 0; min_size=3 4; max_size=10 8; priority=2 0; draw=0;"
      " blend_mode=3; button_mode=1; draw_to_screen_fb=1;}");
  // The value is registered before the box is made, so the box takes it over instead of creating a
  // private one; the pointer comparison below proves they are the same object.
  auto state = Shared<int>(4, "_box/state");
  CaptureStreams cap;
  StrongPtr<gu::BoxNode> b(new gu::BoxNode(*mgr));
  EXPECT_TRUE(Same(b->color0, {1, 1, 0}));
  EXPECT_TRUE(Same(b->color1, {0.5f, 0.25f, 0}));
  EXPECT_TRUE(Same(b->color2, {0, 1, 0}));
  EXPECT_EQ(b->priority, V(2, 0));
  EXPECT_FALSE(b->draw);
  EXPECT_EQ(b->blend_mode, 3);
  EXPECT_EQ(b->button_mode.Get(), 1);
  EXPECT_EQ(b->draw_to_screen_fb.Get(), 1);
  EXPECT_EQ(b->state.data.get(), state.get());
  EXPECT_TRUE(b->state.data->in_scene) << "a value of the style, whatever it shows";
  // Each axis is clamped by itself: an offer of 2 by 100 becomes 3 by 8, with the width raised to
  // the minimum and the height cut to the maximum.
  const std::vector<std::pair<V, V>> sizes = {
      {{0, 0}, {3, 4}}, {{5, 6}, {5, 6}}, {{100, 100}, {10, 8}}, {{2, 100}, {3, 8}}};
  for (const auto& s : sizes) EXPECT_EQ(Measure(*b, s.first), s.second);
}

TEST_F(GuBox, PushButtonClicksOnAReleaseOverIt) {
  gu::BoxNode* b = Build("");
  // Only the left button alone presses: with the right one already held, going from 2 to 3 leaves
  // the state at 0.
  Run({
      {"enter", 0, 0, 0, 0, 1, false, true},
      {"press", 0, 1, 0, 1, 1, false, true},
      {"hold", 0, 1, 1, 1, 1, false, true},
      {"release", 0, 0, 1, 0, 1, true, true},
      {"right_button", 0, 2, 0, 0, 1, false, true},
      {"left_and_right", 0, 3, 2, 0, 1, false, true},
      {"press_again", 0, 1, 0, 1, 1, false, true},
      // Leaving releases the look without a click, and the box stops asking for the mouse.
      {"leave_held", 1, 1, 1, 0, 0, false, false},
      {"release_outside", 1, 0, 1, 0, 0, false, false},
      // Moved off and pressed elsewhere before the box heard of the move: the press is not its own, and
      // it hears nothing more until the mouse comes back.
      {"enter_again", 0, 0, 0, 0, 1, false, true},
      {"press_as_it_leaves", 1, 1, 0, 0, 0, false, false},
  });
  EXPECT_EQ(events, 1);
  EXPECT_EQ(b->state_pressed_value.Get(), 1);
}

TEST_F(GuBox, OffValueIsOneForAPressedValueOfZeroElseZero) {
  for (int pressed : {0, 5, -2}) {
    SCOPED_TRACE(pressed);
    gu::BoxNode* b = Build("");
    // With a pressed value of 0, writing 0 on leaving would still read as pressed, so the box
    // writes 1 instead. For 5 and -2 the off value is 0.
    b->state_pressed_value.Set(pressed);
    Event(0, 1, 0);
    EXPECT_EQ(b->state.Get(), pressed);
    Event(1, 1, 1);
    EXPECT_EQ(b->state.Get(), pressed == 0 ? 1 : 0);
  }
}

TEST_F(GuBox, ToggleFlipsOnEveryReleaseItReceives) {
  Build("_box{button_mode=1;}");
  // The state changes when the left button goes up, not when it goes down. Going from 1 to 2
  // counts as such a release even though the right button is now held, and so does a release
  // outside, which flips 0 to 1 without hover.
  Run({
      {"press", 0, 1, 0, 0, 1, false, true},
      {"release", 0, 0, 1, 1, 1, true, true},
      {"release_right_held", 0, 2, 1, 0, 1, true, true},
      {"press_outside", 1, 1, 0, 0, 0, false, false},
      {"release_outside", 1, 0, 1, 1, 0, true, false},
  });
}

TEST_F(GuBox, RadioButtonsShareOneStateThroughTheGroup) {
  NewManager();
  // The start of -1 matches none of the pressed values 0, 1 and 2, so no box begins pressed. It is
  // registered before the group opens, so all three boxes bind to it.
  auto state = Shared<int>(-1, "radio/g/state");
  CaptureStreams cap;
  StrongPtr<gu::UINode> holder(new testsupport::ProbeNode("parent", nullptr, {}, {}, mgr.get()));
  std::vector<gu::BoxNode*> boxes;
  gu::BeginRadioGroup(*mgr, "g");
  for (int i = 0; i < 3; ++i) {
    boxes.push_back(new gu::BoxNode(*mgr));
    holder->InsertChildren(boxes.back(), nullptr);
  }
  gu::EndRadioGroup(*mgr);
  auto pressed = [&] {
    std::vector<bool> p;
    for (auto* b : boxes) p.push_back(b->IsPressed());
    return p;
  };
  // Press over the second: it is the one drawn pressed; the release over it clicks.
  boxes[1]->DispatchMouse({}, 0, Mouse(1), Mouse(0));
  EXPECT_EQ(state->value, 1);
  EXPECT_EQ(pressed(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(boxes[1]->IsHovered());
  boxes[1]->DispatchMouse({}, 0, Mouse(0), Mouse(1));
  EXPECT_EQ(state->value, 1);
  // Leaving or releasing outside changes nothing.
  boxes[1]->DispatchMouse({}, 1, Mouse(0), Mouse(1));
  EXPECT_EQ(boxes[1]->hover_state.Get(), 0);
  EXPECT_FALSE(boxes[1]->IsHovered());
  boxes[2]->DispatchMouse({}, 1, Mouse(1), Mouse(0));
  EXPECT_EQ(state->value, 1);
  // This press writes 2 to the shared state, which alone unpresses the second box: no box is told
  // about another.
  boxes[2]->DispatchMouse({}, 0, Mouse(1), Mouse(0));
  EXPECT_EQ(pressed(), (std::vector<bool>{false, false, true}));
  // The one line comes from the second box's release over itself; its release outside and the
  // presses print nothing.
  EXPECT_EQ(cap.Out(), "Box::OnClick()\n");
}

TEST_F(GuBox, HoldButtonIsPressedWhileTheButtonIsDownAndNeverClicks) {
  Build("_box{button_mode=3;}");
  // The state follows the left button wherever the mouse is, so even a press outside sets it to 1,
  // while hover follows the position alone.
  Run({
      {"enter", 0, 0, 0, 0, 1, false, true},
      {"press", 0, 1, 0, 1, 1, false, true},
      // Pressed, it keeps the mouse beyond its edge until the button goes up.
      {"leave_held", 1, 1, 1, 1, 0, false, true},
      {"release_outside", 1, 0, 1, 0, 0, false, false},
      {"press_outside", 1, 1, 0, 1, 0, false, true},
      {"release_over", 0, 0, 1, 0, 1, false, true},
  });
}

TEST_F(GuBox, AnUnknownModeIgnoresTheMouse) {
  Build("_box{button_mode=7;}");
  // Even hover stays 0 with the mouse over the box, though the dispatch still reports the event as
  // taken.
  Run({
      {"enter", 0, 0, 0, 0, 0, false, false},
      {"press", 0, 1, 0, 0, 0, false, false},
      {"release", 0, 0, 1, 0, 0, false, false},
  });
}

}  // namespace
