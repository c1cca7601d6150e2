/*
 * Checks how an overlay node stacks its children on one rectangle and routes the mouse among them.
 * Build makes a new manager and an overlay over probe children; the tests then call the overlay
 * and compare its results and the shared log of calls. Drawing and broadcasts run from the first
 * child to the last, while the mouse starts at the last child, the one on top, unless event_target
 * or single_receiver says otherwise.
 */
#include "glhelper/gu/gu_overlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using testsupport::ProbeNode;
using Names = std::vector<std::string>;

// Notes the order in which children see the mouse; may take a node out of the tree while it does.
class MouseProbe : public ProbeNode {
 public:
  using ProbeNode::ProbeNode;
  bool OnMouse(const math3::Vec2<double>& at, int event, const MouseState& s, const MouseState& p) override {
    // Logged before the disconnect, so this entry comes ahead of any destruction it causes.
    if (log) log->push_back("mouse " + name + " " + std::to_string(event));
    // A probe may take itself out here and still use its members in the base call below, so the
    // dispatcher has to keep it alive until OnMouse returns.
    if (take_out) take_out->Disconnect();
    return ProbeNode::OnMouse(at, event, s, p);
  }
  gu::UINode* take_out = nullptr;
};

class GuOverlay : public testsupport::KindTest {
 protected:
  // An overlay over children a, b, c, ...; event_target and single_receiver bound when given.
  void Build(const std::vector<V>& sizes, const int* target = nullptr, const int* single = nullptr) {
    NewManager();
    if (target) Shared<int>(*target, "_overlay/event_target");
    if (single) Shared<int>(*single, "_overlay/single_receiver");
    overlay = StrongPtr<gu::OverlayNode>(new gu::OverlayNode(*mgr));
    children.clear();
    for (const V& size : sizes) {
      const std::string name(1, static_cast<char>('a' + children.size()));
      // The vector holds plain pointers; the tree keeps the probes alive. A tenth of the size
      // serves as priority: (10, 40) gives (1, 4).
      children.push_back(new MouseProbe(name, &log, size, {size.x / 10, size.y / 10}, mgr.get()));
      overlay->InsertChildren(children.back(), nullptr);
    }
    // Destroying the previous overlay's children can add entries, which must not count in the next
    // comparison.
    log.clear();
  }

  // First, so the nodes that write to it on destruction go before it.
  Names log;
  StrongPtr<gu::OverlayNode> overlay;
  std::vector<MouseProbe*> children;
};

TEST_F(GuOverlay, StacksItsChildrenOnOneRectangle) {
  Build({{10, 40}, {30, 20}});
  // Each axis takes its own maximum: widths 10 and 30 give 30, heights 40 and 20 give 40.
  // Priorities (1, 4) and (3, 2) combine to (3, 4) likewise.
  EXPECT_EQ(Measure(*overlay, {0, 0}), V(30, 40));
  EXPECT_EQ(overlay->GetPriority(), V(3, 4));
  gu::DrawParams p = Offer({100, 50}, 1);
  p.pos = {7, 9};
  p.clip_low = {1, 2};
  p.clip_high = {60, 30};
  overlay->Draw(p);
  EXPECT_EQ(p.used_size, V(100, 50));
  EXPECT_EQ(log, (Names{"draw a", "draw b"}));
  for (MouseProbe* c : children) {
    ASSERT_EQ(c->drawn.size(), 1u);
    EXPECT_EQ(c->drawn[0].pos, V(7, 9));
    EXPECT_EQ(c->drawn[0].size, V(100, 50));
    EXPECT_EQ(c->drawn[0].clip_low, V(1, 2));
    EXPECT_EQ(c->drawn[0].clip_high, V(60, 30));
  }
}

TEST_F(GuOverlay, AnEmptyOverlayHasNoSizeAndNeverHandlesTheMouse) {
  Build({});
  gu::DrawParams p = Offer({10, 10});
  // Negative start values show that Draw leaves used_size untouched.
  p.used_size = {-1, -2};
  overlay->Draw(p);
  EXPECT_EQ(p.used_size, V(-1, -2));
  EXPECT_EQ(overlay->GetPriority(), V(0, 0));
  EXPECT_FALSE(overlay->DispatchMouse({1, 1}, 0, Mouse(1), Mouse(0)));
  EXPECT_TRUE(overlay->AcceptsChildren());
}

TEST_F(GuOverlay, RoutesTheMouseAsTheStyleSays) {
  struct Case {
    const char* name;
    int target;
    int single;
    std::string handlers;  // children that handle the event
    Names seen;
    bool result;
  };
  // A nonzero target picks one child, counted from 1 at the bottom or -1 at the top and wrapping:
  // with three children, 4 gives (4 - 1) % 3 = 0, so a. No other child is asked if it declines.
  // With target 0, a positive single goes down from the top and a negative one up from the bottom,
  // stopping at the first handler; 0 asks all three and is true if one handled it.
  const std::vector<Case> cases = {
      {"first", 1, 0, "", {"mouse a 1"}, false},
      {"first_handles", 1, 0, "a", {"mouse a 1"}, true},
      {"last", -1, 0, "abc", {"mouse c 1"}, true},
      {"second", 2, 0, "", {"mouse b 1"}, false},
      {"second_from_last", -2, 0, "", {"mouse b 1"}, false},
      {"four_wraps_to_first", 4, 0, "", {"mouse a 1"}, false},
      {"minus_three_is_first", -3, 0, "", {"mouse a 1"}, false},
      {"minus_four_wraps_to_last", -4, 0, "", {"mouse c 1"}, false},
      {"top_handles", 0, 1, "c", {"mouse c 1"}, true},
      {"from_the_top", 0, 1, "ba", {"mouse c 1", "mouse b 1"}, true},
      {"from_the_top_unhandled", 0, 1, "", {"mouse c 1", "mouse b 1", "mouse a 1"}, false},
      {"from_the_bottom", 0, -1, "bc", {"mouse a 1", "mouse b 1"}, true},
      {"all", 0, 0, "b", {"mouse c 1", "mouse b 1", "mouse a 1"}, true},
      {"all_unhandled", 0, 0, "", {"mouse c 1", "mouse b 1", "mouse a 1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build({{1, 1}, {1, 1}, {1, 1}}, &c.target, &c.single);
    for (MouseProbe* child : children)
      child->handles_mouse = c.handlers.find(child->name) != std::string::npos;
    // The overlay does no hit test: position and event pass unchanged.
    EXPECT_EQ(overlay->DispatchMouse({50, 60}, 1, Mouse(1), Mouse(0)), c.result);
    EXPECT_EQ(log, c.seen);
    for (MouseProbe* child : children)
      for (const ProbeNode::MouseCall& call : child->mouse) EXPECT_EQ(call.at, V(50, 60));
  }
  // Unbound: every child, from the top.
  Build({{1, 1}, {1, 1}});
  EXPECT_FALSE(overlay->DispatchMouse({0, 0}, 0, Mouse(0), Mouse(0)));
  EXPECT_EQ(log, (Names{"mouse b 0", "mouse a 0"}));
}

TEST_F(GuOverlay, ChildrenMayLeaveWhileTheMouseIsRouted) {
  Build({{1, 1}, {1, 1}, {1, 1}});
  // c takes itself out, then b takes a out: c goes once the event is done, a is skipped.
  children[2]->take_out = children[2];
  children[1]->take_out = children[0];
  EXPECT_FALSE(overlay->DispatchMouse({0, 0}, 0, Mouse(1), Mouse(0)));
  // Two mouse entries and two destructions. The last two are sorted because the test leaves their
  // order open.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(Names(log.begin(), log.begin() + 2), (Names{"mouse c 0", "mouse b 0"}));
  std::sort(log.begin() + 2, log.end());
  EXPECT_EQ(Names(log.begin() + 2, log.end()), (Names{"~a", "~c"}));
  // Only b may be touched now, the other pointers dangle. Alone in the ring, it is its own next
  // sibling.
  EXPECT_EQ(overlay->GetFirstChild(), children[1]);
  EXPECT_EQ(children[1]->GetNext(), children[1]);
}

TEST_F(GuOverlay, PassesRectanglesUpAndBroadcastsToEveryChild) {
  Build({{1, 1}, {1, 1}});
  overlay->ShowRect(children[0], 1, 2, 3, 4);  // no parent: nothing
  StrongPtr<ProbeNode> parent(new ProbeNode("parent", &log));
  parent->InsertChildren(overlay.get(), nullptr);
  overlay->ShowRect(children[1], 1, 2, 3, 4);
  EXPECT_EQ(parent->shown, (std::vector<double>{1, 2, 3, 4}));
  overlay->BroadcastDown();
  EXPECT_EQ(log, (Names{"broadcast a", "broadcast b"}));
}

}  // namespace
