/*
 * Builds small interface trees through the begin, add and end calls and checks the nodes, the
 * style each one found and the scopes left open. The manager keeps a stack of open nodes and a
 * list of scope names, and every begin must be closed by its matching end, innermost first. Added
 * nodes go under the top of the stack, or become the root when it is empty. Other tests cover flex
 * lines, radio groups and event connections, and the death tests check that wrong nesting stops
 * the program with a readable message.
 */
#include "glhelper/gu/gu_builder.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "glhelper/gu/gu_align.h"
#include "glhelper/gu/gu_box.h"
#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_overlay.h"
#include "glhelper/gu/gu_pager.h"
#include "glhelper/gu/gu_spacer.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_tree_shape.h"

namespace {

using testsupport::CaptureStreams;
using Names = std::vector<std::string>;
using testsupport::Shape;

class GuBuilder : public testsupport::KindTest {
 protected:
  void SetUp() override { NewManager(); }
  std::string Tree() { return Shape(mgr->root.get()); }
  // Nodes and scope names are kept apart, so both must be empty for the tree to count as closed.
  void ExpectClosed() {
    EXPECT_TRUE(mgr->stack.empty());
    EXPECT_TRUE(mgr->debug_s.empty());
  }
};

TEST_F(GuBuilder, NestsNodesAndClosesEveryScope) {
  CaptureStreams cap;
  gu::BeginGrid(*mgr, 2, "", "g");
  gu::AddSpacer(*mgr, "", "a");
  gu::BeginPager(*mgr, "", "p");
  gu::BeginAlign(*mgr, "", "al");
  gu::AddSpacer(*mgr, "", "b");
  EXPECT_EQ(mgr->debug_s, (Names{"grid", "pager", "align"}));
  EXPECT_EQ(mgr->stack.size(), 3u);
  gu::EndAlign(*mgr);
  gu::EndPager(*mgr);
  gu::GridNextRow(*mgr);
  gu::BeginOverlay(*mgr, "", "o");
  gu::EndOverlay(*mgr);
  gu::EndGrid(*mgr);
  // The number after grid is the count given to BeginGrid, and GridNextRow shows up as a child of
  // its own, named break.
  EXPECT_EQ(Tree(), "grid2(spacer,pager(align(spacer)),break,overlay)");
  ExpectClosed();
  EXPECT_EQ(cap.Err(), "");
}

TEST_F(GuBuilder, AnAddWithAnEmptyStackReplacesTheRoot) {
  CaptureStreams cap;
  gu::BeginGrid(*mgr, 0, "", "");
  gu::AddSpacer(*mgr, "", "");
  gu::AddSpacer(*mgr, "", "");
  gu::EndGrid(*mgr);
  EXPECT_EQ(Tree(), "grid0(spacer,spacer)");
  ExpectClosed();
  gu::AddSpacer(*mgr, "", "");
  EXPECT_EQ(Tree(), "spacer");
}

// Each node is made while the sections of its name and kind are active, and only then.
TEST_F(GuBuilder, NodesFindTheirStyleInTheSectionsOfTheirNameAndKind) {
  // The min_size of 50 50 in g1 is a trap: g1's section is left once the grid is made, so its
  // children must not find it. Spacer s1 therefore gets 2 3 from the general spacer section, while
  // s2 gets 4 5 because the spacer section inside its own name wins.
  NewManager(
      "grid{_grid{draggable_rows=1;}}"
      "g1{min_size=50 50; grid{_grid{iterations=7;}}}"
      "spacer{min_size=2 3;}"
      "s2{spacer{min_size=4 5;}}"
      "p{pager{_pager{calculate_max_size=1;}}}"
      "a{align{_align{min_size=8 9;}}}"
      "o{overlay{_overlay{event_target=2;}}}");
  CaptureStreams cap;
  gu::BeginGrid(*mgr, 0, "", "g1");
  gu::AddSpacer(*mgr, "", "s1");
  gu::AddSpacer(*mgr, "", "s2");
  gu::BeginGrid(*mgr, 0, "", "g2");
  gu::EndGrid(*mgr);
  gu::BeginPager(*mgr, "", "p");
  gu::EndPager(*mgr);
  gu::BeginAlign(*mgr, "", "a");
  gu::EndAlign(*mgr);
  gu::BeginOverlay(*mgr, "", "o");
  gu::EndOverlay(*mgr);
  gu::EndGrid(*mgr);

  auto* g1 = dynamic_cast<gu::GridNode*>(mgr->root.get());
  ASSERT_NE(g1, nullptr);
  EXPECT_EQ(g1->iterations, 7);
  EXPECT_TRUE(g1->draggable_rows);
  gu::UINode* n = g1->GetFirstChild();
  EXPECT_EQ(dynamic_cast<gu::SpacerNode*>(n)->min_size, V(2, 3));
  n = n->GetNext();
  EXPECT_EQ(dynamic_cast<gu::SpacerNode*>(n)->min_size, V(4, 5));
  n = n->GetNext();
  // The nested grid has 4 iterations, not the 7 kept inside g1, yet still finds draggable_rows in
  // the general grid section.
  EXPECT_EQ(dynamic_cast<gu::GridNode*>(n)->iterations, 4);
  EXPECT_TRUE(dynamic_cast<gu::GridNode*>(n)->draggable_rows);
  n = n->GetNext();
  EXPECT_TRUE(dynamic_cast<gu::PagerNode*>(n)->calculate_max_size);
  n = n->GetNext();
  EXPECT_EQ(dynamic_cast<gu::AlignNode*>(n)->min_size, V(8, 9));
  n = n->GetNext();
  EXPECT_EQ(dynamic_cast<gu::OverlayNode*>(n)->event_target.Get(), 2);
  // Every section was left again.
  EXPECT_EQ(mgr->style.styles_to_check_sizes.size(), 1u);
  EXPECT_EQ(mgr->style.GetData("min_size"), nullptr);
}

TEST_F(GuBuilder, EndNodeOnAnEmptyStackOnlyComplains) {
  CaptureStreams cap;
  gu::AddSpacer(*mgr, "", "");
  mgr->EndNode();
  EXPECT_EQ(cap.Err(), "EndNode called when nothing to end!\n");
  EXPECT_EQ(cap.Out(), "");
  EXPECT_EQ(Tree(), "spacer");
}

TEST_F(GuBuilder, MarkCurrentTakesTheTopOfTheStack) {
  CaptureStreams cap;
  gu::BeginOverlay(*mgr, "", "");
  mgr->MarkCurrent();
  EXPECT_EQ(mgr->current, mgr->root);
  gu::EndOverlay(*mgr);
  // With nothing open, marking clears the earlier mark instead of keeping it.
  mgr->MarkCurrent();
  EXPECT_EQ(mgr->current, nullptr);
}

TEST_F(GuBuilder, TopNameCountsDownFromTheInnermostScope) {
  CaptureStreams cap;
  gu::BeginGrid(*mgr, 0, "", "");
  gu::BeginAlign(*mgr, "", "");
  EXPECT_EQ(mgr->TopName(0), "align");
  EXPECT_EQ(mgr->TopName(1), "grid");
  // A depth equal to the number of open scopes gives an empty name, not a failure.
  EXPECT_EQ(mgr->TopName(2), "");
  mgr->AssertTopName("align", 0);
  mgr->AssertTopName("grid", 1);
  EXPECT_EQ(cap.Out(), "");
}

// Lines of items: the outer grid stacks inner grids; vertical swaps rows and columns.
TEST_F(GuBuilder, FlexBreaksStartNewLines) {
  struct Case {
    bool vertical;
    std::string tree;
  };
  const std::vector<Case> cases = {
      {false, "grid1(grid0(spacer,spacer,spacer),grid0(spacer,spacer))"},
      {true, "grid0(grid1(spacer,spacer,spacer),grid1(spacer,spacer))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vertical);
    NewManager("outer_grid{grid{_grid{iterations=5;}}} inner_grid{grid{_grid{iterations=6;}}}");
    CaptureStreams cap;
    gu::BeginFlex(*mgr, c.vertical, "", "f");
    for (int i = 0; i < 3; ++i) gu::AddSpacer(*mgr, "", "");
    gu::FlexBreak(*mgr);
    // A flex opens three scopes, and the break closes the inner grid and opens the next, so the
    // depth is unchanged.
    EXPECT_EQ(mgr->debug_s, (Names{"flex", "grid", "grid"}));
    gu::AddSpacer(*mgr, "", "");
    gu::AddSpacer(*mgr, "", "");
    gu::EndFlex(*mgr);
    EXPECT_EQ(Tree(), c.tree);
    ExpectClosed();
    auto* outer = dynamic_cast<gu::GridNode*>(mgr->root.get());
    EXPECT_EQ(outer->iterations, 5);
    // Stepping back from the first child reaches the last one, here the grid the break made. Its 6
    // iterations show that it too was built under inner_grid.
    EXPECT_EQ(dynamic_cast<gu::GridNode*>(outer->GetFirstChild()->GetPrev())->iterations, 6);
    EXPECT_EQ(cap.Err(), "");
  }
}

TEST_F(GuBuilder, FlexBreakOutsideAFlexStartsASiblingGrid) {
  NewManager("inner_grid{grid{_grid{iterations=9;}}}");
  CaptureStreams cap;
  gu::BeginOverlay(*mgr, "", "");
  gu::BeginGrid(*mgr, 3, "", "");
  // The break closes the open grid and starts another with the same count of 3 under the overlay.
  // EndGrid below then closes the new one, so a single end is enough.
  gu::FlexBreak(*mgr);
  gu::EndGrid(*mgr);
  gu::EndOverlay(*mgr);
  EXPECT_EQ(Tree(), "overlay(grid3,grid3)");
  EXPECT_EQ(dynamic_cast<gu::GridNode*>(mgr->root->GetFirstChild()->GetNext())->iterations, 9);
  ExpectClosed();
}

TEST_F(GuBuilder, SectionsGiveAWholePartOfTheInterfaceOneScope) {
  NewManager("menu{spacer{min_size=6 7;}}");
  CaptureStreams cap;
  gu::BeginSection(*mgr, "menu");
  gu::AddSpacer(*mgr, "", "");
  gu::EndSection(*mgr);
  gu::AddSpacer(*mgr, "", "");
  auto* outside = dynamic_cast<gu::SpacerNode*>(mgr->root.get());
  // The section was left before this spacer was made, so it has the default size rather than 6 7.
  EXPECT_EQ(outside->min_size, V(1e-5, 1e-5));
  gu::BeginGrid(*mgr, 0, "", "");
  gu::BeginSection(*mgr, "menu");
  gu::AddSpacer(*mgr, "", "");
  gu::EndSection(*mgr);
  gu::EndGrid(*mgr);
  EXPECT_EQ(dynamic_cast<gu::SpacerNode*>(mgr->root->GetFirstChild())->min_size, V(6, 7));
}

// Boxes of a radio group count their pressed values up from the group's start and are radio buttons.
TEST_F(GuBuilder, RadioGroupsCountPressedValuesAndForgetThemWhenLeft) {
  struct Case {
    std::string style;
    std::vector<int> first, second;
  };
  const std::vector<Case> cases = {
      {"", {0, 1, 2}, {0, 1}},
      // A start the style gives is shared, and counted up, by every group that finds it.
      {"radio{state_pressed_value=5;}", {5, 6, 7}, {8, 9}},
      {"radio{g{state_pressed_value=5;}}", {5, 6, 7}, {0, 1}},
      {"_box{auto_increment=0;}", {0, 0, 0}, {0, 0}},
  };
  // With a start of 5 under radio, group g takes 5, 6 and 7 and group h goes on with 8 and 9.
  // Under radio and g the start is out of h's reach, so h begins at 0. Without auto_increment
  // every box keeps 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    NewManager(c.style);
    CaptureStreams cap;
    std::vector<StrongPtr<gu::BoxNode>> boxes;
    auto group = [&](const std::string& name, size_t n) {
      std::vector<int> values;
      gu::BeginRadioGroup(*mgr, name);
      for (size_t i = 0; i < n; ++i) {
        boxes.emplace_back(new gu::BoxNode(*mgr));
        values.push_back(boxes.back()->state_pressed_value.Get());
        EXPECT_EQ(boxes.back()->button_mode.Get(), 2);
      }
      gu::EndRadioGroup(*mgr);
      return values;
    };
    EXPECT_EQ(group("g", 3), c.first);
    EXPECT_EQ(group("h", 2), c.second);
    // Radio mode must end with the group, or boxes made later would become radio buttons too.
    EXPECT_EQ(mgr->style.GetData("button_mode"), nullptr);
    EXPECT_EQ(mgr->style.styles_to_check_sizes.size(), 1u);
  }
}

// Writes its label to a shared log on each event, so the log shows who was called and in what
// order. The log is only pointed to and must outlive the receiver.
class Receiver {
 public:
  explicit Receiver(std::vector<std::string>* sink, std::string label)
      : log(sink), name(std::move(label)), mOnEvent(this) {}
  void OnEvent(gu::GUIEvent&) { log->push_back(name); }

  std::vector<std::string>* log;
  std::string name;
  EventReceiverFunc<Receiver, gu::GUIEvent&, &Receiver::OnEvent> mOnEvent;
};

TEST_F(GuBuilder, ConnectEventMovesTheReceiverToTheEventAtThePath) {
  NewManager("value_here=3;");
  Names log;
  Receiver a(&log, "a");
  Receiver b(&log, "b");
  mgr->ConnectEvent(a.mOnEvent, "page/ok/on_click");
  mgr->ConnectEvent(b.mOnEvent, "page/ok/on_click");
  mgr->ConnectEvent(a.mOnEvent, "page/cancel/on_click");
  // A receiver sits on one event at a time. Moving a to cancel and back puts it behind b on the ok
  // event, hence the order b, a, and leaves cancel with no receiver.
  mgr->ConnectEvent(a.mOnEvent, "page/ok/on_click");
  mgr->style.InsertEvent("page/ok/on_click")->Fire();
  EXPECT_EQ(log, (Names{"b", "a"}));
  log.clear();
  mgr->style.InsertEvent("page/cancel/on_click")->Fire();
  EXPECT_TRUE(log.empty());
  // The path already holds a plain value, so it cannot serve as an event.
  EXPECT_THROW(mgr->ConnectEvent(b.mOnEvent, "value_here"), gu::ValueError);
  // The failed connection left the receiver where it was.
  mgr->style.InsertEvent("page/ok/on_click")->Fire();
  EXPECT_EQ(log, (Names{"b", "a"}));
}

// What the builder prints on standard output before it stops shows up with the assertion.
class BuilderDeath : public GuBuilder {
 protected:
  // Death tests match only standard error, so standard output is pointed there. It is called
  // inside the death statement, which runs in a child process, and so leaves the test's own output
  // alone.
  static void OutToErr() { dup2(2, 1); }
};

TEST_F(BuilderDeath, MismatchedEndsStopTheProgram) {
  EXPECT_DEATH(
      {
        OutToErr();
        gu::BeginGrid(*mgr, 0, "", "");
        gu::EndPager(*mgr);
      },
      "error: debug_s has grid , EndNamed called for pager\n.*Assertion");
  // The complaint about the node comes before the one about the name: the end call closes the node
  // first and checks the scope name after.
  EXPECT_DEATH(
      {
        OutToErr();
        gu::EndGrid(*mgr);
      },
      "^EndNode called when nothing to end!\nerror: debug_s empty\n.*Assertion");
  // The first two ends close the inner and outer grids a flex opens; the third meets the flex
  // scope itself, which only EndFlex may close.
  EXPECT_DEATH(
      {
        OutToErr();
        gu::BeginFlex(*mgr, false, "", "");
        gu::EndGrid(*mgr);
        gu::EndGrid(*mgr);
        gu::EndGrid(*mgr);
      },
      "error: debug_s has flex , EndNamed called for grid\n");
}

TEST_F(BuilderDeath, AssertTopNameStopsOnUnderflowAndMismatch) {
  EXPECT_DEATH(
      {
        OutToErr();
        mgr->AssertTopName("box", 0);
      },
      "AssertTopName\\(box,0\\) : empty or underflow\n.*Assertion");
  // Depth 0 is align and depth 1 is grid, so asking for align at depth 1 must fail.
  EXPECT_DEATH(
      {
        OutToErr();
        gu::BeginGrid(*mgr, 0, "", "");
        gu::BeginAlign(*mgr, "", "");
        mgr->AssertTopName("align", 1);
      },
      "AssertTopName\\(align,1\\) : mismatch, TopName=grid\n.*Assertion");
}

TEST_F(BuilderDeath, FlexBreakNeedsAGridOnTopOfTheStack) {
  EXPECT_DEATH(gu::FlexBreak(*mgr), "Assertion `!mgr.stack.empty\\(\\)' failed");
  // The stack is not empty this time, but its top is a pager, so the check for a grid node fails
  // instead.
  EXPECT_DEATH(
      {
        gu::BeginPager(*mgr, "", "");
        gu::FlexBreak(*mgr);
      },
      "Assertion `node.ok\\(\\)' failed");
}

}  // namespace
