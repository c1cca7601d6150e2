// The broad phase: cells and levels of boxes, and the pairs Process and Cross find, checked against
// a brute-force pairing of the same cells.
#include "world/collisiondetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/scripting/lua_fixture.h"
#include "tests/support/capture.h"

namespace {

// One grid cell as the tests compare it: the position of its lowest corner, counted in the
// smallest cells, and a level that gives it a side of 2^level.
struct Cell {
  uint32_t x, y, z, level;
  bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z && level == o.level; }
};

// Keeps the order of d.entries, which BruteForce relies on when it takes the id for cell i from
// entry i.
std::vector<Cell> Cells(const CollisionDetector& d) {
  std::vector<Cell> out;
  for (const CollisionDetector::Entry& e : d.entries) {
    Cell c{0, 0, 0, e.level};
    CollisionDetector::MortonDecode(e.code, &c.x, &c.y, &c.z);
    out.push_back(c);
  }
  return out;
}

TEST(Morton, InterleavesTheBitsOfTheThreeAxes) {
  EXPECT_EQ(CollisionDetector::MortonCode(1, 0, 0), 1);
  EXPECT_EQ(CollisionDetector::MortonCode(0, 1, 0), 2);
  EXPECT_EQ(CollisionDetector::MortonCode(0, 0, 1), 4);
  // Bits 0 and 1 of x go to bits 0 and 3 of the code, giving 1 + 8 = 9.
  EXPECT_EQ(CollisionDetector::MortonCode(3, 0, 0), 9);
  EXPECT_EQ(CollisionDetector::MortonCode(0x800, 0, 0), int64_t{1} << 33);
  // The highest bit, 20, of z lands on 3 * 20 + 2 = 62. Three axes of 21 bits fill 63 bits, so a
  // code is never negative.
  EXPECT_EQ(CollisionDetector::MortonCode(0, 0, 0x100000), int64_t{1} << 62);
  EXPECT_EQ(CollisionDetector::MortonCode(0x1FFFFF, 0x1FFFFF, 0x1FFFFF), INT64_MAX);
  std::mt19937 random(7);
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = random() & 0x1FFFFF, y = random() & 0x1FFFFF, z = random() & 0x1FFFFF;
    uint32_t dx, dy, dz;
    CollisionDetector::MortonDecode(CollisionDetector::MortonCode(x, y, z), &dx, &dy, &dz);
    EXPECT_EQ(dx, x);
    EXPECT_EQ(dy, y);
    EXPECT_EQ(dz, z);
  }
}

// A box by its first cell and its extents, with the blocks it should give. An extent counts the
// cells beyond the first, so 0 still covers one cell. An empty axis list means no entries at all.
struct BoxCase {
  const char* name;
  int32_t x, y, z, sx, sy, sz;
  uint32_t level;
  std::vector<uint32_t> xs, ys, zs;  // block starts per axis
};

class BoxCells : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxCells, CoverTheBoxWithAlignedBlocksOfOneLevel) {
  const BoxCase& c = GetParam();
  CollisionDetector d;
  d.AddBoxCells(9, c.x, c.y, c.z, c.sx, c.sy, c.sz);
  // Built with x changing fastest, then y, then z, so the comparison pins the order of the entries
  // too.
  std::vector<Cell> expected;
  for (uint32_t z : c.zs)
    for (uint32_t y : c.ys)
      for (uint32_t x : c.xs) expected.push_back({x, y, z, c.level});
  EXPECT_EQ(Cells(d), expected);
  for (const CollisionDetector::Entry& e : d.entries) {
    EXPECT_EQ(e.id, 9);
    // Adding a box leaves the links unset.
    EXPECT_EQ(e.link, CollisionDetector::kNoLink);
  }
}

constexpr uint32_t kTop = CollisionDetector::kMaxCell;

// The level is the smallest whose block side is at least the largest extent: 5 gives 8 (level 3)
// and 9 gives 16 (level 4). A box then touches at most two blocks on an axis. Starts are rounded
// down to the block side, so cells 6 to 11 need blocks 0 and 8, and parts outside the grid are
// dropped.
INSTANTIATE_TEST_SUITE_P(
    CollisionDetector, BoxCells,
    ::testing::Values(BoxCase{"PointIsOneCell", 10, 20, 30, 0, 0, 0, 0, {10}, {20}, {30}},
                      BoxCase{
                          "OneCellWideStraddlesBorders", 10, 20, 30, 1, 0, 1, 0, {10, 11}, {20}, {30, 31}},
                      BoxCase{"FiveWideGetsCellsOfEight", 6, 8, 16, 5, 2, 1, 3, {0, 8}, {8}, {16}},
                      BoxCase{"SizeIsTheLargestExtent", 100, 100, 100, 1, 9, 1, 4, {96}, {96}, {96}},
                      BoxCase{"StartsBelowTheGrid", -5, 0, 0, 10, 0, 0, 4, {0}, {0}, {0}},
                      BoxCase{"EntirelyBelowTheGrid", -50, 0, 0, 3, 0, 0, 2, {}, {0}, {0}},
                      BoxCase{"EndsAtTheUpperEdge", kTop - 1, 0, 0, 5, 0, 0, 3, {kTop - 7}, {0}, {0}},
                      BoxCase{"EntirelyBeyondTheUpperEdge", kTop + 10, 0, 0, 1, 1, 1, 0, {}, {0, 1}, {0, 1}},
                      BoxCase{"HugeBoxIsOneCellOverTheGrid",
                              -1000,
                              -1000,
                              -1000,
                              0x7FFFFFFF,
                              0x7FFFFFFF,
                              0x7FFFFFFF,
                              31,
                              {0},
                              {0},
                              {0}}),
    luatest::CaseName());

TEST(CollisionDetector, BoxesMapThroughTheGrid) {
  CollisionDetector d;
  // A cell is 0.01 units wide and the grid's centre is cell 1048576, so the origin lies far from
  // both edges.
  d.AddBox(1, {0, 0, 0}, {0.05f, 0.05f, 0.05f});  // 5 cells wide from the grid's centre
  // 1.5 cells below the centre rounds down to 1048574; rounding toward zero would give 1048575.
  d.AddBox(2, {-0.015f, 0, 0}, {-0.015f, 0, 0});
  // 200 x 100 x 100 cells from 50 below the centre: two cells of 256 on each axis.
  d.AddSweptSphere(3, {1, 0, 0}, {0, 0, 0}, 0.5f);
  const std::vector<Cell> cells = Cells(d);
  // One cell each for the two boxes and 2 * 2 * 2 for the swept sphere.
  ASSERT_EQ(cells.size(), 10u);
  EXPECT_EQ(cells[0], (Cell{1048576, 1048576, 1048576, 3}));
  EXPECT_EQ(cells[1], (Cell{1048574, 1048576, 1048576, 0}));
  EXPECT_EQ(cells[2], (Cell{1048576 - 256, 1048576 - 256, 1048576 - 256, 8}));
  EXPECT_EQ(cells[9], (Cell{1048576, 1048576, 1048576, 8}));
}

// Converting NaN or an out-of-range float to an integer is undefined in C++, so such coordinates
// must be dealt with before the conversion. The test asks only that the resulting cells lie on the
// grid.
TEST(CollisionDetector, NonFiniteAndFarBoxesStayOnTheGrid) {
  CollisionDetector d;
  d.AddBox(1, {-1e30f, 0, 0}, {1e30f, 0, 0});
  d.AddBox(2, {NAN, 0, 0}, {NAN, 0, 0});
  d.AddBox(3, {1e30f, 0, 0}, {1e30f, 0, 0});
  for (const Cell& c : Cells(d)) EXPECT_LE(c.x, kTop);
}

TEST(CollisionPairs, SmallerIdInTheLowHalfSortedOnce) {
  EXPECT_EQ(CollisionPairs::MakePair(5, 3), CollisionPairs::MakePair(3, 5));
  EXPECT_EQ(CollisionPairs::MakePair(5, 3), 3 | (int64_t{5} << 32));
  // Ids compare as signed, so -1 is the smaller. Its 32 set bits must stay in the low half and not
  // spread into the 2 above.
  EXPECT_EQ(CollisionPairs::MakePair(2, -1), static_cast<int64_t>(0x2FFFFFFFFull));
  EXPECT_EQ(CollisionPairs::LowId(CollisionPairs::MakePair(0x01000002, 7)), 7);
  EXPECT_EQ(CollisionPairs::HighId(CollisionPairs::MakePair(0x01000002, 7)), 0x01000002);

  CollisionPairs p;
  EXPECT_EQ(p.last, -1);
  p.Append(5, 1);
  // Append compares only with the pair just before, so of five calls one is dropped here and a
  // repeat of (1, 5) gets through. SortUnique removes the rest.
  p.Append(1, 5);  // the same as the last: dropped
  p.Append(2, 1);
  p.Append(1, 5);
  p.Append(1, 2);
  EXPECT_EQ(p.pairs.size(), 4u);
  p.SortUnique();
  EXPECT_EQ(p.pairs, (std::vector<int64_t>{CollisionPairs::MakePair(1, 2), CollisionPairs::MakePair(1, 5)}));
  p.Clear();
  EXPECT_TRUE(p.pairs.empty());
  // If last kept its old value, the first pair of the next round could be taken for a repeat and
  // lost.
  EXPECT_EQ(p.last, -1);
}

// Pairs of different ids whose cells share a grid cell, one entry from each list.
std::vector<int64_t> BruteForce(const CollisionDetector& a, const CollisionDetector& b, bool same) {
  std::vector<Cell> ca = Cells(a), cb = Cells(b);
  std::set<int64_t> out;
  // Within a single list j starts after i, so each two entries meet once and none meets itself.
  for (size_t i = 0; i < ca.size(); ++i)
    for (size_t j = same ? i + 1 : 0; j < cb.size(); ++j) {
      const int32_t ia = a.entries[i].id, ib = b.entries[j].id;
      if (ia == ib) continue;
      const uint32_t sa = 1u << ca[i].level, sb = 1u << cb[j].level;
      // Blocks are half-open ranges: p covers p to p + sa - 1, so neighbours that merely touch do
      // not meet.
      auto meet = [&](uint32_t p, uint32_t q) { return p < q + sb && q < p + sa; };
      if (meet(ca[i].x, cb[j].x) && meet(ca[i].y, cb[j].y) && meet(ca[i].z, cb[j].z))
        out.insert(CollisionPairs::MakePair(ia, ib));
    }
  // The set yields the pairs in ascending order without repeats, the same form SortUnique leaves.
  return {out.begin(), out.end()};
}

struct Box {
  int32_t id;
  math3::Vec3<float> lo, hi;
};

// Spheres of many sizes crowded into a few units, some moving fast, so that cells of many levels
// nest and straddle.
std::vector<Box> RandomBoxes(std::mt19937& random, int n, int32_t id_base, float max_radius) {
  // Radii average 1/30 of a unit, about three cells, with a few much larger. A max_radius of 0
  // leaves just the path of a moving point.
  std::uniform_real_distribution<float> where(-1.5f, 1.5f), step(-0.2f, 0.2f);
  std::exponential_distribution<float> size(30.0f);
  std::vector<Box> out;
  for (int i = 0; i < n; ++i) {
    const math3::Vec3<float> pos(where(random), where(random), where(random));
    const math3::Vec3<float> old(pos.x + step(random), pos.y + step(random), pos.z + step(random));
    const float r = std::min(size(random), max_radius);
    Box b{id_base + i, {}, {}};
    // The box spans both the old and the new position, widened by the radius, so it holds the
    // whole sweep.
    b.lo = {std::min(pos.x, old.x) - r, std::min(pos.y, old.y) - r, std::min(pos.z, old.z) - r};
    b.hi = {std::max(pos.x, old.x) + r, std::max(pos.y, old.y) + r, std::max(pos.z, old.z) + r};
    out.push_back(b);
  }
  return out;
}

// Boxes that overlap by more than two cells on every axis share a covered cell.
void ExpectClearOverlapsPaired(const std::vector<Box>& a, const std::vector<Box>& b,
                               const std::vector<int64_t>& pairs) {
  // Two cells of 0.01 units. An overlap wider than that contains a whole cell however the edges
  // round. BruteForce starts from the detector's own cells, so only this check, working from the
  // original boxes, would notice a box mapped to the wrong place.
  const float margin = 0.02f;
  for (const Box& p : a)
    for (const Box& q : b) {
      if (p.id == q.id) continue;
      if (std::min(p.hi.x, q.hi.x) - std::max(p.lo.x, q.lo.x) > margin &&
          std::min(p.hi.y, q.hi.y) - std::max(p.lo.y, q.lo.y) > margin &&
          std::min(p.hi.z, q.hi.z) - std::max(p.lo.z, q.lo.z) > margin) {
        // The binary search needs sorted pairs, so callers run SortUnique first.
        EXPECT_TRUE(std::binary_search(pairs.begin(), pairs.end(), CollisionPairs::MakePair(p.id, q.id)))
            << p.id << " " << q.id;
      }
    }
}

class RandomFixture : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomFixture, ProcessAndCrossPairLikeBruteForce) {
  std::mt19937 random(GetParam());
  const std::vector<Box> objects = RandomBoxes(random, 150, 1, 0.6f);
  // Bullet ids begin far above the object ids 1 to 150, so no bullet shares an id with an object
  // and gets skipped.
  const std::vector<Box> bullets = RandomBoxes(random, 150, 0x01000000, 0.0f);
  CollisionDetector od, bd;
  for (const Box& b : objects) od.AddBox(b.id, b.lo, b.hi);
  for (const Box& b : bullets) bd.AddBox(b.id, b.lo, b.hi);
  // Copied before Process works on od, so the brute force sees the cells just as they were added.
  const CollisionDetector od_unsorted = od;

  CollisionPairs pairs;
  pairs.Clear();
  testsupport::CaptureStreams cap;
  od.Process(&pairs);
  // Checked before SortUnique, while the list still holds everything that was appended.
  EXPECT_EQ(pairs.count, static_cast<int64_t>(pairs.pairs.size()));
  pairs.SortUnique();
  const std::vector<int64_t> expected = BruteForce(od_unsorted, od_unsorted, true);
  // Guards against an empty comparison: with hardly any pairs, a detector that finds nothing could
  // pass.
  EXPECT_GT(expected.size(), 20u);
  EXPECT_EQ(pairs.pairs, expected);
  ExpectClearOverlapsPaired(objects, objects, pairs.pairs);

  pairs.Clear();
  // od has been through Process by now, as in the other test that calls Cross; bd has not.
  od.Cross(bd, &pairs);
  EXPECT_EQ(pairs.count, static_cast<int64_t>(pairs.pairs.size()));
  pairs.SortUnique();
  const std::vector<int64_t> crossed = BruteForce(od_unsorted, bd, false);
  EXPECT_GT(crossed.size(), 20u);
  EXPECT_EQ(pairs.pairs, crossed);
  ExpectClearOverlapsPaired(objects, bullets, pairs.pairs);
  // Process prints a message when cells of one id overlap, so silence shows that no box produced
  // such cells.
  EXPECT_EQ(cap.Out(), "");
}

INSTANTIATE_TEST_SUITE_P(CollisionDetector, RandomFixture, ::testing::Values(1u, 2u, 3u, 4u, 5u));

TEST(CollisionDetector, CrossFindsCellsInsideAndAroundEachBullet) {
  CollisionDetector objects, bullets;
  objects.AddBoxCells(1, 0, 0, 0, 15, 15, 15);     // one cell of 16 at the origin
  objects.AddBoxCells(2, 3, 3, 3, 0, 0, 0);        // inside it
  objects.AddBoxCells(3, 100, 100, 100, 0, 0, 0);  // inside the large bullet below
  objects.AddBoxCells(4, 500, 500, 500, 0, 0, 0);
  bullets.AddBoxCells(0x01000000, 9, 9, 9, 0, 0, 0);        // inside object 1 only: the link walk
  // An extent of 60 gives a block of 64, covering 64 to 127 on each axis. Object 3 at 100 is
  // inside it, and object 4 at 500 is not.
  bullets.AddBoxCells(0x01000001, 64, 64, 64, 60, 60, 60);  // a cell of 64 around object 3
  CollisionPairs pairs;
  pairs.Clear();
  objects.Process(&pairs);
  // Compared without sorting, so the pair must have been appended exactly once.
  EXPECT_EQ(pairs.pairs, (std::vector<int64_t>{CollisionPairs::MakePair(1, 2)}));
  pairs.Clear();
  objects.Cross(bullets, &pairs);
  pairs.SortUnique();
  EXPECT_EQ(pairs.pairs, (std::vector<int64_t>{CollisionPairs::MakePair(1, 0x01000000),
                                               CollisionPairs::MakePair(3, 0x01000001)}));
}

TEST(CollisionDetector, OverlappingCellsOfOneIdAreReportedAndNeverPaired) {
  CollisionDetector d;
  d.AddBoxCells(5, 0, 0, 0, 7, 7, 7);
  // Lies inside the block of 8 from the line before. A single box cannot cause this, as its blocks
  // share one level and do not overlap.
  d.AddBoxCells(5, 2, 2, 2, 0, 0, 0);
  d.AddBoxCells(6, 2, 2, 2, 0, 0, 0);
  CollisionPairs pairs;
  pairs.Clear();
  testsupport::CaptureStreams cap;
  d.Process(&pairs);
  EXPECT_EQ(luatest::WithoutLineNumbers(cap.Out()), "(N:Process) CollisionDetector bug\n");
  // Object 6 meets both cells of object 5, so the pair may have been appended twice.
  pairs.SortUnique();
  EXPECT_EQ(pairs.pairs, (std::vector<int64_t>{CollisionPairs::MakePair(5, 6)}));
}

}  // namespace
