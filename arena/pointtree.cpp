#include "arena/pointtree.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <utility>

#include "utils/check.h"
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

// Hoare-style partition of points[a..b] around m on the axis; returns the last index of the lower part
// (a - 1 when it is empty). Points equal to m may end on either side.
int Partition(std::vector<ArenaPoint>& points, int a, int b, int axis, double m) {
  int l = a, r = b;
  int end;  // the first index of the upper part, as the cursors find it
  for (;;) {
    if (Coordinate(points[l], axis) <= m) {
      if (r <= l) {
        end = l + 1;
        break;
      }
      ++l;
      continue;
    }
    // Point l belongs above: take points from the right until one belongs below.
    bool swapped = false;
    while (!swapped) {
      const int taken = r--;
      if (Coordinate(points[taken], axis) < m) {
        std::swap(points[taken], points[l]);
        swapped = true;
      } else if (r < l) {
        break;
      }
    }
    if (!swapped) {
      end = l;
      break;
    }
    if (r <= l) {
      end = l + 1;
      break;
    }
    ++l;
  }
  VCHECK(end == r + 1, "end == r + 1");
  return r;
}

}  // namespace

int SplitAxis(const Vec3d& lo, const Vec3d& hi) {
  const double dx = hi.x - lo.x, dy = hi.y - lo.y, dz = hi.z - lo.z;
  if (dz > std::max(dx, dy)) return 2;
  return dx >= dy ? 0 : 1;
}

int BuildTree(std::vector<ArenaPoint>& points, std::vector<ArenaTreeNode>& nodes,
              const std::atomic<bool>& abort_requested, int a, int b, Vec3d lo, Vec3d hi, int depth) {
  if (abort_requested.load(std::memory_order_relaxed)) return 0;
  const int c = static_cast<int>(nodes.size());
  nodes.push_back({-1, -1, a});
  if (a == b || depth > 100) return c;
  const int axis = SplitAxis(lo, hi);
  if (!(Component(hi, axis) - Component(lo, axis) >= 1e-10)) return c;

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

void BuildTreeTimed(std::vector<ArenaPoint>& points, std::vector<ArenaTreeNode>& nodes,
                    const Vec3d& bounds_min, const Vec3d& bounds_max,
                    const std::atomic<bool>& abort_requested, std::atomic<bool>& tree_ready) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point t0 = Clock::now();
  nodes.clear();
  // An empty cloud gets an empty tree, which is never searched.
  if (!points.empty()) {
    BuildTree(points, nodes, abort_requested, 0, static_cast<int>(points.size()) - 1, bounds_min, bounds_max,
              0);
  }
  if (!abort_requested.load(std::memory_order_relaxed)) tree_ready.store(true, std::memory_order_release);
  const bool ready = tree_ready.load(std::memory_order_relaxed);
  if (!ready) nodes.clear();
  const std::chrono::duration<double> taken = Clock::now() - t0;
  if (ready) {
    std::ostringstream line;
    line << "Total tree build time:" << taken.count();
    utils::OutLine(line.str());
  }
}

void SearchPointTree(const std::vector<ArenaPoint>& points, const std::vector<ArenaTreeNode>& nodes, int node,
                     Vec3d lo, Vec3d hi, const Vec3d& p, double r) {
  const ArenaTreeNode& n = nodes[node];
  if (n.left < 0 && n.right < 0) {
    const ArenaPoint& q = points[n.first];
    const double dy = p.y - q.y, dx = p.x - q.x, dz = p.z - q.z;
    if (r * r > dy * dy + dx * dx + dz * dz) throw PointFinder();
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
