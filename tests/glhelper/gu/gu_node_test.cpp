/*
 * Checks the node tree under the widgets: how children are linked and owned, how notices, hover
 * and mouse events travel, and how the keyboard focus walks. The children of a node form a ring,
 * and a parent holds one reference to each child, so the tests read both the order of the ring and
 * the reference counts. Probe nodes write focus changes and their own destruction to a log shared
 * through the fixture. The focus lives in a keyboard manager outside the fixture, so it is cleared
 * between tests. The last test breaks a ring on purpose and expects the process to stop.
 */
#include "glhelper/gu/gu_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glhelper/gu/keyboard.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using gu::UINode;
using testsupport::ProbeNode;
using Node = StrongPtr<ProbeNode>;

// Supplies named nodes that share one log, and helpers that build a tree and read it back. The log
// is a fixture member, so it outlives the handles that the tests keep as locals.
class GuNodeTree : public ::testing::Test {
 protected:
  // The keyboard manager outlasts the test. Clearing the focus here happens while log still
  // exists, which a node losing the focus may write to.
  void TearDown() override { gu::GetKeyboardManager()->SetFocus(nullptr, 0); }

  Node Make(const std::string& name) { return Node(new ProbeNode(name, &log)); }

  // Makes the nodes children of parent, in order, and returns the parent.
  static Node Adopt(const Node& parent, const std::vector<Node>& children) {
    // A null position appends, so the order of the list becomes the order of the children.
    for (const Node& c : children) parent->InsertChildren(c.get(), nullptr);
    return parent;
  }

  // Names of the children of a node, first child first.
  static std::vector<std::string> Children(UINode* parent) {
    // Reads the ring once round from the first child, checking the parent link of each node and
    // the consistency of the ring on the way. The cast is unchecked, so the children must be probe
    // nodes.
    std::vector<std::string> names;
    UINode* first = parent->GetFirstChild();
    if (!first) return names;
    UINode* n = first;
    do {
      names.push_back(static_cast<ProbeNode*>(n)->name);
      EXPECT_EQ(n->GetParent(), parent);
      n = n->GetNext();
    } while (n != first);
    parent->AssertConsistency();
    return names;
  }

  static std::vector<std::string> Walk(UINode* start, bool forward) {
    // Lists the nodes after start up to and including start itself, so a full round ends with the
    // name it began from. The limit of 20 stops a walk that would not come back.
    std::vector<std::string> names;
    UINode* n = start;
    do {
      n = forward ? n->NextPreOrder() : n->PrevPreOrder();
      names.push_back(static_cast<ProbeNode*>(n)->name);
    } while (n != start && names.size() < 20);
    return names;
  }

  std::vector<std::string> log;
};

using Names = std::vector<std::string>;

TEST_F(GuNodeTree, InsertPlacesAtTheEndOrBeforeAPosition) {
  Node p = Make("P"), a = Make("A"), b = Make("B"), c = Make("C");
  p->InsertChildren(a.get(), nullptr);
  EXPECT_EQ(p->GetFirstChild(), a.get());
  // One reference is the handle in the test, the other belongs to the parent.
  EXPECT_EQ(a->RefCount(), 2);
  p->InsertChildren(b.get(), nullptr);
  // Inserting before the first child makes the new node the first child.
  p->InsertChildren(c.get(), a.get());
  EXPECT_EQ(Children(p.get()), (Names{"C", "A", "B"}));
  Node d = Make("D");
  p->InsertChildren(d.get(), b.get());
  EXPECT_EQ(Children(p.get()), (Names{"C", "A", "D", "B"}));
  for (ProbeNode* n : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(n->RefCount(), 2);
}

TEST_F(GuNodeTree, InsertingARingMovesItWholeInRingOrder) {
  Node t = Adopt(Make("T"), {Make("A"), Make("B"), Make("C")});
  // The handles are taken before the parent lets go, since until then it holds the only
  // references.
  Node a(static_cast<ProbeNode*>(t->GetFirstChild()));
  Node b(static_cast<ProbeNode*>(a->GetNext()));
  Node c(static_cast<ProbeNode*>(b->GetNext()));
  t->RemoveAllChildren();
  EXPECT_EQ(a->GetParent(), nullptr);
  // The parent's reference is gone and its link is cleared, but the three nodes stay linked to one
  // another as a ring.
  EXPECT_EQ(a->RefCount(), 1);

  Node p = Adopt(Make("P"), {Make("X")});
  // Only A is named, but B and C come along because they are in its ring, and each gets a
  // reference from the new parent.
  p->InsertChildren(a.get(), nullptr);
  EXPECT_EQ(Children(p.get()), (Names{"X", "A", "B", "C"}));
  for (ProbeNode* n : {a.get(), b.get(), c.get()}) EXPECT_EQ(n->RefCount(), 2);
}

TEST_F(GuNodeTree, RebasingOneChildMovesAllItsSiblings) {
  Node p = Adopt(Make("P"), {Make("A"), Make("B")});
  Node q = Adopt(Make("Q"), {Make("X")});
  UINode* b = p->GetFirstChild()->GetNext();
  // The call moves the whole ring, so A leaves as well and the old parent ends up empty.
  b->RebaseAllSiblings(q.get(), nullptr);
  EXPECT_EQ(p->GetFirstChild(), nullptr);
  // The ring keeps its order from the node that moved.
  EXPECT_EQ(Children(q.get()), (Names{"X", "B", "A"}));
}

// Asking for another position under the same parent does not reorder the ring. Nor does it add a
// reference: the count stays at the one the parent holds.
TEST_F(GuNodeTree, MovingToTheSameParentChangesNothing) {
  Node p = Adopt(Make("P"), {Make("A"), Make("B"), Make("C")});
  UINode* c = p->GetFirstChild()->GetPrev();
  c->RebaseAllSiblings(p.get(), p->GetFirstChild());
  p->InsertChildren(c, p->GetFirstChild());
  EXPECT_EQ(Children(p.get()), (Names{"A", "B", "C"}));
  EXPECT_EQ(c->RefCount(), 1);
}

TEST_F(GuNodeTree, DisconnectUnlinksAndReleases) {
  Node p = Adopt(Make("P"), {Make("A"), Make("B"), Make("C")});
  // This handle keeps A alive after the parent has released it.
  Node a(static_cast<ProbeNode*>(p->GetFirstChild()));
  a->Disconnect();
  EXPECT_EQ(Children(p.get()), (Names{"B", "C"}));
  EXPECT_EQ(a->GetParent(), nullptr);
  // A node without siblings is a ring of one, its own next.
  EXPECT_EQ(a->GetNext(), a.get());
  EXPECT_EQ(a->RefCount(), 1);

  // A node held only by its parent goes with the disconnect.
  p->GetFirstChild()->Disconnect();
  EXPECT_EQ(log, (Names{"~B"}));
  p->GetFirstChild()->Disconnect();
  EXPECT_EQ(p->GetFirstChild(), nullptr);
  EXPECT_EQ(log, (Names{"~B", "~C"}));

  // Disconnecting a node that has neither parent nor siblings does nothing; above all, it must not
  // release a reference that no parent holds.
  a->Disconnect();
  EXPECT_EQ(a->GetNext(), a.get());
  EXPECT_EQ(a->RefCount(), 1);
}

// The children go to the end of the parent's list and not to the place X had, so C and D follow B.
// X itself ends up alone and empty, held by the test's handle.
TEST_F(GuNodeTree, ReplaceWithChildrenAppendsThemToTheParent) {
  Node x = Adopt(Make("X"), {Make("C"), Make("D")});
  Node p = Adopt(Make("P"), {Make("A"), x, Make("B")});
  x->ReplaceWithChildren();
  EXPECT_EQ(Children(p.get()), (Names{"A", "B", "C", "D"}));
  EXPECT_EQ(x->GetParent(), nullptr);
  EXPECT_EQ(x->GetFirstChild(), nullptr);
  EXPECT_EQ(x->GetNext(), x.get());
  EXPECT_EQ(x->RefCount(), 1);
}

// Children that something else still holds survive the parent letting go, and never link to the ones
// that were destroyed.
TEST_F(GuNodeTree, ReleasingChildrenLeavesSurvivorsConsistent) {
  struct Case {
    const char* name;
    std::vector<bool> held;  // of A, B, C
    bool destroy_parent;     // instead of RemoveAllChildren
    Names destroyed;         // sorted
  };
  const std::vector<Case> cases = {
      {"middle_survives", {false, true, false}, false, {"~A", "~C"}},
      {"first_survives", {true, false, false}, false, {"~B", "~C"}},
      {"last_survives", {false, false, true}, false, {"~A", "~B"}},
      {"two_survive", {true, false, true}, false, {"~B"}},
      {"none_survive", {false, false, false}, false, {"~A", "~B", "~C"}},
      {"parent_destroyed", {false, true, false}, true, {"~A", "~C", "~P"}},
      {"parent_destroyed_all_go", {false, false, false}, true, {"~A", "~B", "~C", "~P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Node> survivors;
    Node p = Make("P");
    for (size_t i = 0; i < 3; ++i) {
      Node n = Make(std::string(1, static_cast<char>('A' + i)));
      p->InsertChildren(n.get(), nullptr);
      // The handle n ends with each turn of the loop, so a child not copied here is held by the
      // parent alone.
      if (c.held[i]) survivors.push_back(n);
    }
    // Drops the lines written when the nodes of the previous case were destroyed.
    log.clear();
    if (c.destroy_parent)
      p = nullptr;
    else
      p->RemoveAllChildren();
    // The order of destruction is not part of the check, so the names are sorted.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, c.destroyed);
    for (const Node& s : survivors) {
      EXPECT_EQ(s->GetParent(), nullptr);
      EXPECT_EQ(s->RefCount(), 1);
      s->AssertConsistency();
    }
    if (survivors.size() == 2) {
      // With A and C left over, each is both the next and the previous of the other: the gap where
      // B was has been closed.
      EXPECT_EQ(survivors[0]->GetNext(), survivors[1].get());
      EXPECT_EQ(survivors[0]->GetPrev(), survivors[1].get());
    }
    if (survivors.size() == 1) {
      EXPECT_EQ(survivors[0]->GetNext(), survivors[0].get());
    }
    // Dropping the survivors one by one keeps the rest consistent.
    while (!survivors.empty()) {
      // Erasing the first handle destroys that node, which must unlink itself from those that
      // remain.
      survivors.erase(survivors.begin());
      for (const Node& s : survivors) s->AssertConsistency();
    }
  }
}

TEST_F(GuNodeTree, DestroyingAParentReleasesItsWholeSubtree) {
  Node a1 = Make("A1");
  {
    Node r = Adopt(Make("R"), {Adopt(Make("A"), {a1, Make("A2")}), Make("B")});
    // From here the tree alone holds A1, so the end of the block must destroy it along with the
    // rest.
    a1 = nullptr;
    log.clear();
  }
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Names{"~A", "~A1", "~A2", "~B", "~R"}));
}

// Forward, a node comes before its children, and after the last node the walk goes round to the
// root. Backward gives the same ring in reverse, so the step back from the root leads to B, the
// last node.
TEST_F(GuNodeTree, PreOrderIsCyclicBothWays) {
  Node a = Adopt(Make("A"), {Make("A1"), Make("A2")});
  Node r = Adopt(Make("R"), {a, Make("B")});
  EXPECT_EQ(Walk(r.get(), true), (Names{"A", "A1", "A2", "B", "R"}));
  EXPECT_EQ(Walk(r.get(), false), (Names{"B", "A2", "A1", "A", "R"}));
  // A2 is the last child of A, so what follows its subtree is found by climbing: the sibling after
  // A, which is B.
  EXPECT_EQ(a->GetFirstChild()->GetNext()->NextAfterSubtree(), a->GetNext());
  // A lone node is its own neighbour in both directions.
  Node lone = Make("L");
  EXPECT_EQ(Walk(lone.get(), true), (Names{"L"}));
}

TEST_F(GuNodeTree, HoverMarksAncestorsAndClearsOneNode) {
  Node leaf = Make("L");
  Node mid = Adopt(Make("M"), {leaf});
  Node root = Adopt(Make("R"), {mid});
  leaf->SetHovered(true);
  EXPECT_TRUE(leaf->IsHovered());
  EXPECT_TRUE(mid->IsHovered());
  EXPECT_TRUE(root->IsHovered());
  // Clearing does not climb. The ancestors keep their mark until they are cleared themselves.
  leaf->SetHovered(false);
  EXPECT_FALSE(leaf->IsHovered());
  EXPECT_TRUE(mid->IsHovered());
  EXPECT_TRUE(root->IsHovered());
}

TEST_F(GuNodeTree, ChangeNoticeClimbsToTheRoot) {
  struct Watcher : ProbeNode {
    using ProbeNode::ProbeNode;
    void OnChildChanged(UINode* child) override {
      seen.push_back(static_cast<ProbeNode*>(child)->name);
      // The base method carries the notice further up, so an override that leaves this out ends
      // the climb.
      UINode::OnChildChanged(child);
    }
    Names seen;
  };
  StrongPtr<Watcher> root(new Watcher("R", &log));
  Node leaf = Make("L");
  Node mid = Adopt(Make("M"), {leaf});
  root->InsertChildren(mid.get(), nullptr);
  leaf->NotifyParent();
  // Each step names the direct child it came through, so the root sees M and not L, where the
  // change began.
  EXPECT_EQ(root->seen, (Names{"M"}));
  // Without a parent the notice has nowhere to go, and the call must simply return.
  root->NotifyParent();
}

// One mouse event and its expected effect. The fields of a MouseState are x, y, wheel and buttons,
// with 1 for the left and 2 for the right button. Event 0 sets the hover, 1 clears it, and 2
// leaves it as it was.
struct MouseCase {
  const char* name;
  MouseState previous;
  MouseState state;
  int event;
  bool focuses;
  bool hovered_after;
};

// The focus moves when a button is down that was not down before, or when the wheel value changed.
// Going from 1 to 3 adds the right button and so counts as a press, while 1 to 1 with a new
// position does not.
TEST_F(GuNodeTree, MouseSetsHoverAndFocusesOnANewPressOrAWheelStep) {
  const std::vector<MouseCase> cases = {
      {"press_left", {0, 0, 0, 0}, {0, 0, 0, 1}, 0, true, true},
      {"press_right_pointer_outside", {0, 0, 0, 0}, {0, 0, 0, 2}, 1, true, false},
      {"second_button_joins", {0, 0, 0, 1}, {0, 0, 0, 3}, 0, true, true},
      {"held_and_moved", {0, 0, 0, 1}, {5, 5, 0, 1}, 0, false, true},
      {"released", {0, 0, 0, 1}, {0, 0, 0, 0}, 0, false, true},
      {"wheel_step", {0, 0, 3, 0}, {0, 0, 4, 0}, 0, true, true},
      {"moved", {0, 0, 0, 0}, {9, 9, 0, 0}, 0, false, true},
      {"other_event_leaves_hover", {0, 0, 0, 0}, {9, 9, 0, 0}, 2, false, false},
  };
  gu::KeyboardManager* km = gu::GetKeyboardManager();
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    km->SetFocus(nullptr, 0);
    // A new node for each case starts without hover, so hovered_after shows the effect of this
    // event alone.
    Node taker = Make("T");
    taker->takes_focus = true;
    taker->handles_mouse = true;
    Node other = Make("O");
    EXPECT_TRUE(taker->DispatchMouse({1, 2}, c.event, c.state, c.previous));
    EXPECT_EQ(taker->IsHovered(), c.hovered_after);
    EXPECT_EQ(km->GetFocus().get(), c.focuses ? taker.get() : nullptr);
    ASSERT_EQ(taker->mouse.size(), 1u);
    EXPECT_EQ(taker->mouse[0].at, (math3::Vec2<double>(1, 2)));
    EXPECT_EQ(taker->mouse[0].event, c.event);
    // A node that does not take the focus leaves it where it was.
    EXPECT_FALSE(other->DispatchMouse({1, 2}, c.event, c.state, c.previous));
    EXPECT_EQ(km->GetFocus().get(), c.focuses ? taker.get() : nullptr);
  }
}

// Pressed or scrolled after the pointer left a hovered node, before it heard of the move: the node is told
// it was left and does not take the focus from where the press went.
TEST_F(GuNodeTree, APressThatComesWithLeavingDoesNotFocus) {
  struct Case {
    const char* name;
    bool hovered_before;
    MouseState state;
    bool focuses;
  };
  const Case cases[] = {
      {"press_leaving", true, {0, 0, 0, 1}, false},
      {"wheel_leaving", true, {0, 0, 1, 0}, false},
      {"press_outside_not_hovered", false, {0, 0, 0, 1}, true},
  };
  gu::KeyboardManager* km = gu::GetKeyboardManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node elsewhere = Make("E");
    elsewhere->takes_focus = true;
    elsewhere->SetFocus();
    Node taker = Make("T");
    taker->takes_focus = true;
    // An event 0 with no buttons marks the node as hovered without giving it the focus.
    if (c.hovered_before) taker->DispatchMouse({1, 2}, 0, {}, {});
    // The previous state is empty, so the button or wheel step is new and would normally take the
    // focus. Whether it does depends on the hover before the event: a node that was hovered is
    // being left, one that was not takes the press as its own.
    taker->DispatchMouse({1, 2}, 1, c.state, {});
    EXPECT_FALSE(taker->IsHovered());
    EXPECT_EQ(km->GetFocus().get(), c.focuses ? taker.get() : elsewhere.get());
    // The focus is given up while the nodes of this case still exist.
    km->SetFocus(nullptr, 0);
  }
}

TEST_F(GuNodeTree, FocusTraversalSkipsNodesThatAreNotTraversable) {
  Node a = Make("A"), b = Make("B"), c = Make("C");
  Node r = Adopt(Make("R"), {Adopt(a, {b}), c});
  b->takes_focus = true;
  c->takes_focus = true;
  gu::KeyboardManager* km = gu::GetKeyboardManager();
  // The walk goes in pre-order from the node it is called on. A comes first but does not take the
  // focus, so B gets it.
  r->FocusNext();
  EXPECT_EQ(km->GetFocus().get(), b.get());
  b->FocusNext();
  EXPECT_EQ(km->GetFocus().get(), c.get());
  c->FocusNext();  // past the root, round to B
  EXPECT_EQ(km->GetFocus().get(), b.get());
  b->FocusPrev();
  EXPECT_EQ(km->GetFocus().get(), c.get());
  // The number after "got" tells how the focus came: 1 from FocusNext and 2 from FocusPrev. The
  // old node loses the focus before the new one gets it.
  EXPECT_EQ(log, (Names{"got B 1", "lost B", "got C 1", "lost C", "got B 1", "lost B", "got C 2"}));
}

TEST_F(GuNodeTree, FocusNextOnTheOnlyTraversableNodeKeepsIt) {
  Node t = Make("T");
  Node r = Adopt(Make("R"), {Make("A"), t});
  t->takes_focus = true;
  t->SetFocus();
  EXPECT_TRUE(t->IsFocused());
  t->FocusNext();
  t->FocusPrev();
  // Both walks come back to T, which has the focus already, so nothing is lost or got again. The 0
  // is from the direct SetFocus.
  EXPECT_EQ(log, (Names{"got T 0"}));
  // With nothing traversable the walk comes back to where it started and focuses that node.
  Node lone = Make("L");
  lone->FocusNext();
  EXPECT_EQ(gu::GetKeyboardManager()->GetFocus().get(), lone.get());
}

// Corrupts the ring [A, B] so that A's prev is A while its next is B.
class Corrupted : public ProbeNode {
 public:
  using ProbeNode::ProbeNode;
  void Break() { MoveRun(this, this, this, true); }
};

// The checks read the broken links from different sides. A's prev is A, whose next is B, so
// prev->next==this fails, and so does prev!=this. The texts are regular expressions, which is why
// the dot and the brackets in the last one are escaped.
TEST(TreeDeath, BrokenLinksStopWithTheirTexts) {
  struct Case {
    const char* name;
    void (*act)(Corrupted*);
    const char* text;
  };
  const std::vector<Case> cases = {
      {"consistency", [](Corrupted* a) { a->assert_consistency_self(); }, "prev->next==this"},
      {"disconnect", [](Corrupted* a) { a->Disconnect(); }, "prev!=this"},
      {"rebase", [](Corrupted* a) { a->RebaseAllSiblings(nullptr, nullptr); },
       "cur->next->prev==cur\\.Ptr\\(\\)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The tree is built inside the statement, so the broken ring exists in the child process that
    // is meant to die and not in the test itself.
    EXPECT_DEATH(
        {
          StrongPtr<Corrupted> a(new Corrupted("A", nullptr));
          Node p(new ProbeNode("P", nullptr));
          p->InsertChildren(a.get(), nullptr);
          p->InsertChildren(new ProbeNode("B", nullptr), nullptr);
          a->Break();
          c.act(a.get());
        },
        c.text);
  }
}

}  // namespace
