#include "glhelper/gu/gu_align.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_overlay.h"
#include "tests/glhelper/gu/gu_held_keys.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using testsupport::CaptureStreams;
using testsupport::ProbeNode;
using Names = std::vector<std::string>;

class GuAlign : public testsupport::KindTest {
 protected:
  void TearDown() override {
    Release();
    testsupport::KindTest::TearDown();
  }
  void Release() {
    CaptureStreams cap;
    align = nullptr;
    child = nullptr;
  }
  // An align built in the manager's current style, holding a probe child unless asked not to.
  void Make(V child_min = {40, 10}, V child_priority = {}, bool with_child = true) {
    Release();
    CaptureStreams cap;
    align = StrongPtr<gu::AlignNode>(new gu::AlignNode(*mgr));
    if (!with_child) return;
    child = new ProbeNode("child", &log, child_min, child_priority, mgr.get());
    align->InsertChildren(child, nullptr);
  }
  bool Move(V at, int buttons, int previous_buttons, int wheel = 0, int previous_wheel = 0) {
    return align->DispatchMouse(at, 0, Mouse(buttons, wheel), Mouse(previous_buttons, previous_wheel));
  }
  // The scrolled view of the examples: a child 100 x 300 in an align 100 x 100 that clips y, with its
  // scroll values shared.
  void ScrolledView(const std::string& extra_style = "") {
    NewManager("_align{can_clip_y=1;" + extra_style + "}");
    clip = Shared<V>({0, 0}, "_align/clip_offset");
    pos = Shared<V>({0, 0}, "_align/scrollbar_pos");
    Make({100, 300});
    Measure(*align, {100, 100});
  }

  // First, so the nodes that write to it on destruction go before it.
  Names log;
  StrongPtr<gu::AlignNode> align;
  ProbeNode* child = nullptr;
  StrongPtr<gu::DataUncached<V>> clip;
  StrongPtr<gu::DataUncached<V>> pos;
};

TEST_F(GuAlign, WithoutAChildReportsItsBordersWhateverItIsOffered) {
  struct Case {
    const char* style;
    V used;
  };
  const std::vector<Case> cases = {
      {"", {0, 0}},
      {"_align{border=2 3;border_low=1 1;border_high=4 0;}", {7, 4}},
      {"_align{border=2 3;border_low=1 1;border_high=4 0;min_size=10 1;}", {10, 4}},
      // Measured even when hidden.
      {"_align{hidden=1;min_size=5 6;}", {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    NewManager(c.style);
    Make({}, {}, false);
    EXPECT_EQ(Measure(*align, {100, 100}), c.used);
    EXPECT_EQ(mgr->align_size_calls, 0u);
    EXPECT_TRUE(align->AcceptsChildren());
    EXPECT_EQ(align->GetPriority(), V(-1, 0));
    // Its layout values of its own: the interface alone shows them, the game's scene is not drawn from them.
    for (gu::AlignNode::Vec2Ref* v :
         {&align->proportions, &align->offset, &align->draw_position, &align->clip_offset})
      EXPECT_FALSE(v->data->in_scene);
  }
}

TEST_F(GuAlign, PlacesTheChildByItsProportionsAndBorders) {
  struct Case {
    const char* name;
    std::string style;
    V child_min;
    V child_priority;
    V offset;  // the child's place, written back by the measuring pass
    V used;
  };
  const std::vector<Case> cases = {
      {"centred", "", {40, 10}, {}, {30, 20}, {100, 50}},
      {"proportions_clamped", "proportions=1.5 -2;", {40, 10}, {}, {60, 0}, {100, 50}},
      {"rounded_down", "", {41, 11}, {}, {29, 19}, {100, 50}},
      {"low_and_high_borders",
       "proportions=0 1;border_low=5 6;border_high=3 4;",
       {40, 10},
       {},
       {5, 36},
       {100, 50}},
      // border adds to the size but leaves the slack alone.
      {"border", "border=10 10;", {40, 10}, {}, {30, 20}, {100, 50}},
      {"wider_child_grows_the_align", "border=10 10;", {120, 10}, {}, {0, 20}, {130, 50}},
      {"clipping_axis_keeps_the_offer", "can_clip_x=1;", {120, 10}, {}, {0, 20}, {100, 50}},
      {"min_size", "min_size=200 10;", {40, 10}, {}, {30, 20}, {200, 50}},
      // The thumb share: half of x and all of y go to the child instead of to alignment.
      {"scrollbar_size_in", "scrollbar_size_in=0.5 2;", {40, 10}, {}, {15, 0}, {100, 50}},
      {"stretching_child", "", {40, 10}, {1, 1}, {0, 0}, {100, 50}},
      {"force_min_size", "force_min_size=1;", {40, 10}, {1, 1}, {30, 20}, {100, 50}},
      {"no_align_keeps_the_shared_offset", "do_align=0;offset=7 8;", {40, 10}, {}, {7, 8}, {100, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewManager("_align{" + c.style + "}");
    Make(c.child_min, c.child_priority);
    EXPECT_EQ(Measure(*align, {100, 50}), c.used);
    EXPECT_EQ(align->offset.Get(), c.offset);
    EXPECT_EQ(align->last_size, c.used);
    EXPECT_EQ(mgr->align_size_calls, 1u);
    EXPECT_EQ(mgr->align_draw_calls, 0u);
    EXPECT_FALSE(align->AcceptsChildren());
  }
}

TEST_F(GuAlign, UsesItsOwnPriorityOrTheChilds) {
  struct Case {
    const char* style;
    V priority;
  };
  const std::vector<Case> cases = {
      {"", {3, 4}},
      {"_align{priority=0 5;}", {0, 5}},
      {"_align{priority=-0.5 5;}", {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    NewManager(c.style);
    Make({1, 1}, {3, 4});
    EXPECT_EQ(align->GetPriority(), c.priority);
  }
}

TEST_F(GuAlign, AnnouncesABoundThumbShareAndItsEnd) {
  NewManager();
  {
    CaptureStreams cap;
    StrongPtr<gu::AlignNode> plain(new gu::AlignNode(*mgr));
    EXPECT_EQ(cap.Out(), "");
  }
  Shared<V>({1, 1}, "_align/scrollbar_size_in");
  CaptureStreams cap;
  {
    StrongPtr<gu::AlignNode> bar(new gu::AlignNode(*mgr));
    EXPECT_FALSE(bar->guard);
  }
  EXPECT_EQ(cap.Out(), "bound scrollbar_size_in\nAlignNode::~AlignNode()\n");
}

TEST_F(GuAlign, KeepsTheScrollPositionAndTheClipOffsetInStep) {
  ScrolledView();
  EXPECT_EQ(align->overflow, V(0, 200));
  Write(pos, V(0, 0.5));
  EXPECT_EQ(clip->value, V(0, -100));
  Write(clip, V(0, -50));
  EXPECT_EQ(pos->value, V(0, 0.25));
  // A new overflow moves the position to where the clip offset now is.
  Write(clip, V(0, -100));
  child->min_size = {100, 500};
  Measure(*align, {100, 100});
  EXPECT_EQ(pos->value, V(0, 0.25));
  EXPECT_EQ(clip->value, V(0, -100));
  // A child that fits scrolls nothing.
  child->min_size = {50, 50};
  Measure(*align, {100, 100});
  EXPECT_EQ(pos->value, V(0, 0));
  Write(pos, V(0, 0.5));
  EXPECT_EQ(clip->value, V(0, -100));
}

TEST_F(GuAlign, ScrollsByTheWheelWithinTheOverflow) {
  ScrolledView();
  struct Step {
    V clip_before;
    int wheel;  // change since the last event
    std::string line;
    V clip_after;
  };
  const std::vector<Step> steps = {
      {{0, 0}, -1, "-20\n", {0, -20}},
      {{0, -190}, -1, "-210\n", {0, -200}},
      {{0, 0}, 2, "40\n", {0, 0}},
      {{0, -60}, 0, "", {0, -60}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.line);
    Write(clip, s.clip_before);
    CaptureStreams cap;
    Move({50, 50}, 0, 0, 5 + s.wheel, 5);
    EXPECT_EQ(cap.Out(), s.line);
    EXPECT_EQ(clip->value, s.clip_after);
    EXPECT_EQ(pos->value, V(0, -s.clip_after.y / 200));
  }
  // The child sees the wheel first.
  EXPECT_EQ(child->mouse.size(), steps.size());
  // Nothing overflows: no scrolling, no line.
  child->min_size = {50, 50};
  Measure(*align, {100, 100});
  CaptureStreams cap;
  Move({50, 50}, 0, 0, 4, 5);
  EXPECT_EQ(cap.Out(), "");
}

TEST_F(GuAlign, ScrollsSidewaysByTheWheelWithShiftHeld) {
  // A child 300 x 150 in a view of 100 x 100 that clips both ways: 200 hidden sideways, 50 below.
  NewManager("_align{can_clip_x=1;can_clip_y=1;}");
  clip = Shared<V>({0, 0}, "_align/clip_offset");
  pos = Shared<V>({0, 0}, "_align/scrollbar_pos");
  Make({300, 150});
  Measure(*align, {100, 100});
  struct Step {
    bool shift;
    V clip_before;
    int wheel;
    std::string line;
    V clip_after;
  };
  const std::vector<Step> steps = {
      {false, {0, 0}, -1, "-20\n", {0, -20}},     // the wheel alone scrolls down
      {true, {0, 0}, -1, "", {-20, 0}},           // with Shift, sideways by as much
      {true, {-100, -10}, -20, "", {-200, -10}},  // no farther than the hidden width
      {true, {-30, -10}, 3, "", {0, -10}},        // and back to the left edge
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.shift << " " << s.wheel);
    Write(clip, s.clip_before);
    testsupport::Held shift(s.shift ? std::vector<int>{GLFW_KEY_LEFT_SHIFT} : std::vector<int>{});
    CaptureStreams cap;
    Move({50, 50}, 0, 0, 5 + s.wheel, 5);
    EXPECT_EQ(cap.Out(), s.line);
    EXPECT_EQ(clip->value, s.clip_after);
    EXPECT_EQ(pos->value, V(-s.clip_after.x / 200, -s.clip_after.y / 50));
  }
  // A view that clips only downwards scrolls down with Shift too, however wide its child.
  ScrolledView();
  child->min_size = {300, 300};
  Measure(*align, {100, 100});
  testsupport::Held shift({GLFW_KEY_RIGHT_SHIFT});
  CaptureStreams cap;
  Move({50, 50}, 0, 0, 4, 5);
  EXPECT_EQ(clip->value, V(0, -20));
}

TEST_F(GuAlign, TheFirstScrollOfAnUnboundClipOffsetMovesThePosition) {
  NewManager("_align{can_clip_y=1;}");
  pos = Shared<V>({0, 0}, "_align/scrollbar_pos");
  Make({100, 300});
  Measure(*align, {100, 100});
  {
    CaptureStreams cap;
    Move({50, 50}, 0, 0, 4, 5);
  }
  EXPECT_EQ(align->clip_offset.Get(), V(0, -20));
  EXPECT_EQ(pos->value, V(0, 0.1));
  StrongPtr<ProbeNode> parent(new ProbeNode("parent", &log));
  parent->InsertChildren(align.get(), nullptr);
  align->ShowRect(child, 0, 250, 100, 270);
  EXPECT_EQ(pos->value, V(0, 0.85));
}

TEST_F(GuAlign, ShowRectScrollsTheRectangleIntoView) {
  ScrolledView();
  StrongPtr<ProbeNode> parent(new ProbeNode("parent", &log));
  parent->InsertChildren(align.get(), nullptr);
  align->ShowRect(child, 0, 250, 100, 270);
  EXPECT_EQ(clip->value, V(0, -170));
  EXPECT_EQ(pos->value, V(0, 0.85));
  EXPECT_EQ(parent->shown, (std::vector<double>{0, 80, 100, 100}));
  align->ShowRect(child, 0, 10, 100, 30);
  EXPECT_EQ(clip->value, V(0, -10));
  EXPECT_EQ(parent->shown, (std::vector<double>{0, 0, 100, 20}));
  // Visible already: nothing moves.
  align->ShowRect(child, 0, 20, 100, 40);
  EXPECT_EQ(clip->value, V(0, -10));
  EXPECT_EQ(parent->shown, (std::vector<double>{0, 10, 100, 30}));
  // An axis that does not clip stays.
  align->ShowRect(child, 300, 20, 400, 40);
  EXPECT_EQ(clip->value, V(0, -10));
}

TEST_F(GuAlign, RoutesTheMouseToItsChildInTheChildsCoordinates) {
  NewManager();
  Make();
  Measure(*align, {100, 50});  // child 40 x 10 at (30, 20)
  child->handles_mouse = true;
  struct Step {
    V at;
    bool delivered;
    V local;
    int event;
  };
  const std::vector<Step> steps = {
      {{35, 25}, true, {5, 5}, 0},
      // Inside the align, outside the child: the child hears that the pointer is not over it.
      {{10, 10}, true, {-20, -10}, 1},
      // Outside the align, the child no longer hovered: nothing.
      {{150, 25}, false, {}, 0},
      // The edge of the align is outside it.
      {{100, 25}, false, {}, 0},
  };
  for (const Step& s : steps) {
    child->mouse.clear();
    EXPECT_EQ(Move(s.at, 0, 0), s.delivered);
    ASSERT_EQ(child->mouse.size(), s.delivered ? 1u : 0u);
    if (!s.delivered) continue;
    EXPECT_EQ(child->mouse[0].at, s.local);
    EXPECT_EQ(child->mouse[0].event, s.event);
  }
  // A hovered child keeps getting events outside the align.
  child->SetHovered(true);
  child->mouse.clear();
  EXPECT_TRUE(Move({150, 25}, 0, 0));
  ASSERT_EQ(child->mouse.size(), 1u);
  EXPECT_EQ(child->mouse[0].event, 1);
}

TEST_F(GuAlign, AHiddenAlignDrawsNothingAndIgnoresTheMouse) {
  NewManager();
  StrongPtr<gu::DataUncached<int>> hidden = Shared<int>(1, "_align/hidden");
  Make();
  gu::DrawParams p = Offer({100, 50});
  p.used_size = {-1, -1};
  align->Draw(p);
  EXPECT_EQ(p.used_size, V(-1, -1));
  EXPECT_EQ(child->measures, 0);
  EXPECT_EQ(mgr->align_size_calls, 0u);
  EXPECT_FALSE(Move({50, 25}, 1, 0));
  EXPECT_TRUE(child->mouse.empty());
  Write(hidden, 0);
  EXPECT_EQ(Measure(*align, {100, 50}), V(100, 50));
}

TEST_F(GuAlign, APopupHidesOnAPressOutsideItsChild) {
  NewManager("_align{hide_on_click_outside=1;}");
  StrongPtr<gu::DataUncached<int>> hidden = Shared<int>(0, "_align/hidden");
  Make();
  Measure(*align, {100, 50});
  struct Step {
    const char* name;
    V at;
    int buttons;
    int previous;
    int hidden;
  };
  const std::vector<Step> steps = {
      {"press_inside", {35, 25}, 1, 0, 0},
      {"move_outside", {5, 5}, 0, 0, 0},
      {"held_since_before", {5, 5}, 1, 1, 0},
      {"right_press_outside", {5, 5}, 2, 0, 1},
      {"press_outside_the_align", {500, 5}, 1, 0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Write(hidden, 0);
    Move(s.at, s.buttons, s.previous);
    EXPECT_EQ(hidden->value, s.hidden);
  }
}

TEST_F(GuAlign, RemovingItselfOnAPressOutsideReadsNothingAfterwards) {
  // Drag and wheel make the align read its members after the removal.
  NewManager("_align{die_on_click_outside=1;drag_mode=1;can_clip_y=1;}");
  StrongPtr<gu::OverlayNode> layer(new gu::OverlayNode(*mgr));
  Make({40, 300});
  gu::AlignNode* popup = align.get();
  layer->InsertChildren(popup, nullptr);
  Measure(*popup, {100, 50});
  WeakPtr<gu::AlignNode> watch(popup);
  align = nullptr;  // the layer holds the only reference
  child = nullptr;

  EXPECT_FALSE(popup->DispatchMouse({50, 25}, 0, Mouse(1), Mouse(0)));
  EXPECT_EQ(layer->GetFirstChild(), popup);
  CaptureStreams cap;
  EXPECT_FALSE(popup->DispatchMouse({5, 5}, 0, Mouse(1, 1), Mouse(0, 2)));
  EXPECT_EQ(cap.Out(), "-20\nAlignNode::~AlignNode()\n");
  EXPECT_EQ(layer->GetFirstChild(), nullptr);
  EXPECT_FALSE(watch.Get());
  EXPECT_EQ(log, (Names{"~child"}));
}

TEST_F(GuAlign, DraggingKeepsTheGrabbedPointUnderThePointer) {
  NewManager("_align{drag_mode=1;}");
  Make();
  Measure(*align, {104, 42});  // child 40 x 10 at (32, 16), slack (64, 32)
  struct Step {
    const char* name;
    V at;
    int buttons;
    int previous;
    V offset;  // the child's place after the next layout
  };
  const std::vector<Step> steps = {
      {"grab_inside", {35, 20}, 1, 0, {32, 16}},
      {"move", {51, 28}, 1, 1, {48, 24}},
      {"beyond_the_align", {500, -100}, 1, 1, {64, 0}},
      {"release", {20, 20}, 0, 1, {64, 0}},
      {"move_released", {30, 30}, 0, 0, {64, 0}},
      {"right_button_drags_nothing", {30, 30}, 2, 0, {64, 0}},
      // A press outside the child centres it under the pointer.
      {"press_outside", {30, 30}, 1, 0, {10, 25}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    Move(s.at, s.buttons, s.previous);
    Measure(*align, {104, 42});
    EXPECT_EQ(align->offset.Get(), s.offset);
  }
  EXPECT_TRUE(align->dragging);
  EXPECT_TRUE(align->IsHovered());
}

}  // namespace
