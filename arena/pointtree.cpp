#include "arena/pointtree.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "utils/intersect.h"
#include "utils/log.h"

using math3::Vec3d;

namespace {

double& Component(Vec3d& v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float Coordinate(const ArenaPoint& p, int axis) {
  return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
}

// Partition of points[a..b] around m on the axis; returns the last index of the lower part (a - 1 when
// it is empty). Every point is swapped and the lower part's end advanced by the comparison's result: on
// a cloud the comparison is a coin toss, and a mispredicted branch per point costs more than the swap.
// The points move as whole 16-byte words, so that a load of a point just stored is served from the store.
int Partition(ArenaPoints& points, int a, int b, int axis, double m) {
  struct Bytes {
    unsigned char b[sizeof(ArenaPoint)];
  };
  ArenaPoint* p = points.data();
  int lower = a;
  for (int j = a; j <= b; ++j) {
    const bool below = Coordinate(p[j], axis) <= m;
    Bytes q, l;
    std::memcpy(&q, &p[j], sizeof q);
    std::memcpy(&l, &p[lower], sizeof l);
    std::memcpy(&p[j], &l, sizeof l);
    std::memcpy(&p[lower], &q, sizeof q);
    lower += below;
  }
  return lower - 1;
}

}  // namespace

int SplitAxis(const Vec3d& lo, const Vec3d& hi) {
  const double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  if (dz > std::max(dx, dy)) return 2;
  return dx >= dy ? 0 : 1;
}

int BuildTree(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes,
              const std::atomic<bool>& abort_requested, int a, int b, Vec3d lo, Vec3d hi, int depth) {
  if (abort_requested.load(std::memory_order_relaxed)) return 0;
  const int c = static_cast<int>(nodes.size());
  nodes.push_back({-1, -1, a, b});
  if (b - a < kLeafPoints) return c;
  const int axis = SplitAxis(lo, hi);
  // A range that cannot be halved any more lies within a speck: its first point stands for it.
  if (depth > 100 || !(Component(hi, axis) - Component(lo, axis) >= 1e-10)) {
    nodes[c].last = a;
    return c;
  }

  const double m = (Component(lo, axis) + Component(hi, axis)) * 0.5;
  const int r = Partition(points, a, b, axis, m);
  // The vector may grow in the recursion, so node c is addressed by index.
  if (a <= r) {
    Vec3d upper = hi;
    Component(upper, axis) = m;
    const int left = BuildTree(points, nodes, abort_requested, a, r, lo, upper, depth + 1);
    nodes[c].left = left;
  }
  if (r < b) {
    Vec3d lower = lo;
    Component(lower, axis) = m;
    const int right = BuildTree(points, nodes, abort_requested, r + 1, b, lower, hi, depth + 1);
    nodes[c].right = right;
  }
  return c;
}

bool BuildWholeTree(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes, const Vec3d& bounds_min,
                    const Vec3d& bounds_max, const std::atomic<bool>& abort_requested) {
  nodes.clear();
  // The arenas' clouds make about four nodes per kLeafPoints points; a stranger cloud grows the vector.
  nodes.reserve(points.size() / kLeafPoints * 4 + 1);
  // An empty cloud gets an empty tree, which is never searched.
  if (!points.empty()) {
    BuildTree(points, nodes, abort_requested, 0, static_cast<int>(points.size()) - 1, bounds_min, bounds_max,
              0);
  }
  return !abort_requested.load(std::memory_order_relaxed);
}

void BuildTreeTimed(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes, const Vec3d& bounds_min,
                    const Vec3d& bounds_max, const std::atomic<bool>& abort_requested,
                    std::atomic<bool>& tree_ready) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  if (BuildWholeTree(points, nodes, bounds_min, bounds_max, abort_requested)) {
    tree_ready.store(true, std::memory_order_release);
  }
  const bool ready = tree_ready.load(std::memory_order_relaxed);
  if (!ready) nodes.clear();
  const std::chrono::duration<double> taken = Clock::now() - t0;
  if (ready) {
    std::ostringstream line;
    line << "Total tree build time:" << taken.count();
    utils::OutLine(line.str());
  }
}

void SearchPointTree(const ArenaPoints& points, const std::vector<ArenaTreeNode>& nodes, int node, Vec3d lo,
                     Vec3d hi, const Vec3d& p, double r) {
  const ArenaTreeNode& n = nodes[node];
  if (n.left < 0 && n.right < 0) {
    for (int i = n.first; i <= n.last; ++i) {
      const ArenaPoint& q = points[i];
      const double dy = p.y - q.y, dx = p.x - q.x, dz = p.z - q.z;
      if (r * r > dy * dy + dx * dx + dz * dz) throw PointFinder();
    }
    return;
  }
  if (!SphereBoxIntersect(lo, hi, p, r)) return;
  const int axis = SplitAxis(lo, hi);
  const double m = (Component(lo, axis) + Component(hi, axis)) * 0.5;
  if (n.left >= 0) {
    Vec3d upper = hi;
    Component(upper, axis) = m;
    SearchPointTree(points, nodes, n.left, lo, upper, p, r);
  }
  if (n.right >= 0) {
    Vec3d lower = lo;
    Component(lower, axis) = m;
    SearchPointTree(points, nodes, n.right, lower, hi, p, r);
  }
}
