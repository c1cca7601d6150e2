/*
 * Checks that a spacer node takes the size it is offered, held within its styled limits, and that
 * it has a styled priority and ignores the mouse. Each test first makes a manager from a style
 * string and then builds the spacer from that manager, so a new style needs both made anew. The
 * last test puts the spacer between two probes in a grid to see its priority turn into width.
 */
#include "glhelper/gu/gu_spacer.h"

#include <string>
#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "tests/glhelper/gu/gu_kind_fixture.h"
#include "tests/glhelper/gu/gu_probe_node.h"

namespace {

using testsupport::ProbeNode;

class GuSpacer : public testsupport::KindTest {
 protected:
  // A spacer built the way the builder builds one: inside the section "spacer".
  StrongPtr<gu::SpacerNode> Make() {
    mgr->style.EnterSection("spacer");
    StrongPtr<gu::SpacerNode> s(new gu::SpacerNode(*mgr));
    mgr->style.LeaveSection();
    return s;
  }
};

TEST_F(GuSpacer, TakesTheOfferedSizeWithinItsLimits) {
  struct Case {
    const char* style;
    V offered;
    V used;
  };
  const std::vector<Case> cases = {
      {"", {0, 0}, {1e-5, 1e-5}},
      {"", {50, 20}, {50, 20}},
      {"spacer{max_size=10 10;}", {50, 20}, {10, 10}},
      {"spacer{min_size=30 5;max_size=40 8;}", {10, 20}, {30, 8}},
      // The minimum wins over a smaller maximum.
      {"spacer{min_size=30 30;max_size=10 10;}", {50, 50}, {30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    NewManager(c.style);
    StrongPtr<gu::SpacerNode> s = Make();
    // The size reported by measuring and the one left in the parameters after drawing must agree,
    // so both passes are checked.
    EXPECT_EQ(Measure(*s, c.offered), c.used);
    gu::DrawParams drawn = Offer(c.offered, 1);
    s->Draw(drawn);
    EXPECT_EQ(drawn.used_size, c.used);
  }
}

TEST_F(GuSpacer, LendsItsPriorityAndIgnoresInput) {
  NewManager();
  EXPECT_EQ(Make()->GetPriority(), V(1e-5, 1e-5));
  NewManager("spacer{priority=1 0;}");
  StrongPtr<gu::SpacerNode> s = Make();
  EXPECT_EQ(s->GetPriority(), V(1, 0));
  EXPECT_FALSE(s->DispatchMouse({1, 1}, 0, Mouse(1), Mouse(0)));
  EXPECT_FALSE(s->AcceptsChildren());
}

TEST_F(GuSpacer, TakesTheLeftoverWidthOfAGridRow) {
  NewManager("spacer{priority=1 0;}");
  std::vector<std::string> log;
  StrongPtr<gu::GridNode> grid(new gu::GridNode(*mgr, 0));
  auto* left = new ProbeNode("left", &log, {10, 10}, {}, mgr.get());
  StrongPtr<gu::SpacerNode> spacer = Make();
  auto* right = new ProbeNode("right", &log, {10, 10}, {}, mgr.get());
  grid->InsertChildren(left, nullptr);
  grid->InsertChildren(spacer.get(), nullptr);
  grid->InsertChildren(right, nullptr);
  // The two probes keep 10 each, so the spacer's column gets 100 - 10 - 10 = 80 and the third
  // column starts at 10 + 80 = 90.
  EXPECT_NEAR(Measure(*grid, {100, 10}).x, 100, 1e-3);
  ASSERT_EQ(grid->columns.size(), 3u);
  EXPECT_NEAR(grid->columns[0].measured, 10, 1e-3);
  EXPECT_NEAR(grid->columns[1].measured, 80, 1e-3);
  EXPECT_NEAR(grid->columns[2].position, 90, 1e-3);
}

}  // namespace
