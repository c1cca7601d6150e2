/*
 * Checks how a grid lays out its children in rows and columns, shares out spare room, and passes
 * mouse events, show requests and change notices between its children and its parent. A test
 * builds a grid from Cell descriptions with Build, and Measure then runs the pass that creates the
 * row and column records. Mouse routing, RowAt, ShowRect and MoveRow work from those records, so a
 * test measures first, and again once something has dropped them. The probe children note what
 * reaches them in a shared log or in their own lists, which the tests compare.
 */
#include "glhelper/gu/gu_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "glhelper/gu/gu_manager.h"
#include "tests/glhelper/gu/gu_probe_node.h"
#include "tests/support/capture.h"

namespace {

using gu::GridNode;
using testsupport::ProbeNode;
using V = math3::Vec2<double>;
using Names = std::vector<std::string>;

// A child description: a row break, or a leaf with a minimum size and a priority.
struct Cell {
  // When this is set, Add reads neither min nor priority.
  bool row_break;
  V min;
  V priority;
};
const Cell kBreak{true, {}, {}};
Cell Leaf(double w, double h, V priority = {}) {
  return {false, {w, h}, priority};
}

// Holds one grid at a time, with its leaves by index. The entries of leaves are plain pointers to
// nodes the grid holds, so they go stale when a leaf is disconnected or the grid is released. The
// probes write to log, which as a fixture member outlives the nodes released in TearDown.
class GuGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::CaptureStreams cap;
    mgr = std::make_unique<gu::UIManager>();
  }
  void TearDown() override {
    // Both handles go before the manager the nodes were built on. A test that put the grid under
    // holder has a second reference to it there, so clearing grid alone would not release it.
    grid = nullptr;
    holder = nullptr;
    testsupport::CaptureStreams cap;
    mgr.reset();
  }

  // A grid of the cells, with leaves named c0, c1, ... in order (row breaks are unnamed).
  void Build(int32_t max_columns, const std::vector<Cell>& cells) {
    grid = StrongPtr<GridNode>(new GridNode(*mgr, max_columns));
    // Starting from an empty list makes the names begin at c0 again and drops the pointers into
    // the previous grid.
    leaves.clear();
    for (const Cell& c : cells) Add(c);
  }
  ProbeNode* Add(const Cell& c) {
    if (c.row_break) {
      grid->InsertChildren(new gu::GridNextRowNode(*mgr), nullptr);
      return nullptr;
    }
    // The name counts leaves and not children, so a row break uses up no number: leaf, break, leaf
    // gives c0 and c1.
    auto* leaf = new ProbeNode("c" + std::to_string(leaves.size()), &log, c.min, c.priority, mgr.get());
    grid->InsertChildren(leaf, nullptr);
    leaves.push_back(leaf);
    return leaf;
  }
  // Measures the grid with the offered size; returns the used size.
  V Measure(V offered) {
    gu::DrawParams p;
    p.size = offered;
    // No layout in these tests comes to -7, so finding it afterwards means the grid left used_size
    // alone.
    p.used_size = {-7, -7};
    p.clip_low = {-1e20, -1e20};
    p.clip_high = {1e20, 1e20};
    grid->Draw(p);
    return p.used_size;
  }
  // Shares of leftover space come out a hair short: the weight sum carries an extra 1e-6.
  void ExpectSize(V offered, V want) {
    const V got = Measure(offered);
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
  }
  static V CellOf(gu::UINode* n) {
    // The grid keeps a child's place in the data attached to the child. The cast gives null when
    // there is none or it is of another type, and (-9, -9) then stands for "no cell". Otherwise x
    // is the column and y the row.
    auto* cell = dynamic_cast<GridNode::GridLayoutData*>(n->GetAttachedData().get());
    return cell ? V(cell->column, cell->row) : V(-9, -9);
  }
  Names Order() {
    Names names;
    // The children form a ring, so the walk stops on coming back to the first. It needs at least
    // one child, since the first node is read before the test. Nodes that are not probes, which
    // here are the row breaks, show up as "|".
    gu::UINode* n = grid->GetFirstChild();
    do {
      auto* p = dynamic_cast<ProbeNode*>(n);
      names.push_back(p ? p->name : "|");
      n = n->GetNext();
    } while (n != grid->GetFirstChild());
    grid->AssertConsistency();
    return names;
  }
  bool Mouse(V at, int buttons, int previous_buttons, int event = 0) {
    // Both states have the same position, so only the buttons differ between them. The states hold
    // whole pixels, while the grid gets the unrounded point as well.
    MouseState now{static_cast<int>(at.x), static_cast<int>(at.y), 0, buttons};
    MouseState before{static_cast<int>(at.x), static_cast<int>(at.y), 0, previous_buttons};
    return grid->DispatchMouse(at, event, now, before);
  }

  std::unique_ptr<gu::UIManager> mgr;
  StrongPtr<GridNode> grid;
  StrongPtr<ProbeNode> holder;
  std::vector<ProbeNode*> leaves;
  Names log;
};

TEST_F(GuGrid, WithoutChildrenItDrawsNothingAndNeverHandlesTheMouse) {
  Build(0, {});
  // An empty grid does not write used_size, so the starting value set by Measure comes back.
  EXPECT_EQ(Measure({100, 100}), V(-7, -7));
  EXPECT_FALSE(Mouse({1, 1}, 1, 0));
  EXPECT_EQ(grid->GetPriority(), V(0, 0));
}

TEST_F(GuGrid, PlacesCellsInRowsAndColumns) {
  struct Case {
    const char* name;
    int32_t max_columns;
    std::vector<Cell> cells;
    std::vector<V> placed;  // (column, row) of each leaf
    V size;
    size_t rows;
  };
  const Cell a = Leaf(10, 5);
  const std::vector<Case> cases = {
      {"one_row", 0, {a, a, a, a}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {40, 5}, 1},
      {"wrap_at_three",
       3,
       {a, a, a, a, a, a, a},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}},
       {30, 15},
       3},
      // A break past the last column adds a column record that no cell measures (-1 wide).
      {"breaks", 0, {a, kBreak, a, a, kBreak, a}, {{0, 0}, {0, 1}, {1, 1}, {0, 2}}, {19, 15}, 3},
      {"consecutive_breaks_add_no_row", 0, {a, kBreak, kBreak, a}, {{0, 0}, {0, 1}}, {9, 10}, 2},
      {"break_after_wrap_adds_no_row", 2, {a, a, kBreak, a}, {{0, 0}, {1, 0}, {0, 1}}, {20, 10}, 2},
      {"sizes_from_the_largest_cell",
       2,
       {Leaf(10, 5), Leaf(30, 2), Leaf(4, 9), Leaf(1, 1)},
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       {40, 14},
       2},
      // Row 0 keeps no cell: its measured height stays -1.
      {"leading_break", 0, {kBreak, a, a}, {{0, 1}, {1, 1}}, {20, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.max_columns, c.cells);
    // With nothing offered there is nothing to share, so the size is the sum of the measured
    // tracks. In "breaks" the columns are 10, 10 and -1 wide, which gives 19. In
    // "sizes_from_the_largest_cell" the columns take max(10, 4) and max(30, 1), the rows max(5, 2)
    // and max(9, 1), which gives 40 by 14.
    EXPECT_EQ(Measure({0, 0}), c.size);
    EXPECT_EQ(grid->rows.size(), c.rows);
    ASSERT_EQ(leaves.size(), c.placed.size());
    for (size_t i = 0; i < leaves.size(); ++i) EXPECT_EQ(CellOf(leaves[i]), c.placed[i]) << i;
  }
  // The leading break left row 0 without cells.
  EXPECT_EQ(grid->rows[0].measured, -1);
  // The grid is still the one of the last case. A row starts where the one before it ends, so row
  // 1 starts at 0 + (-1), and the total height is -1 + 5 = 4.
  EXPECT_EQ(grid->rows[1].position, -1);
}

// Room beyond the minimum sizes goes to the columns in proportion to their priority. For
// "one_to_three", 120 - 20 = 100 is left and splits into 25 and 75, giving 35 and 85. In
// "fixed_cell_takes_none" the priority of 0 gets nothing, so the other column takes all 80.
// Sharing needs a second pass, and an offer below the minimum shrinks nothing.
TEST_F(GuGrid, SharesLeftoverSpaceByPriority) {
  struct Case {
    const char* name;
    int32_t iterations;
    std::vector<Cell> cells;
    V offered;
    std::vector<double> widths;
    V size;
  };
  const std::vector<Case> cases = {
      {"one_to_three", 4, {Leaf(10, 10, {1, 0}), Leaf(10, 10, {3, 0})}, {120, 10}, {35, 85}, {120, 10}},
      {"fixed_cell_takes_none", 4, {Leaf(10, 10), Leaf(10, 10, {2, 0})}, {100, 10}, {10, 90}, {100, 10}},
      {"single_pass_only_measures",
       1,
       {Leaf(10, 10, {1, 0}), Leaf(10, 10, {3, 0})},
       {120, 10},
       {10, 10},
       {20, 10}},
      {"no_room_to_share", 4, {Leaf(10, 10, {1, 0}), Leaf(10, 10, {3, 0})}, {5, 5}, {10, 10}, {20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(0, c.cells);
    // Set after Build, because the constructor fills this field itself.
    grid->iterations = c.iterations;
    ExpectSize(c.offered, c.size);
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(grid->columns[i].measured, c.widths[i], 1e-3);
  }
}

TEST_F(GuGrid, IterationsBelowOneRunOnePass) {
  Build(0, {Leaf(10, 10, {1, 0})});
  grid->iterations = -3;
  // The leaf has a priority and 40 pixels are spare, yet it stays 10 wide: the single pass that is
  // run measures and does not share.
  EXPECT_EQ(Measure({50, 10}), V(10, 10));
  EXPECT_EQ(leaves[0]->measures, 1);
}

TEST_F(GuGrid, ReadsItsStyleKeys) {
  Build(0, {});
  // These are the values a grid has when the style names neither key.
  EXPECT_EQ(grid->iterations, 4);
  EXPECT_FALSE(grid->draggable_rows);
  std::istringstream style("_grid{iterations=2;draggable_rows=1;}");
  mgr->style.Load(style);
  // The grid is built anew so that its values come from one made after the style was loaded.
  Build(0, {});
  EXPECT_EQ(grid->iterations, 2);
  EXPECT_TRUE(grid->draggable_rows);
}

// Once measured, the layout stays as it is, whatever is offered or inserted, until a child sends a
// change notice. That notice empties the tracks, goes on to the grid's parent, and lets the next
// measuring pass start afresh.
TEST_F(GuGrid, KeepsItsLayoutUntilAChildChanges) {
  Build(0, {Leaf(10, 10, {1, 1})});
  holder = StrongPtr<ProbeNode>(new ProbeNode("P", &log));
  holder->InsertChildren(grid.get(), nullptr);
  ExpectSize({50, 20}, {50, 20});
  // A different offer gets the same size, and a child added meanwhile takes no part.
  ProbeNode* late = Add(Leaf(5, 5));
  ExpectSize({80, 40}, {50, 20});
  EXPECT_EQ(CellOf(late), V(-9, -9));
  // The point is just right of the 50 pixel wide layout, where the late child would be if it had
  // been given a cell.
  EXPECT_FALSE(Mouse({52, 1}, 0, 0));
  EXPECT_TRUE(late->mouse.empty());

  struct Watcher : ProbeNode {
    using ProbeNode::ProbeNode;
    // Counts the notices and does not pass them on.
    void OnChildChanged(gu::UINode*) override { ++changes; }
    int changes = 0;
  };
  StrongPtr<Watcher> parent(new Watcher("W", nullptr));
  // This takes the grid away from holder, so the notice below climbs to the watcher.
  parent->InsertChildren(grid.get(), nullptr);
  leaves[0]->NotifyParent();
  EXPECT_TRUE(grid->rows.empty());
  EXPECT_TRUE(grid->columns.empty());
  EXPECT_EQ(parent->changes, 1);
  // Now the new offer counts. The late child keeps its 5 pixels, having no priority, and the first
  // leaf grows to the other 75.
  ExpectSize({80, 40}, {80, 40});
  EXPECT_EQ(CellOf(late), V(1, 0));
}

TEST_F(GuGrid, PriorityIsTheLargestOfItsChildren) {
  Build(0, {Leaf(1, 1, {0, 2}), kBreak, Leaf(1, 1, {3, 1}), Leaf(1, 1, {0.5, 0})});
  // The maximum is taken for x and y apart: 3 comes from the second leaf and 2 from the first. The
  // row break between them does not disturb it.
  EXPECT_EQ(grid->GetPriority(), V(3, 2));
}

TEST_F(GuGrid, BroadcastReachesEveryChild) {
  Build(0, {Leaf(1, 1), kBreak, Leaf(1, 1)});
  grid->BroadcastDown();
  EXPECT_EQ(log, (Names{"broadcast c0", "broadcast c1"}));
}

// The four numbers are two corners, so both x values and both y values move by the start of the
// cell. The second leaf starts at x = 10.5, which turns 1 and 3 into 11.5 and 13.5. The offset
// keeps its fraction here, unlike the whole-pixel placement used for drawing.
TEST_F(GuGrid, ShowRectMovesTheRectangleByTheCellPosition) {
  Build(0, {Leaf(10.5, 4), Leaf(3, 3), kBreak, Leaf(2, 6.25)});
  holder = StrongPtr<ProbeNode>(new ProbeNode("P", &log));
  holder->InsertChildren(grid.get(), nullptr);
  Measure({0, 0});
  grid->ShowRect(leaves[1], 1, 2, 3, 4);
  EXPECT_EQ(holder->shown, (std::vector<double>{11.5, 2, 13.5, 4}));
  grid->ShowRect(leaves[2], 0, 0, 1, 1);
  EXPECT_EQ(holder->shown, (std::vector<double>{0, 4, 1, 5}));
  // A child without a cell asks nothing.
  holder->shown.clear();
  // Inserted after the measuring pass, so it has no cell yet.
  ProbeNode* late = Add(Leaf(1, 1));
  grid->ShowRect(late, 0, 0, 1, 1);
  EXPECT_TRUE(holder->shown.empty());
}

TEST_F(GuGrid, RoutesTheMouseToTheCellUnderThePointer) {
  Build(2, {Leaf(10, 10), Leaf(20, 10), Leaf(10, 5), Leaf(20, 5)});
  for (ProbeNode* l : leaves) l->handles_mouse = true;
  leaves[3]->handles_mouse = false;
  Measure({0, 0});
  // Cells: c0 (0,0) 10x10, c1 (10,0) 20x10, c2 (0,10) 10x5, c3 (10,10) 20x5.
  EXPECT_TRUE(Mouse({15, 3}, 0, 0));
  ASSERT_EQ(leaves[1]->mouse.size(), 1u);
  // The child sees the point relative to its own cell: 15 - 10 = 5 across.
  EXPECT_EQ(leaves[1]->mouse[0].at, V(5, 3));
  EXPECT_TRUE(leaves[1]->IsHovered());
  // c3 does not handle it but c1, which hears that the pointer left, does: the answers are or-ed.
  EXPECT_TRUE(Mouse({25, 12}, 0, 0));
  EXPECT_EQ(leaves[3]->mouse.size(), 1u);
  ASSERT_EQ(leaves[1]->mouse.size(), 2u);
  EXPECT_EQ(leaves[1]->mouse[1].at, V(15, 12));
  // Event 1 tells a hovered child that the pointer has left it. The point is still relative to its
  // cell, 25 - 10 = 15, though it now lies below it.
  EXPECT_EQ(leaves[1]->mouse[1].event, 1);
  EXPECT_FALSE(leaves[1]->IsHovered());
  // Outside every cell nobody that is not hovered hears anything.
  EXPECT_FALSE(Mouse({40, 40}, 0, 0));
  EXPECT_EQ(leaves[0]->mouse.size(), 0u);
  EXPECT_EQ(leaves[2]->mouse.size(), 0u);
  EXPECT_EQ(leaves[1]->mouse.size(), 2u);
  // The second event is the notice of leaving, since c3 was hovered by the move before. It does
  // not handle the mouse, so the grid answers false.
  EXPECT_EQ(leaves[3]->mouse.size(), 2u);
}

// A child that drops the grid's layout while it handles the mouse, or one that carries a cell from
// another grid, must not make the grid read beyond its tracks.
TEST_F(GuGrid, StaleCellsAreNeverUsed) {
  struct Dropper : ProbeNode {
    using ProbeNode::ProbeNode;
    bool OnMouse(const V& at, int e, const MouseState& s, const MouseState& p) override {
      // The notice goes first, so the grid's tracks are already gone when this handler returns to
      // the grid's loop.
      NotifyParent();
      return ProbeNode::OnMouse(at, e, s, p);
    }
  };
  Build(0, {Leaf(10, 10)});
  auto* dropper = new Dropper("d", &log, {10, 10});
  // Placed in front of c0, so that the layout is dropped before the turn of c0 comes.
  grid->InsertChildren(dropper, grid->GetFirstChild());
  Measure({0, 0});
  // A hovered child is told when the pointer is elsewhere, so without the dropped layout c0 would
  // hear this event.
  leaves[0]->SetHovered(true);
  EXPECT_FALSE(Mouse({5, 5}, 0, 0));
  EXPECT_EQ(dropper->mouse.size(), 1u);
  EXPECT_TRUE(leaves[0]->mouse.empty());

  auto foreign = StrongPtr<GridNode::GridLayoutData>(new GridNode::GridLayoutData());
  // Column 5 and row 7 lie far outside the grid built below, which has a single cell.
  foreign->column = 5;
  foreign->row = 7;
  Build(0, {Leaf(10, 10)});
  Measure({0, 0});
  ProbeNode* moved = Add(Leaf(3, 3));
  moved->SetAttachedData(foreign);
  // Being hovered makes the child due for a notice of leaving, which would need the position of
  // its cell.
  moved->SetHovered(true);
  EXPECT_FALSE(Mouse({5, 5}, 0, 0));
  EXPECT_TRUE(moved->mouse.empty());
  holder = StrongPtr<ProbeNode>(new ProbeNode("P", &log));
  holder->InsertChildren(grid.get(), nullptr);
  grid->ShowRect(moved, 0, 0, 1, 1);
  EXPECT_TRUE(holder->shown.empty());
}

TEST_F(GuGrid, RowAtFindsTheRowOfAHeight) {
  Build(1, {Leaf(1, 10), Leaf(1, 5), Leaf(1, 20)});
  // The answer past the last row is the number of rows, and before a layout that is 0.
  EXPECT_EQ(grid->RowAt(3), 0) << "no rows: no layout yet";
  EXPECT_EQ(grid->RowAt(-1), -1);
  Measure({0, 0});
  // The rows cover 0 to 10, 10 to 15 and 15 to 35. The start belongs to a row and the end does
  // not, so 10 is in row 1 and 35 gives 3, the number of rows. Heights above the grid give -1.
  const std::vector<std::pair<float, int32_t>> cases = {{-0.5f, -1}, {0, 0},  {9.9f, 0},  {10, 1},
                                                        {14.9f, 1},  {15, 2}, {34.9f, 2}, {35, 3}};
  for (const auto& c : cases) EXPECT_EQ(grid->RowAt(c.first), c.second) << c.first;
}

// The row's two children travel together and keep their order. The destination is clamped to the
// last row, so 1 to 9 acts as 1 to 2, and 2 to 9 stays in place; the printed line has the number
// as given. A source row that does not exist is reported and not clamped.
TEST_F(GuGrid, MoveRowMovesWholeRows) {
  struct Case {
    const char* name;
    int32_t from, to;
    Names order;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"down_one", 0, 1, {"c2", "c3", "c0", "c1", "c4", "c5"}, "MoveRow from 0 to 1\n"},
      {"up_to_first", 2, 0, {"c4", "c5", "c0", "c1", "c2", "c3"}, "MoveRow from 2 to 0\n"},
      {"middle_up", 1, 0, {"c2", "c3", "c0", "c1", "c4", "c5"}, "MoveRow from 1 to 0\n"},
      {"last_down_clamped", 1, 9, {"c0", "c1", "c4", "c5", "c2", "c3"}, "MoveRow from 1 to 9\n"},
      {"clamps_onto_itself", 2, 9, {"c0", "c1", "c2", "c3", "c4", "c5"}, "MoveRow from 2 to 9\n"},
      {"first_to_last", 0, 2, {"c2", "c3", "c4", "c5", "c0", "c1"}, "MoveRow from 0 to 2\n"},
      {"missing_row",
       5,
       0,
       {"c0", "c1", "c2", "c3", "c4", "c5"},
       "MoveRow from 5 to 0\nfailed to locate row move points\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(2, {Leaf(1, 1), Leaf(1, 1), Leaf(1, 1), Leaf(1, 1), Leaf(1, 1), Leaf(1, 1)});
    holder = StrongPtr<ProbeNode>(new ProbeNode("P", &log));
    holder->InsertChildren(grid.get(), nullptr);
    Measure({0, 0});
    testsupport::CaptureStreams cap;
    grid->MoveRow(c.from, c.to);
    EXPECT_EQ(cap.Out(), c.out);
    EXPECT_EQ(Order(), c.order);
    const bool moved = c.order != Names{"c0", "c1", "c2", "c3", "c4", "c5"};
    // A real move drops the layout, which no longer fits the order of the children. A move that
    // changes nothing keeps it.
    EXPECT_EQ(grid->rows.empty(), moved);
    // The destination row was asked into view.
    EXPECT_EQ(holder->shown.empty(), !moved);
  }
}

TEST_F(GuGrid, MoveRowWithoutALayoutOrWithAnEmptyRowChangesNothing) {
  Build(0, {kBreak, Leaf(1, 1), kBreak, Leaf(1, 1)});
  testsupport::CaptureStreams cap;
  // Without a layout the call prints its first line and stops there. After measuring, row 0 exists
  // but holds no cell because of the leading break, so the second call also reports that it found
  // no row to move.
  grid->MoveRow(0, 1);
  Measure({0, 0});
  grid->MoveRow(0, 1);
  EXPECT_EQ(cap.Out(), "MoveRow from 0 to 1\nMoveRow from 0 to 1\nfailed to locate row move points\n");
  EXPECT_EQ(Order(), (Names{"|", "c0", "|", "c1"}));
}

// The grid hangs under a probe and is measured already, since a drag finds its row from the
// laid-out heights. The rows cover 0 to 10, 10 to 20 and 20 to 30.
class DragGrid : public GuGrid {
 protected:
  // Three rows of two 10 x 10 cells.
  void SetUp() override {
    GuGrid::SetUp();
    Build(2, {Leaf(10, 10), Leaf(10, 10), Leaf(10, 10), Leaf(10, 10), Leaf(10, 10), Leaf(10, 10)});
    grid->draggable_rows = true;
    holder = StrongPtr<ProbeNode>(new ProbeNode("P", &log));
    holder->InsertChildren(grid.get(), nullptr);
    Measure({0, 0});
  }
};

TEST_F(DragGrid, DraggingARowMovesItUnderThePointer) {
  testsupport::CaptureStreams cap;
  EXPECT_TRUE(Mouse({5, 15}, 1, 0));
  EXPECT_EQ(grid->drag_row, 1);
  // Hover climbs to the ancestors, so the parent of the grid is marked too.
  EXPECT_TRUE(holder->IsHovered());
  EXPECT_TRUE(Mouse({5, 17}, 1, 1));
  EXPECT_EQ(grid->drag_row, 1);
  EXPECT_TRUE(Mouse({5, 25}, 1, 1));
  // Height 25 is in row 2, so the row moves there and drag_row follows it; the next move starts
  // from its new place.
  EXPECT_EQ(grid->drag_row, 2);
  EXPECT_EQ(Order(), (Names{"c0", "c1", "c4", "c5", "c2", "c3"}));
  // The move dropped the layout, and the next mouse event needs the rows again.
  Measure({0, 0});
  // Far below the grid the target clamps to the last row, where the row already is.
  EXPECT_TRUE(Mouse({5, 500}, 1, 1));
  EXPECT_TRUE(Mouse({5, -40}, 1, 1));
  // A pointer above the grid clamps to the first row.
  EXPECT_EQ(grid->drag_row, 0);
  Measure({0, 0});
  EXPECT_TRUE(Mouse({5, -40}, 0, 1));
  EXPECT_EQ(grid->drag_row, -1);
  EXPECT_EQ(cap.Out(), "dragging row: 1\nMoveRow from 1 to 2\nMoveRow from 2 to 0\n");
  EXPECT_EQ(Order(), (Names{"c2", "c3", "c0", "c1", "c4", "c5"}));
}

TEST_F(DragGrid, ReleaseOrASecondButtonEndsTheDrag) {
  struct Case {
    const char* name;
    int buttons, previous;
  };
  const std::vector<Case> cases = {
      {"released", 0, 1}, {"right_joins", 3, 1}, {"right_alone", 2, 1}, {"left_after_right", 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::CaptureStreams cap;
    Mouse({5, 5}, 1, 0);
    ASSERT_EQ(grid->drag_row, 0);
    // Height 25 is in row 2, yet no MoveRow line is printed: ending the drag comes before moving
    // the row. The order and layout thus stay the same for the next case.
    EXPECT_TRUE(Mouse({5, 25}, c.buttons, c.previous));
    EXPECT_EQ(grid->drag_row, -1);
    EXPECT_EQ(cap.Out(), "dragging row: 0\n");
  }
}

TEST_F(DragGrid, ADragStartedOutsideTheRowsDragsNothing) {
  testsupport::CaptureStreams cap;
  // Height 45 is below the last row, which ends at 30. The grid still takes the press, but with no
  // row to drag.
  EXPECT_TRUE(Mouse({5, 45}, 1, 0));
  EXPECT_EQ(grid->drag_row, -1);
  // Holding the button and moving onto a row does not pick it up; a drag begins with a press.
  EXPECT_TRUE(Mouse({5, 5}, 1, 1));
  EXPECT_TRUE(Mouse({5, -5}, 1, 0));
  EXPECT_EQ(grid->drag_row, -1);
  EXPECT_EQ(cap.Out(), "dragging row: -1\ndragging row: -1\n");
  EXPECT_EQ(Order(), (Names{"c0", "c1", "c2", "c3", "c4", "c5"}));
}

TEST_F(DragGrid, RowsThatWereRebuiltMeanwhileEndTheDrag) {
  testsupport::CaptureStreams cap;
  Mouse({5, 25}, 1, 0);
  ASSERT_EQ(grid->drag_row, 2);
  // The grid holds the only references, so the two leaves of row 2 are destroyed here and their
  // entries in leaves must not be used again.
  leaves[5]->Disconnect();
  leaves[4]->Disconnect();
  // The notice drops the old layout, so that measuring builds two rows while drag_row still says
  // 2.
  leaves[0]->NotifyParent();
  Measure({0, 0});
  ASSERT_EQ(grid->rows.size(), 2u);
  EXPECT_TRUE(Mouse({5, 5}, 1, 1));
  EXPECT_EQ(grid->drag_row, -1);
  EXPECT_EQ(Order(), (Names{"c0", "c1", "c2", "c3"}));
}

}  // namespace
