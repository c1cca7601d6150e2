#include "arena/pointtree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "tests/support/capture.h"

namespace {

using math3::Vec3d;

struct Cloud {
  ArenaPoints points;
  Vec3d lo{1e300, 1e300, 1e300};
  Vec3d hi{-1e300, -1e300, -1e300};

  void Add(float x, float y, float z) {
    points.push_back({x, y, z, static_cast<uint32_t>(points.size())});
    lo = {std::min(lo.x, double{x}), std::min(lo.y, double{y}), std::min(lo.z, double{z})};
    hi = {std::max(hi.x, double{x}), std::max(hi.y, double{y}), std::max(hi.z, double{z})};
  }
};

// Random points in a box of unequal sides, so that every axis gets split.
Cloud RandomCloud(int n, uint32_t seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<float> ux(-40, 60), uy(0, 30), uz(-5, 5);
  Cloud c;
  for (int i = 0; i < n; ++i) c.Add(ux(g), uy(g), uz(g));
  return c;
}

// Points on a grid of integers from -half to half: distances to integer positions are exact, so a
// radius equal to a distance tests the boundary. Duplicates occur, many on a small grid.
Cloud GridCloud(int n, uint32_t seed, int half = 6) {
  std::mt19937 g(seed);
  std::uniform_int_distribution<int> u(-half, half);
  Cloud c;
  for (int i = 0; i < n; ++i)
    c.Add(static_cast<float>(u(g)), static_cast<float>(u(g)), static_cast<float>(u(g)));
  return c;
}

struct Tree {
  Cloud cloud;
  std::vector<ArenaTreeNode> nodes;

  explicit Tree(Cloud c) : cloud(std::move(c)) {
    std::atomic<bool> abort{false}, ready{false};
    testsupport::CaptureStreams cap;
    BuildTreeTimed(cloud.points, nodes, cloud.lo, cloud.hi, abort, ready);
  }

  bool Hit(const Vec3d& p, double r) const {
    try {
      SearchPointTree(cloud.points, nodes, 0, cloud.lo, cloud.hi, p, r);
    } catch (const PointFinder&) {
      return true;
    }
    return false;
  }
};

bool BruteForceHit(const ArenaPoints& points, const Vec3d& p, double r) {
  for (const ArenaPoint& q : points) {
    const double dy = p.y - q.y, dx = p.x - q.x, dz = p.z - q.z;
    if (r * r > dy * dy + dx * dx + dz * dz) return true;
  }
  return false;
}

std::vector<std::tuple<float, float, float, uint32_t>> Sorted(const ArenaPoints& points) {
  std::vector<std::tuple<float, float, float, uint32_t>> s;
  for (const auto& p : points) s.emplace_back(p.x, p.y, p.z, p.colour);
  std::sort(s.begin(), s.end());
  return s;
}

TEST(PointTree, BuildReordersThePointsAndLogsItsTime) {
  Cloud c = RandomCloud(5000, 3);
  const auto before = Sorted(c.points);
  std::vector<ArenaTreeNode> nodes;
  std::atomic<bool> abort{false}, ready{false};
  testsupport::CaptureStreams cap;
  BuildTreeTimed(c.points, nodes, c.lo, c.hi, abort, ready);
  EXPECT_THAT(cap.Out(), ::testing::MatchesRegex("Total tree build time:[0-9.e+-]+\n"));
  EXPECT_EQ(cap.Err(), "");
  EXPECT_TRUE(ready.load());
  EXPECT_EQ(Sorted(c.points), before);

  // Every point is in exactly one leaf (they are all distinct), a leaf holds at most kLeafPoints of them,
  // and children refer forward.
  std::vector<int> leaves_of(c.points.size(), 0);
  int leaves = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const ArenaTreeNode& n = nodes[i];
    ASSERT_GE(n.first, 0);
    ASSERT_LT(n.first, static_cast<int>(c.points.size()));
    if (n.left < 0 && n.right < 0) {
      ++leaves;
      ASSERT_GE(n.last, n.first);
      ASSERT_LT(n.last - n.first, kLeafPoints);
      ASSERT_LT(n.last, static_cast<int>(c.points.size()));
      for (int k = n.first; k <= n.last; ++k) ++leaves_of[static_cast<size_t>(k)];
    }
    EXPECT_TRUE(n.left < 0 || n.left > static_cast<int>(i));
    EXPECT_TRUE(n.right < 0 || n.right > static_cast<int>(i));
  }
  EXPECT_THAT(leaves_of, ::testing::Each(1));
  // Buckets, not single points: far fewer nodes than points.
  EXPECT_LT(nodes.size(), c.points.size() / 2);
  EXPECT_GT(leaves, static_cast<int>(c.points.size()) / kLeafPoints);
}

TEST(PointTree, AbortedBuildLeavesNoTreeAndNoLine) {
  Cloud c = RandomCloud(100, 4);
  std::vector<ArenaTreeNode> nodes = {{-1, -1, 0, 0}};
  std::atomic<bool> abort{true}, ready{false};
  testsupport::CaptureStreams cap;
  BuildTreeTimed(c.points, nodes, c.lo, c.hi, abort, ready);
  EXPECT_EQ(cap.Out(), "");
  EXPECT_TRUE(nodes.empty());
  EXPECT_FALSE(ready.load());
  EXPECT_EQ(BuildTree(c.points, nodes, abort, 0, 99, c.lo, c.hi, 0), 0);
  EXPECT_TRUE(nodes.empty());
}

TEST(PointTree, SearchAgreesWithBruteForce) {
  struct Case {
    const char* name;
    Cloud cloud;
    std::vector<double> radii;
    int reach;  // grid clouds: positions on the integers up to this far out; 0: anywhere in the box
  };
  std::vector<Case> cases;
  cases.push_back({"random", RandomCloud(3000, 5), {0, 0.05, 0.3, 1, 2.5, 10, 80}, 0});
  // Radii equal to grid distances (1, sqrt 2, sqrt 3, 2, 3, 5) hit only points strictly inside.
  cases.push_back({"grid", GridCloud(150, 6), {0, 0.5, 1, std::sqrt(2.0), std::sqrt(3.0), 2, 3, 5}, 8});
  // About 40 points on each of 27 places: more coincident points than a leaf holds.
  cases.push_back({"crowded grid", GridCloud(1100, 8, 1), {0, 0.5, 1, std::sqrt(2.0), 1.5}, 2});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tree tree(std::move(c.cloud));
    std::mt19937 g(7);
    std::uniform_real_distribution<double> u(-50, 70);
    std::uniform_int_distribution<int> ui(-c.reach, c.reach);
    int hits = 0, misses = 0;
    for (int k = 0; k < 300; ++k) {
      const Vec3d p = c.reach > 0 ? Vec3d(ui(g), ui(g), ui(g)) : Vec3d(u(g), u(g) * 0.3, u(g) * 0.1);
      for (double r : c.radii) {
        const bool expected = BruteForceHit(tree.cloud.points, p, r);
        ASSERT_EQ(tree.Hit(p, r), expected) << p.x << " " << p.y << " " << p.z << " r " << r;
        (expected ? hits : misses)++;
      }
    }
    // Both answers occur often enough to mean something.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
  }
}

TEST(PointTree, PointAtExactlyTheRadiusIsNoHit) {
  Cloud c;
  c.Add(0, 0, 0);
  c.Add(3, 4, 0);
  const Tree tree(std::move(c));
  EXPECT_FALSE(tree.Hit({0, 0, 5}, 5));
  EXPECT_TRUE(tree.Hit({0, 0, 5}, std::nextafter(5.0, 6.0)));
  EXPECT_FALSE(tree.Hit({3, 4, 2}, 2));
  EXPECT_TRUE(tree.Hit({3, 4, 1.9}, 2));
}

TEST(PointTree, CoincidentPointsBeyondABucketEndInOneLeafOfTheirFirstPoint) {
  // More copies of one point than a bucket holds, among a few others: halving cannot part the copies,
  // so they end in one leaf that tests its first point alone.
  Cloud c;
  for (int i = 0; i < kLeafPoints + 4; ++i) c.Add(1, 1, 1);
  c.Add(0.25f, 0.5f, 0.75f);
  c.Add(0, 0, 0);
  const Tree tree(std::move(c));
  int specks = 0;
  for (const auto& n : tree.nodes) {
    if (n.left >= 0 || n.right >= 0 || n.first != n.last) continue;
    ++specks;
    EXPECT_EQ(tree.cloud.points[static_cast<size_t>(n.first)].x, 1);
  }
  EXPECT_EQ(specks, 1);
  EXPECT_TRUE(tree.Hit({1, 1, 1.01}, 0.02));
  EXPECT_FALSE(tree.Hit({1, 1, 1.03}, 0.02));
  EXPECT_TRUE(tree.Hit({0, 0, 0.01}, 0.02));
}

TEST(PointTree, SinglePointAndFlatCloud) {
  Cloud one;
  one.Add(2, 3, 4);
  const Tree single(std::move(one));
  ASSERT_EQ(single.nodes.size(), 1u);
  EXPECT_TRUE(single.Hit({2, 3, 4}, 0.1));
  EXPECT_FALSE(single.Hit({2, 3, 5}, 0.1));

  // No extent on z and y: only x gets split; the z test still stops at the leaves.
  Cloud flat;
  for (int i = 0; i < 64; ++i) flat.Add(static_cast<float>(i), 1, 1);
  const Tree line(std::move(flat));
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(line.Hit({i + 0.4, 1, 1}, 0.5)) << i;
  EXPECT_FALSE(line.Hit({10.5, 1, 1}, 0.5));
  EXPECT_FALSE(line.Hit({10, 1, 1.6}, 0.5));
}

TEST(PointTree, SplitAxisPrefersZThenXThenY) {
  struct Case {
    Vec3d hi;
    int axis;
  };
  const std::vector<Case> cases = {{{1, 1, 2}, 2}, {{1, 1, 1}, 0}, {{2, 2, 2}, 0}, {{1, 2, 2}, 1},
                                   {{2, 1, 1}, 0}, {{1, 3, 2}, 1}, {{3, 1, 3}, 0}};
  for (const auto& c : cases) EXPECT_EQ(SplitAxis({0, 0, 0}, c.hi), c.axis) << c.hi.x << c.hi.y << c.hi.z;
}

}  // namespace
