/*
 * Places children in cells by measuring them repeatedly until the sizes offered to columns and
 * rows settle. Draw starts that work whenever `rows` is empty and keeps the resulting tracks,
 * while each child carries its column and row in an attached record. Drawing, mouse dispatch,
 * ShowRect and row dragging all go from a child through that record to the tracks, so they need a
 * finished layout. Moving a row relinks the sibling ring and then drops the layout through
 * OnChildChanged, as a change in a child does.
 */
#include "glhelper/gu/gu_grid.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <typeinfo>

#include "glhelper/gu/gu_children.h"
#include "glhelper/gu/gu_manager.h"
#include "glhelper/window/inputstate.h"
#include "utils/log.h"

namespace gu {

namespace {

// Appends new records up to index i; out of line, as it is rarely needed.
[[gnu::noinline]] void GrowTracks(std::vector<GridNode::Track>& tracks, size_t i) {
  tracks.resize(i + 1);
}

// The track at index i, growing the array when a child's call dropped the layout meanwhile.
inline GridNode::Track& TrackAt(std::vector<GridNode::Track>& tracks, int32_t i) {
  const size_t n = static_cast<size_t>(i);
  if (n >= tracks.size()) GrowTracks(tracks, n);
  return tracks[n];
}

// Sets the positions and returns the total extent and the weight sum of the tracks that grew.
void SumTracks(std::vector<GridNode::Track>& tracks, double& total, double& weight_sum) {
  total = 0;
  // Starts just above zero so that ShareExtra can divide by the sum even when no track grew or all
  // weights are 0.
  weight_sum = 1e-6;
  for (GridNode::Track& t : tracks) {
    t.position = total;
    total += t.measured;
    if (t.grew) weight_sum += t.weight;
  }
}

// Offers every track that grew its share of the extra space; reports whether an offer moved.
bool ShareExtra(std::vector<GridNode::Track>& tracks, double extra, double weight_sum) {
  bool changed = false;
  for (GridNode::Track& t : tracks) {
    // With 300 offered and two grown columns measured at 100 and 50, weights 1 and 3, the extra
    // 150 splits into 37.5 and 112.5, giving offers of 137.5 and 162.5. A track that did not grow
    // is offered just what it measured.
    const double target = t.measured + (t.grew ? t.weight * extra / weight_sum : 0);
    // Moves of half a unit or less are ignored, so small differences do not cost another pass.
    if (std::fabs(t.offered - target) > 0.5) {
      t.offered = target;
      changed = true;
    }
  }
  return changed;
}

// Exact type tests: both classes are final, so these answer as dynamic_cast would, at a fraction of
// its cost.
bool IsRowBreak(UINode* node) {
  return typeid(*node) == typeid(GridNextRowNode);
}
GridNode::GridLayoutData* AsCellRecord(RefcountedContainer* object) {
  // The null test has to come first, as typeid throws on a dereferenced null pointer.
  if (!object || typeid(*object) != typeid(GridNode::GridLayoutData)) return nullptr;
  return static_cast<GridNode::GridLayoutData*>(object);
}

// Calls f(child) for every child in sibling order until f returns false. Each child is held during
// its call, and the walk ends when a call takes it out of the node.
template <class F>
void ForEachChild(UINode* node, F f) {
  UINode* first = node->GetFirstChild();
  if (!first) return;
  StrongPtr<UINode> child(first);
  while (true) {
    // A child that has left the node is linked into some other ring, so following its next pointer
    // would walk nodes that are not ours.
    if (!f(child.get()) || child->GetParent() != node) return;
    UINode* next = child->GetNext();
    if (next == node->GetFirstChild()) return;
    child = next;
  }
}

}  // namespace

// The style manager is shared by the whole interface, so the section entered here must be left
// again before returning.
GridNode::GridNode(UIManager& mgr, int32_t column_limit) : UINode(&mgr), max_columns(column_limit) {
  StyleManager& style = mgr.style;
  style.EnterSection("_grid");
  iterations = style.GetInt("iterations", 4);
  draggable_rows = style.GetInt("draggable_rows", 0) != 0;
  style.LeaveSection();
}

bool GridNode::AcceptsChildren() {
  return true;
}

math3::Vec2<double> GridNode::GetPriority() {
  return MaxChildPriority(*this);
}

// Callers index columns and rows with the result unchecked, which holds only until some call drops
// the layout.
GridNode::GridLayoutData* GridNode::CellOf(UINode* child) const {
  if (IsRowBreak(child)) return nullptr;
  GridLayoutData* cell = AsCellRecord(child->AttachedObject());
  // A record from an older layout, or from another grid, may name tracks that no longer exist.
  if (!cell || cell->column < 0 || cell->row < 0 || static_cast<size_t>(cell->column) >= columns.size() ||
      static_cast<size_t>(cell->row) >= rows.size())
    return nullptr;
  return cell;
}

// Drawing and mouse dispatch both use this rounded corner, so a cell at 33.7 is drawn and hit from
// 33. ShowRect and RowAt work with the unrounded positions.
math3::Vec2<double> GridNode::CellCorner(const GridLayoutData& cell) const {
  return {std::floor(columns[cell.column].position), std::floor(rows[cell.row].position)};
}

template <class F>
void GridNode::ForEachCell(F f) {
  // The cell is looked up anew for each child: if a call clears the tracks, CellOf answers null
  // for the children after it and they are skipped.
  ForEachChild(this, [this, &f](UINode* child) {
    GridLayoutData* cell = CellOf(child);
    return !cell || f(child, *cell);
  });
}

// An attached object of another type does not count as a record, so such a child is given a new
// one too. The child's reference keeps the record alive; children_ holds only the raw pointer.
GridNode::GridLayoutData* GridNode::CellRecord(UINode* child) {
  if (GridLayoutData* cell = AsCellRecord(child->AttachedObject())) return cell;
  auto* cell = new GridLayoutData();
  child->SetAttachedData(StrongPtr<RefcountedContainer>(cell));
  return cell;
}

bool GridNode::LayoutIteration(DrawParams& params, bool first) {
  if (!GetFirstChild()) return false;
  // Only `grew` starts afresh in each pass. `measured` carries over, so within one relayout a
  // track can widen but not shrink.
  for (Track& t : columns) t.grew = false;
  for (Track& t : rows) t.grew = false;
  if (first) {
    children_.clear();
    UINode* child = GetFirstChild();
    do {
      children_.push_back({child, IsRowBreak(child), nullptr, {}});
      child = child->GetNext();
    } while (child != GetFirstChild());
  }
  int32_t c = 0;
  int32_t r = 0;
  bool row_start = false;
  for (Child& child : children_) {
    if (max_columns > 0 && c >= max_columns) {
      ++r;
      c = 0;
      row_start = true;
    }
    TrackAt(rows, r);
    TrackAt(columns, c);
    if (child.row_break) {
      // A break right after a full row adds no empty row. With max_columns 2, the children A, B,
      // break, C wrap to row 1 at the break, which is then absorbed, and C lands in column 0 of
      // row 1.
      if (!row_start) {
        ++r;
        c = 0;
        row_start = true;
      }
      continue;
    }
    DrawParams cp = params;
    cp.draw_flag = DrawParams::kMeasure;
    cp.used_size = {0, 0};
    cp.size = {columns[c].offered, rows[r].offered};
    child.node->Draw(cp);
    // Looked up only after the child's Draw, which may have cleared or regrown the arrays and left
    // earlier references dangling.
    Track& col = TrackAt(columns, c);
    Track& row = TrackAt(rows, r);
    if (cp.used_size.x > col.measured) {
      col.measured = cp.used_size.x;
      col.grew = true;
    }
    if (cp.used_size.y > row.measured) {
      row.measured = cp.used_size.y;
      row.grew = true;
    }
    // Priorities and cell records stay the same through one relayout: asked once, in its first pass.
    if (first) {
      child.priority = child.node->GetPriority();
      child.cell = CellRecord(child.node);
    }
    col.weight = std::max(col.weight, child.priority.x);
    row.weight = std::max(row.weight, child.priority.y);
    child.cell->column = c;
    child.cell->row = r;
    ++c;
    row_start = false;
  }
  double width, column_weights, height, row_weights;
  SumTracks(columns, width, column_weights);
  SumTracks(rows, height, row_weights);
  // Content larger than the offer leaves no extra rather than a negative one, so tracks are not
  // squeezed below their measured size.
  const double ex = std::max(params.size.x - width, 0.0);
  const double ey = std::max(params.size.y - height, 0.0);
  // Both calls run before the results are combined; joined directly by ||, a change in the columns
  // would skip the offers to the rows.
  const bool changed_columns = ShareExtra(columns, ex, column_weights);
  const bool changed_rows = ShareExtra(rows, ey, row_weights);
  params.used_size = {width, height};
  return changed_columns || changed_rows;
}

void GridNode::Draw(DrawParams& params) {
  UINode* first = GetFirstChild();
  if (!first) return;
  if (rows.empty()) {
    DrawParams lp = params;
    lp.draw_flag = DrawParams::kMeasure;
    // At least one pass runs whatever the style says, since without it `rows` would stay empty and
    // no cell would be placed.
    const int32_t passes = std::max(iterations, 1);
    for (int32_t i = 0; i < passes; ++i)
      if (!LayoutIteration(lp, i == 0)) break;
    // These are raw pointers, good only while the passes run.
    children_.clear();
    size = lp.used_size;
  }
  params.used_size = size;
  if (params.draw_flag == DrawParams::kMeasure) return;
  UINode* child = first;
  do {
    if (const GridLayoutData* cell = CellOf(child)) {
      const math3::Vec2<double> at = CellCorner(*cell);
      const double w = columns[cell->column].measured;
      const double h = rows[cell->row].measured;
      // Cells wholly outside the clip rectangle are skipped; one that merely touches its edge is
      // still drawn.
      const bool outside = params.clip_low.x > at.x + w || params.clip_low.y > at.y + h ||
                           at.x > params.clip_high.x || at.y > params.clip_high.y;
      if (!outside) {
        // The matrix and the child's parameters are shifted by the same corner, and the pop
        // returns to the grid's origin for the next child.
        glPushMatrix();
        glTranslated(at.x, at.y, 0);
        DrawParams cp = params;
        cp.Translate(at);
        cp.size = {w, h};
        child->Draw(cp);
        glPopMatrix();
      }
    }
    child = child->GetNext();
  } while (child != first);
}

// Emptying the tracks makes the next Draw lay out again, and until then CellOf finds no cell.
// NotifyParent also raises layout_revision, by which UIManager::OnMouse knows to measure first.
void GridNode::OnChildChanged(UINode*) {
  columns.clear();
  rows.clear();
  NotifyParent();
}

void GridNode::ShowRect(UINode* child, double x0, double y0, double x1, double y1) {
  UINode* p = GetParent();
  GridLayoutData* cell = child ? CellOf(child) : nullptr;
  if (!p || !cell) return;
  const double dx = columns[cell->column].position;
  const double dy = rows[cell->row].position;
  p->ShowRect(this, x0 + dx, y0 + dy, x1 + dx, y1 + dy);
}

void GridNode::BroadcastDown() {
  ForEachChild(this, [](UINode* child) {
    child->BroadcastDown();
    return true;
  });
}

bool GridNode::OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
                       const MouseState& previous) {
  if (rows.empty() || columns.empty() || !GetFirstChild()) return false;
  bool handled = false;
  ForEachCell([&](UINode* child, const GridLayoutData& cell) {
    const math3::Vec2<double> local = position - CellCorner(cell);
    const bool inside = local.x >= 0 && local.x < columns[cell.column].measured && local.y >= 0 &&
                        local.y < rows[cell.row].measured;
    // A hovered child is called even when the pointer is outside its cell, because kMouseOutside
    // is what makes DispatchMouse clear its hover state.
    if (child->IsHovered())
      handled |= child->DispatchMouse(local, inside ? event : kMouseOutside, state, previous);
    else if (inside)
      handled |= child->DispatchMouse(local, event, state, previous);
    return true;
  });
  if (draggable_rows && rows.size() > 1) {
    DragRows(position, state, previous);
    handled = true;
  }
  // Keeps the grid hovered during a drag, so a parent grid goes on sending it events after the
  // pointer has left its cell.
  if (drag_row >= 0) SetHovered(true);
  return handled;
}

void GridNode::DragRows(const math3::Vec2<double>& position, const MouseState& state,
                        const MouseState& previous) {
  const int32_t count = static_cast<int32_t>(rows.size());
  if (state.buttons != 1 || (previous.buttons != 0 && previous.buttons != 1)) {
    drag_row = -1;
    return;
  }
  if (previous.buttons == 0) {
    // Turns later pointer coordinates into grid ones: a press at grid y 30 with state.y 130 stores
    // -100, so state.y 170 then means grid y 70.
    drag_offset = {position.x - state.x, position.y - state.y};
    drag_row = RowAt(static_cast<float>(position.y));
    if (drag_row >= count) drag_row = -1;
    utils::OutLine("dragging row: " + std::to_string(drag_row));
    return;
  }
  if (drag_row < 0 || drag_row >= count) {
    drag_row = -1;
    return;
  }
  // Beyond either end the row goes to the first or last place instead of ending the drag.
  const int32_t target = std::min(std::max(RowAt(static_cast<float>(state.y + drag_offset.y)), 0), count - 1);
  if (target == drag_row) return;
  MoveRow(drag_row, target);
  drag_row = target;
}

// A row's lower edge belongs to the row below. With rows at 0 and 20, measuring 20 and 30, y 20
// gives row 1 and y 50 gives 2, the row count.
int32_t GridNode::RowAt(float y) {
  if (rows.empty()) return y < 0 ? -1 : 0;
  if (y < rows[0].position) return -1;
  const int32_t count = static_cast<int32_t>(rows.size());
  for (int32_t i = 0; i < count; ++i)
    if (rows[i].position + rows[i].measured > y) return i;
  return count;
}

void GridNode::MoveRow(int32_t from, int32_t to) {
  utils::OutLine("MoveRow from " + std::to_string(from) + " to " + std::to_string(to));
  if (rows.empty()) return;
  to = std::min(std::max(to, 0), static_cast<int32_t>(rows.size()) - 1);
  if (from == to || !GetFirstChild()) return;
  UINode* first_row1 = nullptr;
  UINode* first_from = nullptr;
  UINode* last_from = nullptr;
  UINode* first_to = nullptr;
  UINode* last_to = nullptr;
  ForEachCell([&](UINode* child, const GridLayoutData& cell) {
    if (cell.row > from && cell.row > to) return false;
    if (cell.row == 1 && !first_row1) first_row1 = child;
    if (cell.row == from) {
      if (!first_from) first_from = child;
      last_from = child;
    }
    if (cell.row == to) {
      if (!first_to) first_to = child;
      last_to = child;
    }
    return true;
  });
  if (!first_from || !last_from || !first_to || !last_to) {
    utils::OutLine("failed to locate row move points");
    return;
  }
  // Has to precede the relinking, as it needs the cell and track positions that OnChildChanged
  // drops at the end.
  ShowRect(first_to, 0, 0, 0, rows[to].measured);
  if (to < from)
    MoveRun(first_from, last_from, first_to, false);
  else
    MoveRun(first_from, last_from, last_to, true);
  // MoveRun changes only the ring's links, so the parent's starting point is set here. With rows
  // AB, CD, EF, moving row 0 to 2 makes C the first child and the order CD, EF, AB.
  if (from == 0) SetFirstChild(first_row1);
  if (to == 0) SetFirstChild(first_from);
  OnChildChanged(this);
}

GridNextRowNode::GridNextRowNode(UIManager& mgr) : UINode(&mgr) {}

math3::Vec2<double> GridNextRowNode::GetPriority() {
  return {0, 0};
}

// The grid does not call this for its own breaks, as both its measuring and its drawing pass over
// them. Under another parent, used_size stays as the caller set it.
void GridNextRowNode::Draw(DrawParams&) {}

}  // namespace gu
