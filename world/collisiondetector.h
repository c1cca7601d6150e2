// Broad-phase collision: boxes snapped to aligned octree cells on a fixed grid, keyed by the Morton
// code of their corner, so that finding the pairs that may touch is one sort and one scan.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/vec.h"

// The ids of candidate pairs, each min(id1, id2) | max(id1, id2) << 32.
class CollisionPairs {
 public:
  void Clear();
  // Ascending as signed 64-bit numbers, each pair once.
  void SortUnique();
  // Appends the pair unless it is the one appended last.
  void Append(int32_t id1, int32_t id2);

  static int64_t MakePair(int32_t id1, int32_t id2);
  static int32_t LowId(int64_t pair) { return static_cast<int32_t>(static_cast<uint64_t>(pair)); }
  static int32_t HighId(int64_t pair) { return static_cast<int32_t>(static_cast<uint64_t>(pair) >> 32); }

  std::vector<int64_t> pairs;
  int64_t last = -1;
  // The number of pairs after the last Process or Cross.
  int64_t count = 0;
};

class CollisionDetector {
 public:
  static constexpr int32_t kMaxCell = 0x1FFFFF;
  static constexpr uint32_t kNoLink = 0xFFFFFF;

  struct Entry {
    int64_t code;  // Morton code of the cell's lowest corner
    // The nearest earlier entry whose cell contains this one, after Process.
    uint32_t link : 24;
    // The cell spans 2^level grid cells per axis.
    uint32_t level : 8;
    int32_t id;
  };
  static_assert(sizeof(Entry) == 16, "entries are sorted and scanned in place");

  // Empties the entries and keeps their storage.
  void Clear();
  // The box swept by a sphere of the radius moving from old_pos to pos.
  void AddSweptSphere(int32_t id, const math3::Vec3<float>& pos, const math3::Vec3<float>& old_pos,
                      float radius);
  void AddBox(int32_t id, const math3::Vec3<float>& min, const math3::Vec3<float>& max);
  // 1 to 8 aligned cells of one level that cover the box; clamped to the grid.
  void AddBoxCells(int32_t id, int32_t x, int32_t y, int32_t z, int32_t sx, int32_t sy, int32_t sz);

  // Sorts the entries and appends the pairs of this detector's ids whose cells overlap.
  void Process(CollisionPairs* pairs);
  // Appends the pairs of each of other's ids with this detector's overlapping ids; this detector
  // must have been sorted by Process since its entries were added.
  void Cross(const CollisionDetector& other, CollisionPairs* pairs) const;

  // Outlines every cell whose id is not skip_id as GL lines, in the current colour and program.
  void DrawCells(int32_t skip_id) const;

  static int64_t MortonCode(uint32_t x, uint32_t y, uint32_t z);
  static void MortonDecode(int64_t code, uint32_t* x, uint32_t* y, uint32_t* z);

  std::vector<Entry> entries;
  double cells_per_unit = 100.0;
  math3::Vec3<double> offset{1048576.0, 1048576.0, 1048576.0};
};
