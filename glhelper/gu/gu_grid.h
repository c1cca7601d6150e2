// The grid: children in cells of columns and rows, leftover space shared by priority, and row dragging.
#pragma once

#include <cstdint>
#include <vector>

#include "glhelper/gu/gu_node.h"

namespace gu {

class GridNode : public UINode {
 public:
  // The cell the last layout gave a child, kept on the child as its attached object.
  class GridLayoutData final : public RefcountedContainer {
   public:
    int32_t column = 0;
    int32_t row = 0;
  };

  // One column or one row.
  struct Track {
    // Largest priority of the track's cells along its axis.
    double weight = 0;
    // Largest used size a cell reported; -1 until a cell is measured.
    double measured = -1;
    // Size offered to the track's cells in the next pass.
    double offered = 0;
    // A cell outgrew `measured` in this pass; only such tracks share the leftover space.
    bool grew = false;
    double position = 0;
  };

  // max_columns: cells per row before a new row starts by itself; 0 or less: only at row breaks.
  GridNode(UIManager& manager, int32_t max_columns);

  bool AcceptsChildren() override;
  math3::Vec2<double> GetPriority() override;
  // Lays out when the layout was dropped and reuses it for any size offered later. Measuring and
  // drawing walk the children unheld: a child's Draw must not take nodes out of the tree.
  void Draw(DrawParams& params) override;
  // Drops the layout before passing the notice up.
  void OnChildChanged(UINode* child) override;
  void ShowRect(UINode* child, double x0, double y0, double x1, double y1) override;
  void BroadcastDown() override;
  bool OnMouse(const math3::Vec2<double>& position, int event, const MouseState& state,
               const MouseState& previous) override;
  // The row at y in grid coordinates: -1 above the first row, the row count below the last.
  virtual int32_t RowAt(float y);
  // Moves the cells of row from so that they become row to.
  virtual void MoveRow(int32_t from, int32_t to);

  int32_t max_columns;
  std::vector<Track> columns;
  // Empty while there is no valid layout.
  std::vector<Track> rows;
  math3::Vec2<double> size;
  int32_t iterations = 4;
  bool draggable_rows = false;
  int32_t drag_row = -1;
  math3::Vec2<double> drag_offset;

 private:
  // What the first pass of a relayout learns of a child, for the passes after it.
  struct Child {
    UINode* node;
    bool row_break;
    GridLayoutData* cell;
    math3::Vec2<double> priority;
  };

  // One measuring pass with the offered size of params; reports whether an offered size moved. The
  // first pass of a relayout walks the children and fills children_, the later ones reuse it.
  bool LayoutIteration(DrawParams& params, bool first);
  // The child's cell record, made and attached when it has none.
  static GridLayoutData* CellRecord(UINode* child);
  // The child's cell when the current layout placed it; null for row breaks and unplaced children.
  GridLayoutData* CellOf(UINode* child) const;
  // Top left corner of a cell, on whole pixels.
  math3::Vec2<double> CellCorner(const GridLayoutData& cell) const;
  // Calls f(child, cell) for every placed child in sibling order until f returns false. Each child is
  // held during its call, and the walk ends when a call takes it out of the grid.
  template <class F>
  void ForEachCell(F f);
  void DragRows(const math3::Vec2<double>& position, const MouseState& state, const MouseState& previous);

  std::vector<Child> children_;
};

// An empty node that ends the current row of its grid.
class GridNextRowNode final : public UINode {
 public:
  explicit GridNextRowNode(UIManager& manager);

  math3::Vec2<double> GetPriority() override;
  void Draw(DrawParams& params) override;
};

}  // namespace gu
