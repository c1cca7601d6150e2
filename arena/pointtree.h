// The bisection tree over the arena's points: built once a cloud is complete (on its build thread), it
// answers whether any point lies within a distance of a position, for the player's track test.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "arena/arenapoint.h"
#include "utils/vec.h"

// A node's box is not stored: it follows from the root box by halving along SplitAxis. A node with no
// children is a leaf and stands for its points first..last: a bucket of up to kLeafPoints points, or
// the first point alone of a range whose box can no longer be halved.
struct ArenaTreeNode {
  int32_t left;   // child over the lower half, -1 when none
  int32_t right;  // child over the upper half, -1 when none
  int32_t first;  // first point of the node's range
  int32_t last;   // last point a leaf tests
};

// The most points a leaf holds: smaller buckets cost more nodes and partition passes, larger ones more
// distance tests per search; 32 built fastest at a million and at ten million arena points.
constexpr int kLeafPoints = 32;

// Thrown by SearchPointTree at the first point found; unwinds the search.
struct PointFinder {};

// The axis a box is halved on (0 x, 1 y, 2 z): z when its extent exceeds both others, else x when its
// extent is at least y's, else y. Shared by the build, the search and the cloud's fitting into the
// world.
int SplitAxis(const math3::Vec3d& lo, const math3::Vec3d& hi);

// Appends the subtree over points[a..b] in the box lo-hi, reordering those points, and returns the
// index of its node. Once abort_requested is set every pending call returns 0 without a node.
int BuildTree(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes,
              const std::atomic<bool>& abort_requested, int a, int b, math3::Vec3d lo, math3::Vec3d hi,
              int depth);

// The whole tree: nodes over all points in the root box bounds_min-bounds_max, with room reserved for
// about as many nodes as such a cloud needs; false when abort_requested was set (nodes then incomplete).
bool BuildWholeTree(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes, const math3::Vec3d& bounds_min,
                    const math3::Vec3d& bounds_max, const std::atomic<bool>& abort_requested);

// The build thread's whole tree (BuildWholeTree). Sets tree_ready (release) and writes "Total tree build
// time:" with the seconds taken to standard output, unless the build was aborted, in which case nodes is
// left empty.
void BuildTreeTimed(ArenaPoints& points, std::vector<ArenaTreeNode>& nodes, const math3::Vec3d& bounds_min,
                    const math3::Vec3d& bounds_max, const std::atomic<bool>& abort_requested,
                    std::atomic<bool>& tree_ready);

// Throws PointFinder when a tested point lies strictly within r of p, searching from `node` whose box is
// lo-hi; returns normally otherwise. Positions are in generator coordinates.
void SearchPointTree(const ArenaPoints& points, const std::vector<ArenaTreeNode>& nodes, int node,
                     math3::Vec3d lo, math3::Vec3d hi, const math3::Vec3d& p, double r);
