// Drawing a grid: each child in its cell under a translated modelview, cells outside the clip skipped.
#include <memory>
#include <string>
#include <vector>

#include "glhelper/gu/gu_grid.h"
#include "glhelper/gu/gu_manager.h"
#include "tests/glhelper/gu/gu_placed_node.h"
#include "tests/support/capture.h"
#include "tests/support/display_harness.h"

namespace {

using V = math3::Vec2<double>;
using Names = std::vector<std::string>;

using Placed = testsupport::PlacedNode;

// SetUp loads the identity into the modelview, so a test can tell afterwards whether the grid took
// its translation back. The pointers in cells own nothing: the grid holds the children, and they
// stay valid no longer than it does.
class GuGridDraw : public testsupport::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    testsupport::CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  void TearDown() override {
    // The grid was built on the manager, so it is released before the manager goes.
    grid = nullptr;
    testsupport::CaptureStreams cap;
    mgr.reset();
  }

  // One column of rows with the given heights, 10.5 wide.
  void Column(const std::vector<double>& heights) {
    // With one column at most, each inserted child starts a new row.
    grid = StrongPtr<gu::GridNode>(new gu::GridNode(*mgr, 1));
    for (double h : heights) {
      cells.push_back(new Placed("c" + std::to_string(cells.size()), &log, {10.5, h}, {}, mgr.get()));
      grid->InsertChildren(cells.back(), nullptr);
    }
  }
  gu::DrawParams Params(V pos, V low, V high) {
    gu::DrawParams p;
    p.pos = pos;
    p.size = {100, 100};
    p.clip_low = low;
    p.clip_high = high;
    p.draw_flag = 1;
    return p;
  }

  std::unique_ptr<gu::UIManager> mgr;
  StrongPtr<gu::GridNode> grid;
  std::vector<Placed*> cells;
  Names log;
};

TEST_F(GuGridDraw, DrawsEachChildInItsCell) {
  Column({4.5, 6, 5});
  gu::DrawParams p = Params({100, 200}, {-1e20, -1e20}, {1e20, 1e20});
  grid->Draw(p);
  // The heights add up unrounded, 4.5 + 6 + 5 = 15.5, although the cells are placed on whole
  // pixels.
  EXPECT_EQ(p.used_size, V(10.5, 15.5));
  EXPECT_EQ(log, (Names{"draw c0", "draw c1", "draw c2"}));
  // Rows start at 0, 4.5 and 10.5, placed on whole pixels.
  const std::vector<V> at = {{0, 0}, {0, 4}, {0, 10}};
  const std::vector<double> heights = {4.5, 6, 5};
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(cells[i]->drawn.size(), 1u);
    EXPECT_EQ(cells[i]->at, at[i]);
    const gu::DrawParams& c = cells[i]->drawn[0];
    EXPECT_EQ(c.pos, V(100, 200) + at[i]);
    EXPECT_EQ(c.size, V(10.5, heights[i]));
    // A child gets the clip in its own coordinates, so the bound moves back by the offset of the
    // cell.
    EXPECT_EQ(c.clip_low, V(-1e20, -1e20) - at[i]);
    EXPECT_EQ(c.draw_flag, 1);
  }
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // Elements 12 and 13 of the column-major matrix are the x and y translation; zero means the grid
  // restored it after the last child.
  EXPECT_EQ(m[12], 0);
  EXPECT_EQ(m[13], 0);
}

TEST_F(GuGridDraw, SkipsCellsWhollyOutsideTheClipRectangle) {
  struct Case {
    const char* name;
    V low, high;
    Names drawn;
  };
  // Rows of 10 at 0, 10, 20 and 30.
  const std::vector<Case> cases = {
      {"vertical_window", {-1e20, 15}, {1e20, 25}, {"draw c1", "draw c2"}},
      {"touching_edges_count", {-1e20, 10}, {1e20, 30}, {"draw c0", "draw c1", "draw c2", "draw c3"}},
      {"left_of_the_cells", {-1e20, -1e20}, {-1, 1e20}, {}},
      {"right_of_the_cells", {11, -1e20}, {1e20, 1e20}, {}},
      {"below", {-1e20, 41}, {1e20, 1e20}, {}},
  };
  // The cells span 0 to 10.5 across and 0 to 40 down. The window from 15 to 25 meets rows 1 and 2.
  // The one from 10 to 30 also touches the end of row 0 and the start of row 3, and touching is
  // enough to be drawn.
  Column({10, 10, 10, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    gu::DrawParams p = Params({}, c.low, c.high);
    grid->Draw(p);
    EXPECT_EQ(log, c.drawn);
  }
}

TEST_F(GuGridDraw, MeasuringDrawsNothing) {
  Column({10, 10});
  gu::DrawParams p = Params({}, {-1e20, -1e20}, {1e20, 1e20});
  p.draw_flag = 0;
  // With draw_flag 0 the grid still reports its size, 10 + 10 high, but no child logs a draw.
  grid->Draw(p);
  EXPECT_EQ(p.used_size, V(10.5, 20));
  EXPECT_TRUE(log.empty());
}

}  // namespace
